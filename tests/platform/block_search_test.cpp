#include "platform/block_search.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::BlockSearch;
using platform::LetterCase;
constexpr std::size_t npos = std::string_view::npos;

// Texts longer than the 32 places the filter looks at at once, so that
// matches lie in the filtered part, at its edges and in the bytes after it.
std::string padded(std::size_t before, std::string_view middle, std::size_t after) {
    return std::string(before, 'x') + std::string(middle) + std::string(after, 'y');
}

TEST(BlockSearch, FindsTheFirstMatchWhereverItLies) {
    struct Case {
        std::size_t before, after;
    };
    for (const Case c : {Case{0, 0}, Case{0, 100}, Case{31, 40}, Case{32, 40}, Case{33, 0},
                         Case{63, 1}, Case{64, 31}, Case{100, 0}, Case{5, 27}}) {
        SCOPED_TRACE(std::to_string(c.before) + "+" + std::to_string(c.after));
        const std::string text = padded(c.before, "NEEDLE", c.after);
        EXPECT_EQ(BlockSearch("NEEDLE", LetterCase::Exact).find(text), c.before);
        EXPECT_EQ(BlockSearch("needle", LetterCase::Folded).find(text), c.before);
        EXPECT_EQ(BlockSearch("needle", LetterCase::Exact).find(text), npos);
        EXPECT_EQ(BlockSearch("NEEDLE", LetterCase::Exact).find(text, c.before + 1), npos);
    }
}

TEST(BlockSearch, ANearMatchIsNoMatch) {
    // First and last byte fit, a middle one does not: the filter lets it
    // through and the comparison refuses it.
    const std::string text = padded(40, "NEEXLE", 40) + "NEEDLE";
    EXPECT_EQ(BlockSearch("NEEDLE", LetterCase::Exact).find(text), 86u);
    EXPECT_EQ(BlockSearch("NEEDLE", LetterCase::Exact).find(padded(40, "NEEDL", 0)), npos);
}

TEST(BlockSearch, FoldsTheLettersOfCodePage437) {
    // "\x80" (C cedilla) and "\x87" are one letter; "\x83" (a circumflex) has one case.
    const std::string text = padded(50, "\x87"
                                        "a\x83"
                                        "\x8E",
                                    50);
    EXPECT_EQ(BlockSearch("\x80"
                          "A\x83"
                          "\x84",
                          LetterCase::Folded)
                  .find(text),
              50u);
    EXPECT_EQ(BlockSearch("\x80"
                          "A\x83"
                          "\x84",
                          LetterCase::Exact)
                  .find(text),
              npos);
    EXPECT_EQ(BlockSearch("[", LetterCase::Folded).find(padded(40, "{", 0)), npos);
}

TEST(BlockSearch, OneByteEmptyNeedlesAndShortTexts) {
    EXPECT_EQ(BlockSearch("\n", LetterCase::Exact).find(padded(70, "\n", 3)), 70u);
    EXPECT_EQ(BlockSearch("", LetterCase::Exact).find("abc", 2), 2u);
    EXPECT_EQ(BlockSearch("", LetterCase::Exact).find("abc", 4), npos);
    EXPECT_EQ(BlockSearch("abcd", LetterCase::Exact).find("abc"), npos);
    EXPECT_EQ(BlockSearch("abc", LetterCase::Folded).find("xABC", 2), npos);
    EXPECT_EQ(BlockSearch("abc", LetterCase::Folded).find("xABC", 1), 1u);
}

}  // namespace
