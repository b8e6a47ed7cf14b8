// The bits that the quick readers of a whole list work with: where the
// commas and line feeds of its bytes are, one bit for each byte, found a
// block of 64 bytes at a time (32 bytes to a comparison where the processor
// has AVX2), and the word-sized steps that read digits and letters eight
// bytes at once. For the readers in nodelist_format.cpp.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "nodelist/nodelist_format.h"

namespace nodelist {

constexpr std::size_t kBlock = 64;  // bytes looked at in one go by the scan

// Where the commas and line feeds of 64 bytes are, one bit for each byte,
// and whether an end-of-file byte is among them.
struct BlockMasks {
    uint64_t commas = 0;
    uint64_t lineFeeds = 0;
    bool ending = false;
};

[[gnu::always_inline]] inline BlockMasks masksOf(const char* block) {
    BlockMasks masks;
#ifdef __SSE2__
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i end = _mm_set1_epi8(kEndOfFile);
    const auto* parts = reinterpret_cast<const __m128i*>(block);
    const __m128i p0 = _mm_loadu_si128(parts);
    const __m128i p1 = _mm_loadu_si128(parts + 1);
    const __m128i p2 = _mm_loadu_si128(parts + 2);
    const __m128i p3 = _mm_loadu_si128(parts + 3);
    auto bitsOf = [](__m128i bytes, __m128i wanted) {
        return static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted))));
    };
    masks.commas = bitsOf(p0, comma) | bitsOf(p1, comma) << 16 | bitsOf(p2, comma) << 32 | bitsOf(p3, comma) << 48;
    masks.lineFeeds = bitsOf(p0, lineFeed) | bitsOf(p1, lineFeed) << 16 | bitsOf(p2, lineFeed) << 32 |
                      bitsOf(p3, lineFeed) << 48;
    const __m128i ends = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(p0, end), _mm_cmpeq_epi8(p1, end)),
                                      _mm_or_si128(_mm_cmpeq_epi8(p2, end), _mm_cmpeq_epi8(p3, end)));
    masks.ending = _mm_movemask_epi8(ends) != 0;
#else
    for (std::size_t i = 0; i < kBlock; ++i) {
        masks.commas |= static_cast<uint64_t>(block[i] == ',') << i;
        masks.lineFeeds |= static_cast<uint64_t>(block[i] == '\n') << i;
        masks.ending = masks.ending || block[i] == kEndOfFile;
    }
#endif
    return masks;
}

constexpr uint64_t kEachByte = 0x0101010101010101;

// The low `count` bytes of a word (0 to 8) set.
constexpr uint64_t lowBytes(std::size_t count) {
    return count >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * count)) - 1;
}

// The first `count` bytes at `at` (0 to 8 of them, 8 readable), first in
// the lowest byte.
[[gnu::always_inline]] inline uint64_t wordAt(const char* at, std::size_t count) {
    uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return word & lowBytes(count);
}

// Whether the `count` low bytes of a word are all digits.
[[gnu::always_inline]] inline bool allDigitsIn(uint64_t word, std::size_t count) {
    const uint64_t kept = lowBytes(count);
    const uint64_t high = 0xF0 * kEachByte & kept;
    const uint64_t zeros = 0x30 * kEachByte & kept;
    // A digit's high half is 3, and stays 3 when 6 is added to it.
    return (word & high) == zeros && ((word + 6 * kEachByte) & high) == zeros;
}

// The value of up to 8 digits, the first in the lowest byte.
[[gnu::always_inline]] inline uint64_t digitsValue(uint64_t word, std::size_t count) {
    word = (word & 0x0F * kEachByte) << (8 * (8 - count));
    word = (word * 10 + (word >> 8)) & 0x00FF00FF00FF00FF;
    word = (word * 100 + (word >> 16)) & 0x0000FFFF0000FFFF;
    return (word * 10000 + (word >> 32)) & 0xFFFFFFFF;
}

// 64 bits of a bit stream kept in words, from bit `shift` (0 to 63) of `low`
// on into `high`.
[[gnu::always_inline]] inline uint64_t bitsFrom(uint64_t low, uint64_t high, unsigned shift) {
    return low >> shift | (high << 1) << (63 - shift);
}

// The commas and line feeds of blocks of 64 bytes, a bit for each byte.
struct BlockBits {
    uint64_t commas = 0;
    uint64_t lineFeeds = 0;
};

// The commas and line feeds of a list, a bit for each byte, found a chunk of
// blocks at a time as the lines are read from the top, so that each byte is
// looked at about once. The list ends at its first end-of-file byte, which
// the blocks find on their way.
class ListBits {
public:
    explicit ListBits(std::string_view list) : list_(list), end_(list.size()) {}

    // Where the list ends, as far as it has been read.
    std::size_t end() const { return end_; }
    // An end-of-file byte found by a reader of a line the blocks do not reach.
    void endAt(std::size_t at) {
        end_ = std::min(end_, at);
        cut();
    }

    // The bits of the 128 bytes from `at`, bit 0 of the first word being
    // `at` itself; none at or past the end. `at` never goes back.
    struct Window {
        uint64_t commas[2];
        uint64_t lineFeeds[2];
    };
    [[gnu::always_inline]] Window from(std::size_t at) {
        const std::size_t block = at / kBlock;
        if (block + kReach > first_ + held_) look(block);
        // The next chunk's bytes on their way while the lines of this one are read.
        __builtin_prefetch(list_.data() + std::min(at + kHeld * kBlock, list_.size()));
        const BlockBits* bits = bits_ + (block - first_);
        const auto shift = static_cast<unsigned>(at % kBlock);
        return {{bitsFrom(bits[0].commas, bits[1].commas, shift), bitsFrom(bits[1].commas, bits[2].commas, shift)},
                {bitsFrom(bits[0].lineFeeds, bits[1].lineFeeds, shift),
                 bitsFrom(bits[1].lineFeeds, bits[2].lineFeeds, shift)}};
    }

private:
    static constexpr std::size_t kReach = 3;    // blocks that 128 bytes from any place touch
    static constexpr std::size_t kHeld = 256;  // blocks looked at in one go: 16 KiB of the list

    // The blocks from `block` on; those past the end have no bits.
    void look(std::size_t block);
    // No bits at or past the end.
    void cut();

    std::string_view list_;
    std::size_t end_;
    std::size_t first_ = 0;  // the block that bits_ begins with
    std::size_t held_ = 0;   // blocks in bits_
    BlockBits bits_[kHeld] = {};
};

}  // namespace nodelist
