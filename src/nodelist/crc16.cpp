#include "nodelist/crc16.h"

#include <array>
#include <cstddef>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace nodelist {

namespace {

constexpr unsigned kPolynomial = 0x1021;  // x^16 left out

// tables[0] is the CRC of each byte alone; tables[k] that of the byte
// followed by k zero bytes, so that eight bytes are taken in one step.
using CrcTables = std::array<std::array<uint16_t, 256>, 8>;
constexpr CrcTables crcTables() {
    CrcTables tables{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        unsigned crc = byte << 8;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ kPolynomial : crc << 1;
        tables[0][byte] = static_cast<uint16_t>(crc);
    }
    for (std::size_t k = 1; k < tables.size(); ++k) {
        for (unsigned byte = 0; byte < 256; ++byte) {
            const uint16_t before = tables[k - 1][byte];
            tables[k][byte] = static_cast<uint16_t>((before << 8) ^ tables[0][before >> 8]);
        }
    }
    return tables;
}
constexpr CrcTables kCrcTables = crcTables();

uint16_t crcByTables(const uint8_t* at, std::size_t count, uint16_t crc) {
    const uint8_t* const end = at + count;
    const auto& t = kCrcTables;
    for (; end - at >= 8; at += 8) {
        crc = static_cast<uint16_t>(t[7][(crc >> 8) ^ at[0]] ^ t[6][(crc & 0xFF) ^ at[1]] ^ t[5][at[2]] ^
                                    t[4][at[3]] ^ t[3][at[4]] ^ t[2][at[5]] ^ t[1][at[6]] ^ t[0][at[7]]);
    }
    for (; at < end; ++at) crc = static_cast<uint16_t>((crc << 8) ^ t[0][(crc >> 8) ^ *at]);
    return crc;
}

#if defined(__x86_64__)

// The folding works on 16 bytes as one polynomial of degree below 128, the
// first byte's highest bit as x^127. What is kept is a sum congruent to the
// bytes so far modulo the CRC's polynomial P; moving it past n more bits is
// multiplying it by x^n, which for each of its two 64-bit halves is one
// carry-less multiplication by x^n mod P (at most 16 bits).
constexpr uint64_t powerOfX(unsigned n) {
    uint32_t power = 1;
    for (unsigned i = 0; i < n; ++i) {
        power <<= 1;
        if (power & 0x10000) power ^= 0x10000 | kPolynomial;
    }
    return power;
}

constexpr std::size_t kLane = 16;
constexpr std::size_t kLanes = 4;
constexpr std::size_t kFoldFrom = 2 * kLanes * kLane;  // shorter texts go by the tables

const bool kFolds = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");

// 16 bytes as the polynomial: the first byte in the highest place.
__attribute__((target("pclmul,ssse3"))) inline __m128i laneAt(const uint8_t* at) {
    const __m128i reversed = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), reversed);
}

// sum * x^n + next, where `powers` holds x^(n+64) mod P high and x^n mod P low.
__attribute__((target("pclmul,ssse3"))) inline __m128i foldInto(__m128i sum, __m128i powers, __m128i next) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(sum, powers, 0x11),
                                       _mm_clmulepi64_si128(sum, powers, 0x00)),
                         next);
}

// At least kFoldFrom bytes.
__attribute__((target("pclmul,ssse3"))) uint16_t crcByFolding(const uint8_t* at, std::size_t count,
                                                              uint16_t crc) {
    const __m128i pastFour = _mm_set_epi64x(static_cast<int64_t>(powerOfX(kLanes * 128 + 64)),
                                            static_cast<int64_t>(powerOfX(kLanes * 128)));
    const __m128i pastOne = _mm_set_epi64x(static_cast<int64_t>(powerOfX(128 + 64)),
                                           static_cast<int64_t>(powerOfX(128)));
    const uint8_t* const end = at + count;
    // The CRC so far counts as the first two bytes' own.
    __m128i sums[kLanes];
    for (std::size_t lane = 0; lane < kLanes; ++lane) sums[lane] = laneAt(at + lane * kLane);
    sums[0] = _mm_xor_si128(sums[0], _mm_set_epi64x(static_cast<int64_t>(uint64_t{crc} << 48), 0));
    at += kLanes * kLane;
    for (; end - at >= static_cast<std::ptrdiff_t>(kLanes * kLane); at += kLanes * kLane) {
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            sums[lane] = foldInto(sums[lane], pastFour, laneAt(at + lane * kLane));
        }
    }
    __m128i sum = sums[0];
    for (std::size_t lane = 1; lane < kLanes; ++lane) sum = foldInto(sum, pastOne, sums[lane]);
    for (; end - at >= static_cast<std::ptrdiff_t>(kLane); at += kLane) sum = foldInto(sum, pastOne, laneAt(at));
    // The CRC of the sum's 16 bytes is that of everything folded into it.
    alignas(16) std::array<uint8_t, kLane> bytes{};
    const __m128i reversed = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes.data()), _mm_shuffle_epi8(sum, reversed));
    return crcByTables(at, static_cast<std::size_t>(end - at), crcByTables(bytes.data(), bytes.size(), 0));
}

#endif

}  // namespace

uint16_t crc16(std::string_view bytes, uint16_t crc) {
    const auto* at = reinterpret_cast<const uint8_t*>(bytes.data());
#if defined(__x86_64__)
    if (kFolds && bytes.size() >= kFoldFrom) return crcByFolding(at, bytes.size(), crc);
#endif
    return crcByTables(at, bytes.size(), crc);
}

}  // namespace nodelist
