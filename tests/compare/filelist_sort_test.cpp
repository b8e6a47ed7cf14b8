/*
 * Checks how a file list becomes names grouped by leading character, first in memory and then
 * through real files. The parser decides which lines count as entries, the sorter drops the rest
 * and groups the names, and a table holds the byte offset at which a group starts in the sorted
 * text. The fixture runs the same steps over lists in a temporary directory. Its cases also check
 * what is left behind: a sorted file and open lists after success, neither a sorted file nor a
 * work file after failure.
 */
#include "compare/filelist_sort.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "as_nobody.h"
#include "core_fixture.h"
#include "failure_log.h"
#include "platform/directory.h"
#include "platform/faults.h"
#include "platform/files.h"
#include "platform/rundir.h"
#include "ui/window.h"

namespace {

using compare::bucketSlot;
using compare::BucketTable;
using compare::entryNameColumn;

// 13-byte name columns and CR LF, as the work file holds them.
std::string records(std::initializer_list<std::string> columns) {
    // A column may have 13 characters at most: a longer one would wrap the unsigned subtraction
    // below and make std::string throw. "B.ZIP" gets 8 blanks and the line end, 15 bytes in all.
    std::string bytes;
    for (const std::string& column : columns)
        bytes += column + std::string(13 - column.size(), ' ') + "\r\n";
    return bytes;
}

struct EntryCase {
    const char* piece;
    const char* column;  // nullptr: not a file entry
};

// The cases turn on the first 13 characters: a letter or digit first, a '.' among them and a blank
// at the end. "FOO.ZIP" with 6 blanks passes; with 5 the CR falls inside the column and the line
// is refused. The column comes back with its padding and its case unchanged.
TEST(EntryParser, TellsFileEntriesFromOtherLines) {
    const EntryCase cases[] = {
        {"FOO.ZIP      12345 01-02-93 A file\r\n", "FOO.ZIP      "},
        {"foo.zip      1 lower case\n", "foo.zip      "},
        {"9LIVES.ZIP   1 digit first\n", "9LIVES.ZIP   "},
        {"ABCDEFGHIJK. 1 the dot in column 12\n", "ABCDEFGHIJK. "},
        {"FOO BAR.ZIP  1 a blank inside\n", "FOO BAR.ZIP  "},
        {"FOO.ZIP      \r\n", "FOO.ZIP      "},
        {"FOO.ZIP     \r\n", nullptr},                  // CR as the 13th character
        {"FOO.ZIP\r\n", nullptr},                       // shorter than 13
        {"ABCDEFGH.ZIPX 123\n", nullptr},               // name runs into column 13
        {" FOO.ZIP     1 indented\n", nullptr},         // continuation or heading
        {"README       This is the list.\n", nullptr},  // no '.' in the first 13
        {"ABCDEFGHIJKL 1.ZIP\n", nullptr},              // '.' only after column 13
        {"-FOO.ZIP     1\n", nullptr},
        {"\x80"
         "FOO.ZIP     1\n",
         nullptr},
        {"", nullptr},
        {"\n", nullptr},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.piece);
        const auto column = entryNameColumn(c.piece);
        if (c.column == nullptr) {
            EXPECT_FALSE(column.has_value());
        } else {
            // Fatal, because the next check dereferences the optional.
            ASSERT_TRUE(column.has_value());
            EXPECT_EQ(*column, c.column);
        }
    }
}

// Grouping looks at the first character only. BETA stays ahead of BAKER because it came first in
// the input, so a group is not alphabetical inside.
TEST(SortNameColumns, GroupsByLeadingCharacterKeepingOldOrder) {
    const compare::SortedNames sorted =
        compare::sortNameColumns(records({"BETA.ZIP", "ALPHA.ZIP", "BAKER.ARJ"}));
    EXPECT_EQ(sorted.lines, "ALPHA.ZIP\r\nBETA.ZIP\r\nBAKER.ARJ\r\n");
    BucketTable expected{};
    // "ALPHA.ZIP" and its CR LF take 11 bytes, so the B group starts at 11. The A group starts at
    // 0, which the zeroed table already holds.
    expected[bucketSlot('B')] = 11;
    EXPECT_EQ(sorted.bucketStart, expected);
    EXPECT_EQ(sorted.groupsShown, 2);
}

TEST(SortNameColumns, DigitsFirstThenCapitalsThenLowerCase) {
    const compare::SortedNames sorted = compare::sortNameColumns(
        records({"zeta.zip", "AARDVARK.ZIP", "Zulu.zip", "9LIVES.ZIP", "zoo.lzh", "A.B"}));
    EXPECT_EQ(sorted.lines,
              "9LIVES.ZIP\r\nAARDVARK.ZIP\r\nA.B\r\nZulu.zip\r\nzeta.zip\r\nzoo.lzh\r\n");
    BucketTable expected{};
    // The offsets add up from the lines above: 12 bytes for 9LIVES.ZIP, then 14 + 5 for the A
    // group gives 31, then 10 for Zulu.zip gives 41.
    expected[bucketSlot('A')] = 12;
    expected[bucketSlot('Z')] = 31;
    expected[bucketSlot('z')] = 41;
    EXPECT_EQ(sorted.bucketStart, expected);
    EXPECT_EQ(sorted.groupsShown, 3);  // lower-case groups have no block
}

TEST(SortNameColumns, DropsRecordsThatAreNoEntriesAndAShortTail) {
    EXPECT_EQ(compare::sortNameColumns("").lines, "");
    EXPECT_EQ(compare::sortNameColumns("").bucketStart, BucketTable{});
    // The last 9 bytes are less than a whole 15-byte record, so D.ZIP is dropped although its name
    // looks valid.
    std::string bytes = records({"README", "B.ZIP", " C.ZIP"}) + "D.ZIP    ";
    const compare::SortedNames sorted = compare::sortNameColumns(bytes);
    EXPECT_EQ(sorted.lines, "B.ZIP\r\n");
    // B.ZIP is the only line and starts at offset 0, so its slot equals that of an empty group. A
    // zero alone therefore does not tell whether a group exists.
    EXPECT_EQ(sorted.bucketStart, BucketTable{});
}

// Slots count from '0', so 'Z' is 42 and 'z' is 74, the last one before kEndSlot. '/' and '{' are
// the direct neighbours of the range and give -1, which must not be used as an index.
TEST(BucketSlot, CoversDigitsAndBothCases) {
    EXPECT_EQ(bucketSlot('0'), 0);
    EXPECT_EQ(bucketSlot('Z'), 'Z' - '0');
    EXPECT_EQ(bucketSlot('z'), compare::kEndSlot - 1);
    EXPECT_EQ(bucketSlot('/'), -1);
    EXPECT_EQ(bucketSlot('{'), -1);
}

class SortOldFilelistTest : public varo_test::CoreTest {
protected:
    // The sink keeps a pointer to the log, so the log has to outlive the call; as a fixture member
    // it does.
    std::optional<compare::SortedOldList> sort(const std::string& newList,
                                               const std::string& oldList) {
        return compare::sortOldFilelist(newList, oldList, failures.sink());
    }
    std::string workPath() const {
        return platform::joinPath(platform::runDirectory(), "varo.$$$");
    }
    // Reads through a handle of its own, so the position of lists.sorted, which a test checks with
    // tell(), is not moved. Text beyond 1000 bytes would be cut off, enough for the short lists
    // here.
    std::string sortedText(compare::SortedOldList& lists) {
        std::string text;
        platform::BinaryFile file;
        EXPECT_TRUE(file.open(lists.sortedPath, platform::OpenMode::Read));
        text.resize(1000);
        text.resize(file.read(text.data(), text.size()));
        return text;
    }
    varo_test::TempDir dir;
    varo_test::FailureLog failures;
};

TEST_F(SortOldFilelistTest, WritesTheSortedListAndHandsBothFilesOver) {
    dir.write("new.lst", "NEW.ZIP      1\r\n");
    dir.write("old.lst",
              "  Files of the Stupid BBS\r\n"
              "\r\n"
              "BETA.ZIP     12000 01-01-93 Beta\r\n"
              "                          continued description\r\n"
              "ALPHA.ZIP      500 02-02-93 Alpha\r\n"
              "README       The rules\r\n"
              "BAKER.ARJ    1 Baker\r\n"
              "7UP.ZIP      1 digits\n");
    std::optional<compare::SortedOldList> lists = sort(dir.file("new.lst"), dir.file("old.lst"));
    ASSERT_TRUE(lists.has_value());
    EXPECT_EQ(sortedText(*lists), "7UP.ZIP\r\nALPHA.ZIP\r\nBETA.ZIP\r\nBAKER.ARJ\r\n");
    BucketTable expected{};
    // 7UP.ZIP takes 9 bytes, so A starts at 9; ALPHA.ZIP adds 11, so B starts at 20.
    expected[bucketSlot('A')] = 9;
    expected[bucketSlot('B')] = 20;
    EXPECT_EQ(lists->bucketStart, expected);
    EXPECT_EQ(lists->sortedPath, platform::joinPath(platform::runDirectory(), "sorted.txt"));
    // The handle stands at the end of the written text: 9 + 11 + 10 + 11 = 41 bytes. A reader has
    // to seek before it reads.
    EXPECT_EQ(lists->sorted.tell(), 41);
    std::string first;
    // The new list is handed over at its beginning, ready for its first line to be read.
    EXPECT_TRUE(lists->newList.readPiece(first, 119));
    EXPECT_EQ(first, "NEW.ZIP      1\r\n");
    EXPECT_FALSE(platform::fileExists(workPath()));
    EXPECT_EQ(ui::activeWindow(), ui::kNoWindow);  // the progress window is closed

    compare::discardSortedList(*lists);
    EXPECT_FALSE(platform::fileExists(lists->sortedPath));
}

// Covers an empty file, a single entry with nothing after its 13 characters, and lines that are no
// entries. Finding no names is a success with an empty sorted file, not a failure.
TEST_F(SortOldFilelistTest, TinyListsAndListsWithoutEntriesSort) {
    dir.write("new.lst", "");
    for (const char* old : {"", "A.B          \n", "Heading only\r\nREADME\r\n"}) {
        SCOPED_TRACE(old);
        dir.write("old.lst", old);
        auto lists = sort(dir.file("new.lst"), dir.file("old.lst"));
        ASSERT_TRUE(lists.has_value());
        EXPECT_EQ(sortedText(*lists), std::string(old).starts_with("A.B") ? "A.B\r\n" : "");
        EXPECT_EQ(lists->bucketStart, BucketTable{});
        compare::discardSortedList(*lists);
    }
}

TEST_F(SortOldFilelistTest, TheRestOfALongLineIsNoEntryAndOddBytesPassThrough) {
    dir.write("new.lst", "");
    // The second piece of an over-long line is never an entry, whatever it
    // begins with; a list with CR only is one long line; binary bytes are kept.
    dir.write("old.lst", std::string(119, 'X') + "CONT.ZIP     1 second piece\n" +
                             "CRA.ZIP      1\rCRB.ZIP      2\r" + "\n" +
                             std::string("N\0L.ZIP\x1B     1\n", 15));
    auto lists = sort(dir.file("new.lst"), dir.file("old.lst"));
    ASSERT_TRUE(lists.has_value());
    // CRB.ZIP is missing because a lone CR does not end a line. The explicit length of 10 keeps
    // the NUL inside the name, at which a plain literal would stop.
    EXPECT_EQ(sortedText(*lists), "CRA.ZIP\r\n" + std::string("N\0L.ZIP\x1B\r\n", 10));
    compare::discardSortedList(*lists);
}

TEST_F(SortOldFilelistTest, AListThatCannotBeOpenedIsNamed) {
    dir.write("there.lst", "A.ZIP        1\n");
    const std::string missing = dir.file("missing.lst");
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    const std::pair<std::string, std::string> cases[] = {
        {missing, dir.file("there.lst")},          {dir.file("there.lst"), missing},
        {dir.file("there.lst"), dir.path()},        // a directory is no list
        {dir.file("fifo"), dir.file("there.lst")},  // nor a FIFO: it would block
        {dir.file("there.lst"), dir.file("fifo")},
    };
    for (const auto& [newList, oldList] : cases) {
        // The log only grows, so without this the messages of earlier cases would count here too.
        failures.told.clear();
        EXPECT_FALSE(sort(newList, oldList).has_value());
        // One message is told, with the path of the list at fault: if the new list is the good
        // one, the old list is named, otherwise the new one.
        EXPECT_EQ(failures.told,
                  (std::vector<varo_test::FailureLog::Failure>{
                      {"Could not open:", newList == dir.file("there.lst") ? oldList : newList}}));
        EXPECT_FALSE(
            platform::fileExists(platform::joinPath(platform::runDirectory(), "sorted.txt")));
        EXPECT_FALSE(platform::fileExists(workPath()));
    }
}

// The old list is only read: one its reader may not write is sorted all the same.
TEST_F(SortOldFilelistTest, AWriteProtectedOldListIsSorted) {
    dir.write("new.lst", "A.ZIP        1\n");
    dir.write("old.lst", "B.ZIP        1\nA.ZIP        1\n");
    // The directory must be searchable by other users, or the ordinary user below could not reach
    // the lists at all.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(dir.file("old.lst").c_str(), 0444), 0);
    // As an ordinary user, since root may write anything; the child's own
    // run directory goes with it.
    varo_test::runWherePermissionsBind({}, [&] {
        std::optional<compare::SortedOldList> lists =
            sort(dir.file("new.lst"), dir.file("old.lst"));
        ASSERT_TRUE(lists.has_value());
        EXPECT_TRUE(failures.told.empty());
        EXPECT_EQ(sortedText(*lists), "A.ZIP\r\nB.ZIP\r\n");
        compare::discardSortedList(*lists);
        platform::removeRunDirectory();
    });
    EXPECT_EQ(dir.read("old.lst"), "B.ZIP        1\nA.ZIP        1\n");
}

// The 20 entries make 300 bytes of work records. The refused write is told with the work file's
// path under the same "Could not open:" line as a failed open.
TEST_F(SortOldFilelistTest, AWorkFileThatCannotBeWrittenWholeFailsTheSort) {
    std::string old;
    for (int i = 0; i < 20; ++i) old += "F" + std::to_string(i) + ".ZIP       1\n";
    dir.write("new.lst", "");
    dir.write("old.lst", old);
    // A full disk at the work file's first record.
    platform::planFault({.op = platform::FileOp::Write, .error = ENOSPC});
    EXPECT_FALSE(sort(dir.file("new.lst"), dir.file("old.lst")).has_value());
    // Cleared before the checks, so that no planned fault reaches the file operations that follow.
    platform::resetFaults();
    EXPECT_EQ(failures.told,
              (std::vector<varo_test::FailureLog::Failure>{{"Could not open:", workPath()}}));
    EXPECT_FALSE(platform::fileExists(workPath()));
    EXPECT_FALSE(platform::fileExists(platform::joinPath(platform::runDirectory(), "sorted.txt")));
}

}  // namespace
