#include "fido/line_terms.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

struct PickCase {
    const char* what;
    std::string line;
    std::string pickName;
    int32_t size;
};

TEST(LineTerms, PickNameAndSizeOfTypicalLines) {
    const std::string blanks(12, ' ');
    const PickCase cases[] = {
        {"file entry", "PKZ204G.EXE  1234  03-14-95  PKZIP\r\n", "PKZ204G.EXE ", 1234},
        {"heading", "Area 3: Utilities\r\n", blanks, 0},
        {"box drawing first", "\xC4\xC4\xC4.\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4 99\r\n", blanks, 99},
        {"description with a dot", "  Vers.2 of the above\r\n", "  Vers.2 of ", 0},
        {"name alone", "README.TXT\r\n", "README.TXT\r\n", 0},
        {"thousands separator", "BIG.ZIP      12,345  01-01-96\r\n", "BIG.ZIP     ", 12},
        {"size in k", "SMALL.ARJ    123k  01-01-96\r\n", "SMALL.ARJ   ", 123},
        {"dash for a size", "OFFLINE.ZIP  -  Offline\r\n", "OFFLINE.ZIP ", 0},
        {"tab before the size", "TAB.ZIP     \t 77\tx\r\n", "TAB.ZIP     ", 77},
        {"signed size", "NEG.ZIP      -5 bytes\r\n", "NEG.ZIP     ", -5},
        {"empty line", "", blanks, 0},
        {"line end only", "\r\n", blanks, 0},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fido::pickName(c.line), c.pickName);
        EXPECT_EQ(fido::sizeField(c.line), c.size);
        EXPECT_EQ(fido::isSelectable(c.line), c.pickName != blanks);
    }
}

TEST(LineTerms, PickColumnIsTheFirstTwelveBytesOrTheWholeLine) {
    EXPECT_EQ(fido::pickColumn("README.TXT\r\n"), "README.TXT\r\n");
    EXPECT_EQ(fido::pickColumn("A.B\r\n"), "A.B\r\n");
    EXPECT_EQ(fido::pickColumn("ABCDEFGH.ZIPX 1"), "ABCDEFGH.ZIP");
}

TEST(LineTerms, SizeFieldSaturatesInsteadOfOverflowing) {
    EXPECT_EQ(fido::sizeField("HUGE.ZIP     99999999999999999999\r\n"), INT32_MAX);
    EXPECT_EQ(fido::sizeField("HUGE.ZIP     -99999999999999999999\r\n"), INT32_MIN);
}

TEST(LineTerms, FileEntriesAndBaseNames) {
    EXPECT_TRUE(fido::isFileEntry("PKZ204G.EXE  1234\r\n"));
    EXPECT_FALSE(fido::isFileEntry("  Vers.2 of the above\r\n"));
    EXPECT_FALSE(fido::isFileEntry("NAMEISTOOLONG.ZIP 1\r\n"));
    EXPECT_EQ(fido::nameColumn("PKZ204G.EXE  1234"), "PKZ204G.EXE  ");
    EXPECT_EQ(fido::baseName("NODE.ZIP"), "NODE");
    EXPECT_EQ(fido::baseName("NODELIST.ZIP  12"), "NODELIST");
    EXPECT_EQ(fido::baseName("README hello"), "README");
    EXPECT_EQ(fido::baseName("NOEXT"), "NOEXT");
}

// The '.' may lie at any place of the first 12, in either word of eight
// bytes looked at; a byte that differs from it only in its top bit is none.
TEST(LineTerms, AFileEntryHasItsDotAnywhereInTheNameColumn) {
    for (std::size_t dot = 1; dot < 12; ++dot) {
        std::string line = "ABCDEFGHIJKL 1 a file\r\n";
        line[dot] = '.';
        EXPECT_TRUE(fido::isFileEntry(line)) << line;
        line[dot] = '\xAE';
        EXPECT_FALSE(fido::isFileEntry(line)) << line;
    }
    EXPECT_FALSE(fido::isFileEntry("ABCDEFGHIJKL.1 the dot as the 13th\r\n"));
    EXPECT_FALSE(fido::isFileEntry("ABCDEFGHIJKL 1.ZIP\r\n"));
}

// Only an ASCII letter or digit starts an entry: not the bytes beside the
// ranges of letters and digits, nor those that differ from a letter in the
// top bit.
TEST(LineTerms, AFileEntryStartsWithALetterOrADigit) {
    for (const char first : {'A', 'Z', 'a', 'z', '0', '9'}) {
        EXPECT_TRUE(fido::isFileEntry(std::string(1, first) + "BC.ZIP      1\r\n")) << first;
    }
    for (const char first : {'@', '[', '`', '{', '/', ':', '\xC1', '\xE1', '\xB0', ' '}) {
        EXPECT_FALSE(fido::isFileEntry(std::string(1, first) + "BC.ZIP      1\r\n")) << first;
    }
}

// The name may end at any byte of the eight looked at together, or after
// them; bytes that differ from '.' or a blank only in their top bit (0xAE,
// 0xA0) or that are zero are part of the name.
TEST(LineTerms, BaseNamesEndAtTheFirstDotOrBlankWhereverItLies) {
    const std::pair<std::string, std::string> cases[] = {
        {".ZIP        1", ""},
        {"A.ZIP        1", "A"},
        {"ABCDEFG.ZIP  1", "ABCDEFG"},
        {"ABCDEFGH.ZIP 1", "ABCDEFGH"},
        {"ABCDEFGHI.ZI 1", "ABCDEFGHI"},
        {"ABCDEFGHIJK. 1", "ABCDEFGHIJK"},
        {"AB CD.ZIP    1", "AB"},
        {"ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOPQ"},
        {"ABCDEFGHIJKLMNOP.", "ABCDEFGHIJKLMNOP"},
        {"A\xAE\xA0.ZIP", "A\xAE\xA0"},
        {std::string("A\0B\0C\0D\0E.ZIP", 13), std::string("A\0B\0C\0D\0E", 9)},
        {"ABC", "ABC"},
        {"", ""},
    };
    for (const auto& [text, base] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(fido::baseName(text), base);
    }
}

}  // namespace
