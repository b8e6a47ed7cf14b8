/*
 * Finds sysops in an index by the start of their names and turns the results into user list lines.
 * A catchword goes through matchCatchword, whose lines must be readable by the userlist functions
 * that split a line into sysop and address. The reverse way, from an address to the listed name,
 * is checked with listNameAt.
 */
#include "nodelist/sysop_lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nodelist/list_name.h"
#include "nodelist_lists.h"
#include "userlist/name_lookup.h"

namespace nodelist_test {
namespace {

// A line of FIDOUSER.LST in the 60-character layout, blanks trimmed off.
std::string trimmedLine(const std::string& name, const std::string& address) {
    // The name is filled up to column 40 and the address ends at column 60: "Smith" with
    // "2:250/7.0" gets 35 blanks, then 11 more before the 9 characters of the address. The address
    // must not exceed 20 characters, or the unsigned subtraction wraps round.
    std::string line = name;
    line.resize(40, ' ');
    return line + std::string(20 - address.size(), ' ') + address;
}

// Case and outer blanks of the catchword do not matter, and an empty one finds nothing. Sorting
// ignores case too: "baker, betty" comes before "Berg", though a plain byte comparison would put
// the capital first.
TEST(SysopLookupTest, ACatchwordFindsTheNamesThatBeginWithItSortedAsAUserList) {
    const nodelist::NodelistIndex index(kList358);
    const struct {
        const char* catchword;
        std::vector<std::string> lines;
    } cases[] = {
        {"smi",
         {trimmedLine("Smith", "2:250/7.0"), trimmedLine("Smith, Anna", "2:240/1.0"),
          trimmedLine("Smith, John Paul", "2:240/5.0")}},
        {"  Smith, J ", {trimmedLine("Smith, John Paul", "2:240/5.0")}},
        {"BERG", {trimmedLine("Berg, Jan van der", "2:240/0.0")}},
        {"b",
         {trimmedLine("baker, betty", "2:250/0.0"), trimmedLine("Berg, Jan van der", "2:240/0.0"),
          trimmedLine("Braun, Eva", "2:240/19.0")}},
        {"Miller", {trimmedLine("Miller", "2:240/17.0")}},
        {"Millers", {}},
        {"x", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        const nodelist::CatchwordMatches found = nodelist::matchCatchword(index, c.catchword);
        EXPECT_EQ(found.lines, c.lines) << c.catchword;
        EXPECT_FALSE(found.tooMany);
    }
}

// The line holds the name turned round, and sysopOfLine turns it back. The address in the line is
// complete, so nothing of "2:250/1" shows in the result.
TEST(SysopLookupTest, AChosenLineGivesTheTargetAsAUserListLineDoes) {
    const nodelist::NodelistIndex index(kList358);
    const std::vector<std::string> lines = nodelist::matchCatchword(index, "Smith, John").lines;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(userlist::sysopOfLine(lines[0]), "John Paul Smith");
    EXPECT_EQ(userlist::addressOfLine(lines[0], "2:250/1"), "2:240/5.0");
}

TEST(SysopLookupTest, SixtyMatchesAreListedAndMoreAreTooMany) {
    for (const int count : {60, 61}) {
        std::string list = "Zone,2,Europe,Amsterdam,Ward_Dijkstra,-Unpublished-,300\r\n";
        // Nodes are written from the highest number down, so the ascending result proves the
        // sorting. The zero in G01 to G09 makes text order equal number order. With 61 nodes, G61
        // is the one dropped and tooMany is set.
        for (int node = count; node >= 1; --node) {
            list += "," + std::to_string(node) + ",BBS,Kiel,G" + (node < 10 ? "0" : "") +
                    std::to_string(node) + "_Miller,-Unpublished-,300\r\n";
        }
        const nodelist::CatchwordMatches found =
            nodelist::matchCatchword(nodelist::NodelistIndex(list), "miller");
        ASSERT_EQ(found.lines.size(), 60u);
        EXPECT_EQ(found.tooMany, count == 61);
        EXPECT_EQ(found.lines.front(), trimmedLine("Miller, G01", "2:2/1.0"));
        EXPECT_EQ(found.lines.back(), trimmedLine("Miller, G60", "2:2/60.0"));
    }
}

TEST(SysopLookupTest, TheSysopAtAnAddressIsNamedAsTheUserListNamesHim) {
    const nodelist::NodelistIndex index(kList358);
    EXPECT_EQ(nodelist::listNameAt(index, {2, 240, 0, 0}), "Berg, Jan van der");
    EXPECT_EQ(nodelist::listNameAt(index, {2, 240, 17, 0}), "Miller");
    EXPECT_EQ(nodelist::listNameAt(index, {1, 2, 0, 0}), std::nullopt);  // names none
    EXPECT_EQ(nodelist::listNameAt(index, {2, 240, 99, 0}), std::nullopt);

    // The listed name is cut to 40 characters, the width of the name column, here in the middle of
    // "Friederike".
    const nodelist::NodelistIndex longName(
        "Zone,2,Europe,Amsterdam,Maximiliane_Friederike_Wilhelmine_von_Hohenzollern-Sigmaringen,"
        "-Unpublished-,300\r\n");
    EXPECT_EQ(nodelist::listNameAt(longName, {2, 2, 0, 0}),
              "Hohenzollern-Sigmaringen, Maximiliane Fr");
}

}  // namespace
}  // namespace nodelist_test
