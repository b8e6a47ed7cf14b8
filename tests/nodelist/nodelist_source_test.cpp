/*
 * These tests cover how a configured path is turned into the list to use. The path may be a
 * directory, a pattern or a file; the answer says which kind of list it is and where, or carries a
 * failure and a remedy to show. Day numbers in file extensions rank the candidates, but the
 * content decides whether a candidate counts. The archive test checks the same rule for packed
 * files, which are known by their first bytes.
 */
#include "nodelist/nodelist_source.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "nodelist_lists.h"
#include "platform/scratch_dir.h"

namespace nodelist_test {
namespace {

using nodelist::SourceKind;

TEST(NodelistSourceTest, TheDayNumberIsAThreeDigitExtension) {
    // The extension must be exactly three digits from 001 to 366, the last day of a leap year. The
    // case of the name and what stands before the dot do not matter.
    const struct {
        const char* name;
        int day;  // 0: none
    } cases[] = {{"NODELIST.358", 358}, {"nodelist.003", 3}, {"R24LIST.366", 366},
                 {"NODELIST.000", 0},   {"NODELIST.367", 0}, {"NODELIST.ZIP", 0},
                 {"NODELIST.35", 0},    {"NODELIST", 0},     {"NODELIST.3580", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(nodelist::dayNumberOfName(c.name).value_or(0), c.day) << c.name;
    }
}

TEST(NodelistSourceTest, TheNewestDayComesFirstAlsoAcrossANewYear) {
    // The result holds positions in the input, not days: 1, 2, 0 stands for 365, 358, 351.
    EXPECT_EQ(nodelist::newestFirst({351, 365, 358}), (std::vector<std::size_t>{1, 2, 0}));
    // Day 3 beside 358 and 365 is taken for the next January, so it outranks both although its
    // number is the smallest.
    EXPECT_EQ(nodelist::newestFirst({358, 3, 365}), (std::vector<std::size_t>{1, 2, 0}));
    EXPECT_TRUE(nodelist::newestFirst({}).empty());
}

// Each test gets its own fixture object and so its own directory, which the tests fill
// differently.
class ListSourceTest : public ::testing::Test {
protected:
    ScratchDir dir;
};

TEST_F(ListSourceTest, ADirectoryWithFidouserLstStaysAUserListDirectory) {
    // Both kinds of list are present, and fidouser.lst wins over a valid nodelist.
    writeText(dir / "NODELIST.358", kList358);
    writeText(dir / "fidouser.lst", "Aaron, Hank                                        2:240/1.0\r\n");
    const nodelist::ListSource source = nodelist::resolveListSource(dir.path());
    EXPECT_EQ(source.kind, SourceKind::Userlist);
    EXPECT_EQ(source.found.path, dir / "fidouser.lst");
}

TEST_F(ListSourceTest, ADirectoryOrAnOpenDayGivesTheNewestNodelist) {
    writeText(dir / "NODELIST.351", kList358);
    writeText(dir / "NODELIST.358", kList358);
    writeText(dir / "NODEDIFF.365", kDiff365);
    // By its name this would be the newest list. Its content rules it out, so the choice falls
    // back to day 358; the nodediff of the same day is no candidate either.
    writeText(dir / "NODELIST.365", "not a nodelist at all\r\n");
    // The directory itself and a pattern in either case must give the same answer.
    for (const std::string& configured : {dir.path(), dir / "NODELIST.*", dir / "nodelist.*"}) {
        const nodelist::ListSource source = nodelist::resolveListSource(configured);
        EXPECT_EQ(source.kind, SourceKind::Nodelist) << configured;
        EXPECT_EQ(source.found.path, dir / "NODELIST.358") << configured;
    }
    // Day 3 now follows 358 across the new year and takes over.
    writeText(dir / "NODELIST.003", kList358);
    EXPECT_EQ(nodelist::resolveListSource(dir.path()).found.path, dir / "NODELIST.003");
}

TEST_F(ListSourceTest, AFileIsTakenForWhatItHolds) {
    writeText(dir / "NODELIST.358", kList358);
    // The .txt names say nothing about the kind, so only the content can separate these two files.
    writeText(dir / "users.txt", "Baker, Betty                                       2:250/7.0\r\n");
    writeText(dir / "files.txt", "HUB240.ZIP   1234  The files of the hub\r\n");

    const nodelist::ListSource list = nodelist::resolveListSource(dir / "NODELIST.358");
    EXPECT_EQ(list.kind, SourceKind::Nodelist);
    EXPECT_EQ(list.found.path, dir / "NODELIST.358");
    const nodelist::ListSource users = nodelist::resolveListSource(dir / "users.txt");
    EXPECT_EQ(users.kind, SourceKind::Userlist);
    EXPECT_EQ(users.found.path, dir / "users.txt");

    const nodelist::ListSource other = nodelist::resolveListSource(dir / "files.txt");
    EXPECT_FALSE(other.found.ok());
    EXPECT_EQ(other.found.failure, "files.txt is no user list or nodelist");
    EXPECT_EQ(other.found.remedy, "Automatic name lookup disabled!");
}

// What the packers of a sysop make is told by its bytes, whatever its name.
TEST_F(ListSourceTest, RealArchivesAreToldByTheirBytes) {
    writeText(dir / "NODELIST.358", kList358);
    // Needs zip, arj and arc on the machine. The && chain stops at the first failure, and the
    // parentheses below make the redirection cover all the commands, so one exit status stands for
    // the whole chain.
    const std::string packing = "cd " + dir.path() +
                                " && zip -q -j NODELIST.Z58 NODELIST.358"
                                " && arj a -e NODELIST.J58 NODELIST.358"
                                " && arc a NODELIST.A58 NODELIST.358";
    ASSERT_EQ(std::system(("(" + packing + ") >/dev/null 2>&1").c_str()), 0);
    // The value is the packer slot. Both a plain nodelist and a missing file give -1, so a caller
    // cannot tell these two apart by it.
    const struct {
        const char* name;
        int packer;
    } cases[] = {{"NODELIST.Z58", 1}, {"NODELIST.J58", 5}, {"NODELIST.A58", 0},
                 {"NODELIST.358", -1}, {"missing", -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(nodelist::archivePackerOfFile(dir / c.name), c.packer) << c.name;
    }
}

TEST_F(ListSourceTest, NothingThereGivesTheUserListsOwnMessage) {
    // The directory stays empty here, so an empty directory, a missing path and a pattern without
    // a match all end in the same message.
    for (const std::string& configured : {dir.path(), dir / "missing", dir / "NODELIST.*"}) {
        const nodelist::ListSource source = nodelist::resolveListSource(configured);
        EXPECT_EQ(source.found.failure, "Wrong path to FIDOUSER.LST specified!") << configured;
        EXPECT_EQ(source.found.remedy, "Automatic name lookup disabled!") << configured;
    }
}

}  // namespace
}  // namespace nodelist_test
