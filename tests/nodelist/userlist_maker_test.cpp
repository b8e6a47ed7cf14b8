/*
 * Builds user lists from a nodelist index and compares them byte for byte with lists laid out by
 * hand. The first tests cover the parts: listName turns a sysop's name round, nameKey packs the
 * start of that form into a number, and layoutNamed picks the layout. The next ones join them in
 * userlistBytes, and the last ones write the result to disk with writeUserlistFile, once normally
 * and once with a planned write error.
 */
#include "nodelist/userlist_maker.h"

#include <gtest/gtest.h>

#include <string>

#include "nodelist/list_name.h"
#include "nodelist_lists.h"
#include "platform/faults.h"
#include "platform/scratch_dir.h"

namespace nodelist_test {
namespace {

using nodelist::UserlistLayout;

// FIDOUSER.LST of day 358: 2:250/0 names its sysop in lower case, 1:2/0
// names none.
const std::string kUlc358 =
    "baker, betty                                       2:250/0.0\r\n"
    "Berg, Jan van der                                  2:240/0.0\r\n"
    "Braun, Eva                                        2:240/19.0\r\n"
    "Dijkstra, Ward                                       2:2/0.0\r\n"
    "Jones, Tom                                           1:1/0.0\r\n"
    "Lee, Ann                                             1:2/3.0\r\n"
    "Meyer, Klaus                                        2:24/0.0\r\n"
    "Miller                                            2:240/17.0\r\n"
    "Schulz, Hans                                      2:240/18.0\r\n"
    "Smith                                              2:250/7.0\r\n"
    "Smith, Anna                                        2:240/1.0\r\n"
    "Smith, John Paul                                   2:240/5.0\r\n"
    "Weber, Otto                                       2:240/20.0\r\n";

// The same thirteen entries in the other layout: the address goes without its ".0" and a line ends
// in LF alone, where the first layout has CR LF.
const std::string kGoldnode358 =
    "baker, betty                                         2:250/0\n"
    "Berg, Jan van der                                    2:240/0\n"
    "Braun, Eva                                          2:240/19\n"
    "Dijkstra, Ward                                         2:2/0\n"
    "Jones, Tom                                             1:1/0\n"
    "Lee, Ann                                               1:2/3\n"
    "Meyer, Klaus                                          2:24/0\n"
    "Miller                                              2:240/17\n"
    "Schulz, Hans                                        2:240/18\n"
    "Smith                                                2:250/7\n"
    "Smith, Anna                                          2:240/1\n"
    "Smith, John Paul                                     2:240/5\n"
    "Weber, Otto                                         2:240/20\n";

// Runs of blanks count as one and outer blanks are dropped, so "  Jan   van  Berg " splits into
// three words. A single word gets no comma, and an empty name stays empty.
TEST(ListNameTest, TheLastWordComesFirst) {
    const struct {
        const char* sysop;
        const char* name;
    } cases[] = {{"Jan van der Berg", "Berg, Jan van der"},
                 {"Anna Smith", "Smith, Anna"},
                 {"Miller", "Miller"},
                 {"  Jan   van  Berg ", "Berg, Jan van"},
                 {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(nodelist::listName(c.sysop), c.name) << c.sysop;
}

// The key must agree with the turned-round, lower-case name in its first eight characters, filled
// up with blanks. It therefore has to skip extra blanks just as listName does: "Jan   X" gives "x,
// jan" and two blanks.
TEST(ListNameTest, TheNameKeyIsTheStartOfTheUserListLine) {
    const struct {
        const char* sysop;
        const char start[9];  // of "Berg, Jan van der", say, in lower case
    } cases[] = {{"Jan van der Berg", "berg, ja"}, {"MILLER", "miller  "},
                 {"Ng", "ng      "},               {"Jan  Ng", "ng, jan "},
                 {"Jan   X", "x, jan  "},          {"X", "x       "},
                 {"  Jo   Ann  Lee ", "lee, jo "}};
    for (const auto& c : cases) {
        uint64_t key = 0;
        // The first character ends up in the highest byte, so comparing two keys as numbers orders
        // them like their texts. The cast keeps a character above 0x7F from being sign-extended
        // over the bytes already packed.
        for (int i = 0; i < 8; ++i) key = key << 8 | static_cast<uint8_t>(c.start[i]);
        EXPECT_EQ(nodelist::nameKey(c.sysop), key) << c.sysop;
    }
}

// The layout name is matched without regard to case, and an unknown one gives nullopt instead of a
// default.
TEST(ListNameTest, LayoutsByName) {
    EXPECT_EQ(nodelist::layoutNamed("ulc"), UserlistLayout::Ulc);
    EXPECT_EQ(nodelist::layoutNamed("GoldNode"), UserlistLayout::Goldnode);
    EXPECT_EQ(nodelist::layoutNamed("fd"), std::nullopt);
}

TEST(UserlistMakerTest, BothLayoutsHoldEveryNamedNodeSortedByName) {
    const nodelist::NodelistIndex index(kList358);
    EXPECT_EQ(nodelist::userlistBytes(index, UserlistLayout::Ulc), kUlc358);
    EXPECT_EQ(nodelist::userlistBytes(index, UserlistLayout::Goldnode), kGoldnode358);
}

// Three names differ in case only and so are equal to the sort. They must stay as the nodelist has
// them, which puts 2:240/65535 before 2:240/1; a sort that is not stable, or one that goes on to
// compare addresses, would fail here. The long name is the first node under Host and still moves
// to the end.
TEST(UserlistMakerTest, EqualNamesKeepTheOrderOfTheList) {
    const nodelist::NodelistIndex index(
        "Zone,2,Europe,Amsterdam,JAN_BERG,-Unpublished-,300\r\n"
        "Host,240,Net,Kiel,Maximiliane_Friederike_Wilhelmine_von_Hohenzollern,-Unpublished-,300\r\n"
        ",65535,One,Kiel,jan_berg,-Unpublished-,300\r\n"
        ",1,One,Kiel,Jan_Berg,-Unpublished-,300\r\n");
    EXPECT_EQ(nodelist::userlistBytes(index, UserlistLayout::Ulc),
              "BERG, JAN                                            2:2/0.0\r\n"
              "berg, jan                                      2:240/65535.0\r\n"
              "Berg, Jan                                          2:240/1.0\r\n"
              "Hohenzollern, Maximiliane Friederike Wil           2:240/0.0\r\n");
    // This layout has less room for the name: the other one still shows "Wil" of "Wilhelmine",
    // here the cut comes before it. The addresses still end in one column.
    EXPECT_EQ(nodelist::userlistBytes(index, UserlistLayout::Goldnode),
              "BERG, JAN                                              2:2/0\n"
              "berg, jan                                        2:240/65535\n"
              "Berg, Jan                                            2:240/1\n"
              "Hohenzollern, Maximiliane Friederike                 2:240/0\n");
}

class UserlistFileTest : public ::testing::Test {
protected:
    // A planned fault outlives the test that set it, so it is cleared here, which also runs after
    // a failed ASSERT. Otherwise it could hit the file operations of a later test.
    void TearDown() override { platform::resetFaults(); }
    ScratchDir dir;
};

// The whole file is compared, so anything left of the old list would show.
TEST_F(UserlistFileTest, TheListIsWrittenOverTheOldOne) {
    writeText(dir / "FIDOUSER.LST", "old list\r\n");
    const nodelist::Outcome outcome = nodelist::writeUserlistFile(
        nodelist::NodelistIndex(kList358), dir / "FIDOUSER.LST", UserlistLayout::Ulc);
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.path, dir / "FIDOUSER.LST");
    EXPECT_EQ(readText(dir / "FIDOUSER.LST"), kUlc358);
}

TEST_F(UserlistFileTest, AFailedWriteLeavesTheOldList) {
    writeText(dir / "FIDOUSER.LST", "old list\r\n");
    // Planned only once the old list is on disk, so that the error is meant for the write under
    // test.
    platform::planFault({.op = platform::FileOp::Write, .error = ENOSPC});
    const nodelist::Outcome outcome = nodelist::writeUserlistFile(
        nodelist::NodelistIndex(kList358), dir / "FIDOUSER.LST", UserlistLayout::Goldnode);
    // The message names the file without its directory.
    EXPECT_EQ(outcome.failure, "Could not write FIDOUSER.LST");
    EXPECT_EQ(outcome.remedy, "Check the path and the disk");
    EXPECT_EQ(readText(dir / "FIDOUSER.LST"), "old list\r\n");
    // One entry means that the failed write left no half-written file beside the old list; "*"
    // would show hidden names as well.
    EXPECT_EQ(platform::listDirectory(dir.path(), "*").size(), 1u);
}

}  // namespace
}  // namespace nodelist_test
