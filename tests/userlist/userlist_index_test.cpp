/*
 * Checks the index that maps an initial letter to the byte offset in the user list where its run
 * of lines starts. A scanner turns the list's bytes into records, which are stored as six bytes
 * apiece behind the fixed part of the settings file and loaded from there into a table by letter.
 * A stamp made from the list's modification date and time decides between loading the stored
 * records and reading the list again. The first tests call these steps singly; the later ones
 * write a list, set its time, run a build and then compare the table in memory with the settings
 * file.
 */
#include "userlist/userlist_index.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/faults.h"
#include "platform/log.h"
#include "userlist/name_lookup.h"
#include "userlist_fixture.h"

namespace userlist_test {
namespace {

using userlist::IndexRecord;

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Feeds the list in blocks, the last one shorter if need be; an empty list feeds nothing.
// blockSize must be above zero or the loop would not advance.
std::vector<IndexRecord> runsOf(const std::string& list, std::size_t blockSize) {
    userlist::RunScanner scanner;
    const std::vector<uint8_t> bytes = bytesOf(list);
    for (std::size_t at = 0; at < bytes.size(); at += blockSize) {
        scanner.feed(bytes.data() + at, std::min(blockSize, bytes.size() - at));
    }
    return scanner.records();
}

TEST(IndexRecords, EncodeAsLetterWordAndSignedStart) {
    const std::vector<uint8_t> expected = {'A', 0, 0x04, 0x03, 0x02, 0x01,
                                           'Z', 0, 0xFF, 0xFF, 0xFF, 0x7F};
    // A record is a two-byte letter and a four-byte start, low byte first: 0x01020304 becomes 04
    // 03 02 01. 0x7FFFFFFF is the largest start a signed field can hold.
    EXPECT_EQ(userlist::encodeIndexRecords({{'A', 0x01020304}, {'Z', 0x7FFFFFFF}}), expected);
}

TEST(IndexRecords, DecodeKeepsOnlyCompleteRecordsOfUpperCaseLetters) {
    const std::vector<uint8_t> region = {'B', 0, 10,   0,    0, 0,     // kept
                                         'a', 0, 20,   0,    0, 0,     // lower case: foreign
                                         '[', 0, 30,   0,    0, 0,     // after 'Z': foreign
                                         'C', 1, 40,   0,    0, 0,     // high byte set: foreign
                                         'D', 0, 0,    0,    0, 0x80,  // negative start: foreign
                                         'E', 0, 0x10, 0x27, 0, 0,     // kept: 10000
                                         'F', 0, 5,    0};             // cut short
    // A foreign record is skipped without ending the decoding: E still comes through after four of
    // them, its start read as 0x2710 = 10000.
    EXPECT_EQ(userlist::decodeIndexRecords(region),
              (std::vector<IndexRecord>{{'B', 10}, {'E', 10000}}));
    EXPECT_TRUE(userlist::decodeIndexRecords({}).empty());
}

TEST(IndexRecords, TableTakesTheLastRecordOfALetter) {
    // Zero stands both for a run at the start of the list and for a letter without a record, so
    // the table alone cannot tell the two apart.
    const userlist::IndexTable table = userlist::indexTable({{'A', 0}, {'B', 62}, {'A', 124}});
    EXPECT_EQ(table[0], 124);
    EXPECT_EQ(table[1], 62);
    EXPECT_EQ(table[2], 0);
    EXPECT_EQ(table[userlist::kEndSlot], 0);
}

TEST(RunScanner, RecordsEachRunOfAnUpperCaseInitial) {
    struct Case {
        const char* what;
        std::string list;
        std::vector<IndexRecord> runs;
    };
    const std::string l1 = line60("Aaron, Hank", "2:240/1.0");
    const std::string l2 = line60("abel, Cain", "2:240/2.0");
    const std::string l3 = line60("Adams, Grizzly", "1:123/4.0");
    const std::string l4 = line60("Baker, Betty", "2:250/7.0");
    const std::string longLine = std::string(119, 'x') + "Quirk\n";  // its rest is a piece
    // Lines of line60 take 62 bytes, so l4 starts at 3 * 62 = 186 in the first case. A new record
    // needs an upper-case initial that differs from the last one recorded, hence the second A at
    // 124 among the unsorted runs. A long line is cut after 119 characters and its rest counts as
    // a line start, giving Q at 119 and, after the six bytes of "Quirk\n", R at 125.
    const Case cases[] = {
        {"a lower-case line keeps the run", l1 + l2 + l3 + l4, {{'A', 0}, {'B', 186}}},
        {"unsorted runs", l1 + l4 + l3, {{'A', 0}, {'B', 62}, {'A', 124}}},
        {"no upper-case initial", " blank\n7 digit\nlower\n", {}},
        {"a piece of a long line", longLine + "Rest\n", {{'Q', 119}, {'R', 125}}},
        {"no line feed at all", "Only one line", {{'O', 0}}},
        {"binary bytes", std::string("\0\xff\n\x80Z\nZ", 7), {{'Z', 6}}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(runsOf(c.list, 1 << 16), c.runs) << c.what;
        // Small blocks split lines between calls, so the scanner has to carry its line position
        // and last letter from one feed to the next.
        EXPECT_EQ(runsOf(c.list, 1), c.runs) << c.what << ", fed byte by byte";
        EXPECT_EQ(runsOf(c.list, 7), c.runs) << c.what << ", fed in blocks of 7";
    }
}

TEST(Stamp, SumsDateAndTimeWords) {
    EXPECT_EQ(userlist::listStamp({22565, 21135}), 43700);
    // The sum keeps 16 bits: 0xFFF0 + 0x0020 = 0x10010 wraps to 0x0010.
    EXPECT_EQ(userlist::listStamp({0xFFF0, 0x0020}), 0x0010);
}

class IndexBuildTest : public UserlistTest {
protected:
    const userlist::IndexTable& table() const { return run.users.index; }
    // Another run of the program: its settings read from the file, as a
    // start-up reads them, and its user list not yet opened.
    struct NextRun {
        app::Run run;
        userlist::IndexBuild build;
    };
    std::unique_ptr<NextRun> nextRun() const {
        auto next = std::make_unique<NextRun>();
        next->run.settings.path = dir.file("VARO.SYS");
        // EXPECT rather than ASSERT, because a fatal assertion can stand only in a function
        // returning void.
        EXPECT_EQ(settings::readSettings(next->run.settings), settings::SettingsRead::Read);
        next->build = userlist::buildUserlistIndex(next->run.settings, next->run.users);
        return next;
    }
};

TEST_F(IndexBuildTest, FirstBuildStoresRecordsAndStampAndLoadsThem) {
    writeFixtureList("fidouser60.lst");
    indexOnScreen();

    EXPECT_TRUE(noticeShown());
    EXPECT_FALSE(run.users.disabled);
    EXPECT_TRUE(run.users.file.isOpen());
    EXPECT_EQ(storedStamp(), kListStamp);
    EXPECT_EQ(config().userlistStamp, kListStamp);
    // A at 0, B at line 4, M at line 5, S at line 10, Z at line 11; 62 bytes a line.
    const std::string expected(
        "A\0\0\0\0\0B\0\xBA\0\0\0M\0\xF8\0\0\0S\0\x2E\x02\0\0Z\0\x6C\x02\0\0", 30);
    EXPECT_EQ(indexRegion(), expected);
    EXPECT_EQ(table()['B' - 'A'], 186);
    EXPECT_EQ(table()['M' - 'A'], 248);
    EXPECT_EQ(table()['Z' - 'A'], 620);
    EXPECT_EQ(table()['C' - 'A'], 0);
    // The settings before the index are still there.
    settings::Config read;
    settings::decodeSettings(bytesOf(settingsBytes()), read);
    EXPECT_EQ(read.ownAddress, "2:250/1");
    EXPECT_EQ(read.userlistPath, listDir);
}

TEST_F(IndexBuildTest, TheBuildSaysWhetherItReadTheList) {
    writeFixtureList("fidouser60.lst");
    const userlist::IndexBuild first = index();
    EXPECT_TRUE(first.rebuilt);
    EXPECT_TRUE(first.failures.empty());
    const userlist::IndexBuild again = index();
    EXPECT_FALSE(again.rebuilt);
    EXPECT_TRUE(again.failures.empty());
}

TEST_F(IndexBuildTest, AnUnchangedListIsNotReadAgain) {
    writeFixtureList("fidouser60.lst");
    index();
    // The stored records are what a start-up loads: make them say otherwise.
    std::string bytes = settingsBytes().substr(0, settings::kSettingsSize);
    // The settings part in front keeps its stamp, which still matches the list, so the next run
    // loads this false Q record. Finding Q, and nothing for B, proves that the list was not read.
    bytes += std::string("Q\0\x11\0\0\0", 6);
    dir.write("VARO.SYS", bytes);

    RecordingBackend fresh;
    ui::initScreen(fresh);
    app::Run next;
    next.settings.path = dir.file("VARO.SYS");
    ASSERT_EQ(settings::readSettings(next.settings), settings::SettingsRead::Read);
    userlist::buildUserlistIndexOnScreen(next.settings, next.users, next.log);

    EXPECT_FALSE(fresh.drew("Please wait"));
    EXPECT_EQ(next.users.index['Q' - 'A'], 0x11);
    EXPECT_EQ(next.users.index['B' - 'A'], 0);
    EXPECT_EQ(settingsBytes(), bytes);
}

TEST_F(IndexBuildTest, ATouchedListOrAClearedStampIsIndexedAgain) {
    writeFixtureList("fidouser60.lst");
    index();
    // One record fewer than before: nothing of the old index stays behind.
    writeList(line60("Aaron, Hank", "2:240/1.0") + line60("Baker, Betty", "2:250/7.0"));
    // writeList has just set the time of kListStamp, so without this the changed list would pass
    // for the indexed one. DOS time counts in two-second units: 30 seconds is 15 and 32 is 16.
    touchList(localSeconds(2024, 1, 5, 10, 20, 32));  // two seconds later: one more
    EXPECT_TRUE(index().rebuilt);
    EXPECT_EQ(indexRegion(), std::string("A\0\0\0\0\0B\0\x3E\0\0\0", 12));
    EXPECT_EQ(storedStamp(), kListStamp + 1);

    // After a setup save the stamp is cleared: rebuilt with the list unchanged.
    dir.write("VARO.SYS", settingsBytes().substr(0, settings::kSettingsSize));
    // The stamp in memory is the one the build compares; the file's copy still matches the list.
    // With the records cut off above, those found afterwards must come from the rebuild.
    config().userlistStamp = 0;
    EXPECT_TRUE(index().rebuilt);
    EXPECT_EQ(indexRegion(), std::string("A\0\0\0\0\0B\0\x3E\0\0\0", 12));
    EXPECT_EQ(storedStamp(), kListStamp + 1);
}

TEST_F(IndexBuildTest, AListWithTheSameStampIsNotIndexedAgain) {
    writeFixtureList("fidouser60.lst");
    index();
    const std::string before = settingsBytes();
    // Another list, one day later and two seconds earlier: the same sum.
    writeList(line60("Young, Neil", "1:1/1.0"));
    // The date word rises by one to 22566 and the time word falls by one to 21134, so the sum is
    // 43700 again and the stored index is kept.
    touchList(localSeconds(2024, 1, 6, 10, 20, 28));
    EXPECT_FALSE(index().rebuilt);
    EXPECT_EQ(settingsBytes(), before);
}

TEST_F(IndexBuildTest, TheListIsFoundInAnyCaseOfItsName) {
    writeList(line36("Baker, Betty", "2:250/7"), "fidouser.lst");
    EXPECT_EQ(userlist::userlistFilePath(listDir), listDir + "/fidouser.lst");
    index();
    EXPECT_FALSE(run.users.disabled);
    EXPECT_EQ(indexRegion(), std::string("B\0\0\0\0\0", 6));
    EXPECT_EQ(userlist::userlistFilePath(dir.file("missing")), "");
}

TEST_F(IndexBuildTest, AMissingListDisablesTheLookupsAndKeepsTheIndex) {
    writeFixtureList("fidouser60.lst");
    index();
    const std::string before = settingsBytes();
    config().userlistPath = dir.file("elsewhere");
    // The key that closes the failure box has to be scripted before the build shows it.
    screen.pushKey(ui::key::kEnter);
    indexOnScreen();

    EXPECT_TRUE(screen.sawText("Wrong path to FIDOUSER.LST specified!"));
    EXPECT_TRUE(screen.sawText("Automatic name lookup disabled!"));
    EXPECT_TRUE(run.users.disabled);
    EXPECT_FALSE(run.users.usable(config()));
    EXPECT_FALSE(run.users.file.isOpen());
    EXPECT_EQ(settingsBytes(), before) << "the stored index stays";

    // A later build that finds the list allows the lookups again.
    config().userlistPath = listDir;
    // The stored index and its stamp outlived the failed build, so going back to the old path is
    // enough to open the list again.
    index();
    EXPECT_FALSE(run.users.disabled);
    EXPECT_TRUE(run.users.usable(config()));
}

// A failed save of the index is told; this run uses the index from memory
// and the file keeps the old one with its old stamp, so the next start-up
// indexes again.
TEST_F(IndexBuildTest, AFailedSaveIsToldAndTheIndexWorksFromMemory) {
    const struct {
        const char* what;
        platform::FileOp op;
    } cases[] = {{"the new file cannot be made", platform::FileOp::Create},
                 {"it cannot replace the old one", platform::FileOp::Rename}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFixtureList("fidouser60.lst");
        const std::string before = settingsBytes();
        // Planned after the fixture and settings bytes are in place, so that the fault meets the
        // save inside index(). It is reset before the lookups and the next case.
        platform::planFault({.op = c.op, .error = EIO});
        const userlist::IndexBuild build = index();
        platform::resetFaults();

        EXPECT_TRUE(build.rebuilt);
        ASSERT_EQ(build.failures.size(), 1u);
        EXPECT_EQ(build.failures[0].first, "Could not save the user-list index!");
        EXPECT_EQ(build.failures[0].second, std::strerror(EIO));
        EXPECT_EQ(settingsBytes(), before);
        // The stamp in memory follows the file, not the new index. That also makes the second case
        // rebuild, although its list has the same time as the first.
        EXPECT_EQ(config().userlistStamp, 0) << "the stamp of the index stored";
        EXPECT_FALSE(run.users.disabled);
        EXPECT_EQ(table()['M' - 'A'], 248);
        // Both lookups read the open list through the table in memory, so they work although
        // nothing was saved.
        EXPECT_EQ(userlist::matchNames(run.users.file, run.users.index, "Miller").lines.size(),
                  3u);
        std::string sysop;
        EXPECT_TRUE(userlist::findSysopByAddress(run.users, config().ownAddress, "2:240/11",
                                                 sysop));
        EXPECT_EQ(sysop, "Miller, Jack");
    }
}

TEST_F(IndexBuildTest, AFailedSaveShowsItsBoxOnTheScreen) {
    writeFixtureList("fidouser60.lst");
    platform::planFault({.op = platform::FileOp::Rename, .error = EACCES});
    screen.pushKey(ui::key::kEnter);
    indexOnScreen();
    EXPECT_TRUE(screen.sawText("Could not save the user-list index!"));
    EXPECT_TRUE(screen.sawText(std::strerror(EACCES)));
    EXPECT_EQ(screen.pendingKeys(), 0u);
    EXPECT_EQ(table()['Z' - 'A'], 620);
}

TEST_F(IndexBuildTest, ASettingsFileThatCannotBeWrittenIsToldAndTheIndexStaysInMemory) {
    writeFixtureList("fidouser60.lst");
    dir.write("blocker", "a file, not a directory");
    // A regular file stands where the path needs a directory, so the settings file cannot be
    // created there.
    run.settings.path = dir.file("blocker/VARO.SYS");
    const userlist::IndexBuild build = index();

    ASSERT_EQ(build.failures.size(), 1u);
    EXPECT_EQ(build.failures[0].first, "Could not save the user-list index!");
    EXPECT_FALSE(run.users.disabled);
    EXPECT_TRUE(run.users.file.isOpen());
    EXPECT_EQ(table()['M' - 'A'], 248);
    EXPECT_EQ(config().userlistStamp, 0);
}

TEST_F(IndexBuildTest, AStoredRegionCutShortOrForeignIsPartlyLoaded) {
    writeFixtureList("fidouser60.lst");
    index();
    std::string bytes = settingsBytes().substr(0, settings::kSettingsSize);
    bytes += std::string(
        "M\0\x20\0\0\0"
        "m\0\x30\0\0\0"
        "\xC8\0\x40\0\0\0"
        "S\0\x50",
        21);
    dir.write("VARO.SYS", bytes);
    userlist::IndexTable expected{};
    expected['M' - 'A'] = 0x20;
    // The list's stamp still matches, so the region is loaded as it stands. Of its 21 bytes, M is
    // taken, m and 0xC8 are no upper-case letters, and S has three of its six bytes.
    EXPECT_EQ(nextRun()->run.users.index, expected);
}

TEST_F(IndexBuildTest, BadListsAreIndexedWithoutHarm) {
    const std::string cases[] = {
        "",
        std::string("\0\x01\xFE\xFF\r\n\x1A", 7) + "Zed, Binary\n",
        std::string(500, 'L'),
        std::string(300, 'A') + "\n" + "Baker, Betty",
    };
    time_t when = localSeconds(2024, 2, 1, 8, 0, 0);
    for (const std::string& list : cases) {
        dir.write("nodelist/FIDOUSER.LST", list);
        // Moves the time on by a minute for each list, which adds 32 to the stamp, so none is
        // mistaken for the one before and skipped.
        touchList(when += 60);
        index();
        EXPECT_FALSE(run.users.disabled);
        EXPECT_EQ(indexRegion().size() % userlist::kRecordBytes, 0u);
    }
}

TEST_F(IndexBuildTest, ARebuildOnTheScreensIsLoggedAndAnUnchangedListIsNot) {
    writeFixtureList("fidouser60.lst");
    // Set before the build, which writes its line to run.log. The second build finds the stamp
    // unchanged and must leave the log as it was.
    run.log = platform::Log(dir.file("VARO.LOG"));
    indexOnScreen();
    const std::string log = dir.read("VARO.LOG");
    EXPECT_EQ(log.substr(0, 2), "+ ");
    EXPECT_NE(log.find("] user-list index rebuilt: " + listDir + "/FIDOUSER.LST\n"),
              std::string::npos)
        << log;
    indexOnScreen();
    EXPECT_EQ(dir.read("VARO.LOG"), log);
}

}  // namespace
}  // namespace userlist_test
