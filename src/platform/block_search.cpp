#include "platform/block_search.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <cstdint>
#include <cstring>

#include "platform/text.h"

namespace platform {

namespace {

// The bytes that match `c` (itself, and with Folded the other case of its
// letter); false when more than two do.
bool fittingBytes(char c, LetterCase letters, std::array<char, 2>& fits) {
    if (letters == LetterCase::Exact) {
        fits = {c, c};
        return true;
    }
    int found = 0;
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        if (foldCase(byte) != c) continue;
        if (found == 2) return false;
        fits[static_cast<std::size_t>(found++)] = byte;
    }
    if (found == 1) fits[1] = fits[0];
    return found > 0;
}

#if defined(__x86_64__)
// Bit i set where p[i] is one of the two bytes of `fits`.
uint32_t fitMask(const char* p, __m128i a, __m128i b) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i lowFits = _mm_or_si128(_mm_cmpeq_epi8(low, a), _mm_cmpeq_epi8(low, b));
    const __m128i highFits = _mm_or_si128(_mm_cmpeq_epi8(high, a), _mm_cmpeq_epi8(high, b));
    return static_cast<uint32_t>(_mm_movemask_epi8(lowFits)) |
           static_cast<uint32_t>(_mm_movemask_epi8(highFits)) << 16;
}

// The same for 32 bytes in one step, where the processor has AVX2.
__attribute__((target("avx2"))) uint32_t fitMaskWide(const char* p, __m256i a, __m256i b) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    return static_cast<uint32_t>(_mm256_movemask_epi8(
        _mm256_or_si256(_mm256_cmpeq_epi8(bytes, a), _mm256_cmpeq_epi8(bytes, b))));
}

const bool kWide = __builtin_cpu_supports("avx2");
#endif

}  // namespace

BlockSearch::BlockSearch(std::string_view needle, LetterCase letters) : letters_(letters) {
    for (char c : needle) needle_ += letters == LetterCase::Folded ? foldCase(c) : c;
    filtered_ = !needle_.empty() && fittingBytes(needle_.front(), letters, first_) &&
                fittingBytes(needle_.back(), letters, last_);
}

bool BlockSearch::matchesAt(const char* at) const {
    if (letters_ == LetterCase::Exact) return std::memcmp(at, needle_.data(), needle_.size()) == 0;
    for (std::size_t i = 0; i < needle_.size(); ++i) {
        if (foldCase(at[i]) != needle_[i]) return false;
    }
    return true;
}

// The filtered part of a search: the places from `at` on, 32 at a time,
// while the last byte of the 32nd lies in the text. Gives the match, or
// in `at` where the places left begin. Always inlined, so that the vector
// code of its caller's processor is what it runs.
template <typename Mask>
__attribute__((always_inline)) inline std::size_t BlockSearch::filteredFind(const char* bytes, std::size_t& at, std::size_t lastStart,
                                      Mask&& mask) const {
    const std::size_t m = needle_.size();
    for (; at + 32 <= lastStart + 1; at += 32) {
        for (uint32_t fits = mask(bytes + at, bytes + at + m - 1); fits != 0; fits &= fits - 1) {
            const std::size_t start = at + static_cast<std::size_t>(__builtin_ctz(fits));
            if (matchesAt(bytes + start)) return start;
        }
    }
    return std::string_view::npos;
}

std::size_t BlockSearch::find(std::string_view text, std::size_t from) const {
    const std::size_t m = needle_.size();
    if (from > text.size() || text.size() - from < m) return std::string_view::npos;
    if (m == 0) return from;
    const char* bytes = text.data();
    const std::size_t lastStart = text.size() - m;
    std::size_t at = from;
#if defined(__x86_64__)
    if (filtered_) {
        const std::size_t found = kWide ? findWide(bytes, at, lastStart) : findNarrow(bytes, at, lastStart);
        if (found != std::string_view::npos) return found;
    }
#endif
    for (; at <= lastStart; ++at) {
        if (matchesAt(bytes + at)) return at;
    }
    return std::string_view::npos;
}

#if defined(__x86_64__)
std::size_t BlockSearch::findNarrow(const char* bytes, std::size_t& at, std::size_t lastStart) const {
    const __m128i first0 = _mm_set1_epi8(first_[0]);
    const __m128i first1 = _mm_set1_epi8(first_[1]);
    const __m128i last0 = _mm_set1_epi8(last_[0]);
    const __m128i last1 = _mm_set1_epi8(last_[1]);
    return filteredFind(bytes, at, lastStart, [&](const char* head, const char* tail) {
        return fitMask(head, first0, first1) & fitMask(tail, last0, last1);
    });
}

__attribute__((target("avx2"))) std::size_t BlockSearch::findWide(const char* bytes,
                                                                  std::size_t& at,
                                                                  std::size_t lastStart) const {
    const __m256i first0 = _mm256_set1_epi8(first_[0]);
    const __m256i first1 = _mm256_set1_epi8(first_[1]);
    const __m256i last0 = _mm256_set1_epi8(last_[0]);
    const __m256i last1 = _mm256_set1_epi8(last_[1]);
    return filteredFind(bytes, at, lastStart, [&](const char* head, const char* tail) __attribute__((target("avx2"))) {
        return fitMaskWide(head, first0, first1) & fitMaskWide(tail, last0, last1);
    });
}
#endif

}  // namespace platform
