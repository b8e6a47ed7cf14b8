/*
 * Checks the texts of a file request: cutting a name at a control byte, writing a name with its
 * password as one entry, and splitting a typed line back into such pairs.
 */
#include "fido/file_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using fido::RequestedName;

TEST(FileRequest, ARequestableNameEndsAtTheFirstControlByte) {
    // Rows with a NUL need the s suffix, since a plain literal would end there.
    const struct {
        std::string text;
        const char* name;
    } cases[] = {
        {"NUL1.ZIP\0\0\0"s, "NUL1.ZIP"},
        {"  FILES  ", "FILES"},
        {"FILES\r\n", "FILES"},
        {"A.ZIP\x1b[2JB.ZIP", "A.ZIP"},
        {"A.ZIP\x7f", "A.ZIP"},
        {"\0FILES"s, ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(fido::requestableName(c.text), c.name) << c.name;
}

TEST(FileRequest, ARequestWordCarriesThePasswordAfterABlankAndAnExclamationMark) {
    // An empty password adds neither the blank nor the mark.
    EXPECT_EQ(fido::requestWord({"FILES", ""}), "FILES");
    EXPECT_EQ(fido::requestWord({"FILES", "SECRET"}), "FILES !SECRET");
}

TEST(FileRequest, SplitsTypedWordsIntoNamesWithTheirPasswords) {
    // A password goes to the name before it, so a leading or second one is dropped. A control byte
    // drops just the rest of its word: after "A", NUL, "X B", the X is gone and B is the next
    // name.
    const struct {
        const char* what;
        std::string text;
        std::vector<RequestedName> names;
    } cases[] = {
        {"a password after its name", "A !P B", {{"A", "P"}, {"B", ""}}},
        {"a password with no name before it", "!P A", {{"A", ""}}},
        {"the first of two passwords", "A !P !Q", {{"A", "P"}}},
        {"each name its own", "A !P B !Q", {{"A", "P"}, {"B", "Q"}}},
        {"tabs and line ends part words", "\tA\r\n!P\tB ", {{"A", "P"}, {"B", ""}}},
        {"a lone '!'", "A ! B", {{"A", ""}, {"B", ""}}},
        {"a NUL ends a word", "A\0X B"s, {{"A", ""}, {"B", ""}}},
        {"a NUL ends a password", "A !P\0Q B"s, {{"A", "P"}, {"B", ""}}},
        {"a control byte ends a word", "A\x01X !P", {{"A", "P"}}},
        {"blanks only", "   ", {}},
        {"nothing", "", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(fido::splitRequestWords(c.text), c.names) << c.what;
}

}  // namespace
