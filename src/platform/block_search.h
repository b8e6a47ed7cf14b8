// The search of a large block of a list for one text, exactly or with the
// letters of both cases alike (as foldCase). A vector filter looks at the
// needle's first and last byte for 32 places at once and only where both
// fit is the needle compared whole, so that a search of a list costs about
// what reading its bytes costs.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

enum class LetterCase { Exact, Folded };

class BlockSearch {
public:
    BlockSearch(std::string_view needle, LetterCase letters);

    std::size_t size() const { return needle_.size(); }

    // The first place at or after `from` where the whole needle lies in
    // `text`; npos when there is none. An empty needle is found at `from`.
    std::size_t find(std::string_view text, std::size_t from = 0) const;

private:
    bool matchesAt(const char* at) const;
    template <typename Mask>
    std::size_t filteredFind(const char* bytes, std::size_t& at, std::size_t lastStart,
                             Mask&& mask) const;
    std::size_t findNarrow(const char* bytes, std::size_t& at, std::size_t lastStart) const;
    std::size_t findWide(const char* bytes, std::size_t& at, std::size_t lastStart) const;

    std::string needle_;  // folded for LetterCase::Folded
    LetterCase letters_;
    // The bytes that fit the needle's first and last byte (twice the same
    // when only one does); `filtered_` is false when a byte has more than two.
    std::array<char, 2> first_{};
    std::array<char, 2> last_{};
    bool filtered_ = false;
};

}  // namespace platform
