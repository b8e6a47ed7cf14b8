#include "platform/text.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(Text, TrimRemovesBlankTabCrLfAtBothEndsOnly) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c : {Case{"  a b \t\r\n", "a b"}, Case{"\r\n", ""}, Case{"", ""},
                          Case{"\tx", "x"}, Case{"\va\f", "\va\f"}}) {
        std::string text = c.in;
        platform::trim(text);
        EXPECT_EQ(text, c.out) << '"' << c.in << '"';
        EXPECT_EQ(platform::trimmed(c.in), c.out);
        EXPECT_EQ(platform::trimmedView(c.in), c.out);
    }
}

TEST(Text, FindNoCaseFoldsTheLettersOfCodePage437) {
    EXPECT_EQ(platform::findNoCase("Node123.ZIP", "zip"), 8u);
    EXPECT_EQ(platform::findNoCase("abc", ""), 0u);
    EXPECT_EQ(platform::findNoCase("ab", "abc"), std::string::npos);
    // CP437 pairs, capital then small: A umlaut 8E/84, O umlaut 99/94, U umlaut
    // 9A/81, E acute 90/82, A ring 8F/86, AE 92/91, C cedilla 80/87, N tilde A5/A4.
    EXPECT_EQ(platform::findNoCase("KSE", "kse"), 0u);  // KÄSE, käse
    EXPECT_EQ(platform::findNoCase("x", ""), 1u);
    const char* const pairs[][2] = {{"", ""}, {"", ""}, {"", ""},
                                    {"", ""}, {"", ""}, {"", ""},
                                    {"¥", "¤"}};
    for (const auto& pair : pairs) {
        EXPECT_TRUE(platform::equalsNoCase(pair[0], pair[1])) << pair[0];
        EXPECT_EQ(platform::upperCase(pair[1][0]), pair[0][0]);
        EXPECT_EQ(platform::foldCase(pair[0][0]), pair[1][0]);
    }
    // An accented letter without a capital (a circumflex 83) stays apart.
    EXPECT_EQ(platform::findNoCase("", ""), std::string::npos);
    EXPECT_EQ(platform::upperCase('\x83'), '\x83');
    EXPECT_TRUE(platform::containsNoCase("FidoUser.Lst", "USER"));
    EXPECT_TRUE(platform::equalsNoCase("FIDOUSER.LST", "fidouser.lst"));
    EXPECT_FALSE(platform::equalsNoCase("fidouser.ls", "fidouser.lst"));
    EXPECT_FALSE(platform::equalsNoCase("[", "{"));  // 0x5B and 0x7B differ by 0x20 too
}

TEST(Text, ReplaceAllNoCaseDoesNotRescanInsertedText) {
    std::string text = "Hi %TOfirstNAME%, %tofirstname%!";
    EXPECT_EQ(platform::replaceAllNoCase(text, "%TOFIRSTNAME%", "Ann"), 2);
    EXPECT_EQ(text, "Hi Ann, Ann!");

    std::string grows = "aA";
    EXPECT_EQ(platform::replaceAllNoCase(grows, "a", "aa"), 2);
    EXPECT_EQ(grows, "aaaa");

    std::string same = "abc";
    EXPECT_EQ(platform::replaceAllNoCase(same, "", "x"), 0);
    EXPECT_EQ(platform::replaceAllNoCase(same, "zz", "x"), 0);
    EXPECT_EQ(same, "abc");
}

TEST(Text, LeadingNumber) {
    struct Case {
        const char* in;
        long value;
    };
    for (const Case& c :
         {Case{"  42abc", 42}, Case{"\t-7 x", -7}, Case{"+5", 5}, Case{"abc", 0}, Case{"", 0},
          Case{"- 5", 0}, Case{"0012", 12}, Case{"99999999999999999999999", LONG_MAX},
          Case{"-99999999999999999999999", LONG_MIN}, Case{"-9223372036854775808", LONG_MIN}}) {
        EXPECT_EQ(platform::leadingNumber(c.in), c.value) << '"' << c.in << '"';
    }
}

TEST(Text, ToUpperAsciiLeavesCp437Alone) {
    EXPECT_EQ(platform::toUpperAscii("node\x84z.zip"), "NODE\x84Z.ZIP");
}

}  // namespace
