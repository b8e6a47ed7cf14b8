#include "compare/old_names.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using compare::entryKey;
using compare::OldNames;

// A file entry as a list has it: the name padded to 12, a blank, the rest.
std::string entry(const std::string& name) {
    return name + std::string(13 - name.size(), ' ') + "1000  a file\r\n";
}

// Names that are the same base name, and names that are not.
TEST(EntryKey, IsTheBaseNameAndItsLength) {
    struct Case {
        std::string a;
        std::string b;
        bool same;
    };
    const Case cases[] = {
        {"FOO.ZIP", "FOO.ARJ", true},
        {"FOO BAR.ZIP", "FOO.LZH", true},
        {"FOO.ZIP", "Foo.ZIP", false},
        {"FOO.ZIP", "FOOD.ZIP", false},
        {"ABCDEFGH.ZIP", "ABCDEFGHI.ZI", false},
        {"ABCDEFGHIJK.", "ABCDEFGHIJ.Z", false},
        {"ABCDEFGHIJK.", "ABCDEFGHIJK.", true},
        {std::string("N\0L.ZIP", 7), "N.ZIP", false},
        {std::string("N\0.ZIP", 6), "N.ZIP", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(entryKey(entry(c.a)) == entryKey(entry(c.b)), c.same);
    }
}

// Enough names for the table to split its segments several times: every
// name added is found afterwards, whichever segment it went to, and none
// that was not added; repeats change nothing.
TEST(OldNames, FindsEveryNameAddedAndNoOther) {
    const auto name = [](int n) {
        char text[16];
        std::snprintf(text, sizeof text, "N%07d.ZIP", n);
        return entry(text);
    };
    constexpr int kNames = 1'200'000;
    OldNames names;
    for (int n = 0; n < kNames; n += 2) names.add(name(n));
    for (int n = 0; n < 1000; n += 2) names.add(name(n));
    names.settle();
    int wrong = 0;
    for (int n = 0; n < kNames; ++n) {
        if (names.contains(names.prepare(name(n))) != (n % 2 == 0)) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(OldNames, AnEmptySetHoldsNothing) {
    const OldNames names;
    EXPECT_FALSE(names.contains(names.prepare(entry("FOO.ZIP"))));
}

}  // namespace
