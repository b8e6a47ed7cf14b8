/*
 * Turns the bytes of a list into comma and line-feed bits, a chunk of blocks at a time, in bits_.
 * look() fills that array from a given block on, by AVX2 or by masksOf(), and lowers end_ once an
 * end-of-file byte turns up. cut() then clears what lies at or past end_, so a window over the
 * held blocks shows no separators beyond the list.
 */
#include "nodelist/list_bits.h"

#include <algorithm>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace nodelist {

namespace {

// The bits of `count` whole blocks from `bytes`; whether an end-of-file byte
// is among them.
bool bitsOfBlocks(const char* bytes, std::size_t count, BlockBits* bits) {
    bool ending = false;
    for (std::size_t i = 0; i < count; ++i) {
        const BlockMasks masks = masksOf(bytes + i * kBlock);
        bits[i] = {masks.commas, masks.lineFeeds};
        ending = ending || masks.ending;
    }
    return ending;
}

#if defined(__x86_64__)
// The same 32 bytes to a comparison, where the processor has AVX2.
__attribute__((target("avx2"))) bool bitsOfBlocksWide(const char* bytes, std::size_t count,
                                                      BlockBits* bits) {
    const __m256i comma = _mm256_set1_epi8(',');
    const __m256i lineFeed = _mm256_set1_epi8('\n');
    const __m256i end = _mm256_set1_epi8(kEndOfFile);
    __m256i ends = _mm256_setzero_si256();
    auto bitsOf = [](__m256i low, __m256i high, __m256i wanted) __attribute__((target("avx2"))) {
        // The mask comes back as a signed int; without the uint32_t cast a match at byte 31 would
        // spread ones over the upper 32 bits.
        return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, wanted)))) |
               static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, wanted))))
                   << 32;
    };
    for (std::size_t i = 0; i < count; ++i) {
        const auto* at = reinterpret_cast<const __m256i*>(bytes + i * kBlock);
        const __m256i low = _mm256_loadu_si256(at);
        const __m256i high = _mm256_loadu_si256(at + 1);
        bits[i] = {bitsOf(low, high, comma), bitsOf(low, high, lineFeed)};
        ends = _mm256_or_si256(ends, _mm256_or_si256(_mm256_cmpeq_epi8(low, end), _mm256_cmpeq_epi8(high, end)));
    }
    return !_mm256_testz_si256(ends, ends);
}

// Keeps AVX2 code from running on a processor that lacks it; until it is set at startup it reads
// false, which picks the plain loop.
const bool kWideBits = __builtin_cpu_supports("avx2");
#endif

}  // namespace

void ListBits::look(std::size_t block) {
    first_ = block;
    held_ = kHeld;
    // Held to end_ so that a block past the end gives no whole blocks instead of a wrapped
    // subtraction.
    const std::size_t from = std::min(block * kBlock, end_);
    const std::size_t whole = std::min((end_ - from) / kBlock, kHeld);
#if defined(__x86_64__)
    bool ending = kWideBits ? bitsOfBlocksWide(list_.data() + from, whole, bits_)
                            : bitsOfBlocks(list_.data() + from, whole, bits_);
#else
    bool ending = bitsOfBlocks(list_.data() + from, whole, bits_);
#endif
    std::fill(bits_ + whole, bits_ + kHeld, BlockBits{});
    const std::size_t rest = from + whole * kBlock;
    // The last partial block is copied into 64 zeroed bytes, as masksOf() reads a full block and
    // would run past the list.
    if (whole < kHeld && rest < end_) {
        char tail[kBlock] = {};
        std::memcpy(tail, list_.data() + rest, end_ - rest);
        // The call stands before the || because it also fills the bits; the other way round, an
        // ending already found would skip it.
        ending = bitsOfBlocks(tail, 1, bits_ + whole) || ending;
    }
    if (ending) end_ = std::min(end_, list_.find(kEndOfFile, from));
    cut();
}

void ListBits::cut() {
    const std::size_t from = first_ * kBlock;
    if (end_ >= from + kHeld * kBlock) return;
    const std::size_t block = end_ <= from ? 0 : (end_ - from) / kBlock;
    // With the end 130 bytes after `from`, block is 2 and kept is binary 11: two bytes stay.
    const uint64_t kept = end_ <= from ? 0 : (uint64_t{1} << ((end_ - from) % kBlock)) - 1;
    bits_[block].commas &= kept;
    bits_[block].lineFeeds &= kept;
    std::fill(bits_ + block + 1, bits_ + kHeld, BlockBits{});
}

}  // namespace nodelist
