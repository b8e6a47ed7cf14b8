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
    }
}

TEST(Text, FindNoCaseFoldsAsciiLettersOnly) {
    EXPECT_EQ(platform::findNoCase("Node123.ZIP", "zip"), 8u);
    EXPECT_EQ(platform::findNoCase("abc", ""), 0u);
    EXPECT_EQ(platform::findNoCase("ab", "abc"), std::string::npos);
    // CP437 0x84 and 0x8E are a-umlaut in small and capital: not folded.
    EXPECT_EQ(platform::findNoCase("x\x8E", "\x84"), std::string::npos);
    EXPECT_EQ(platform::findNoCase("x\x84", "\x84"), 1u);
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
