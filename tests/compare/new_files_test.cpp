/*
 * Runs the comparison of two file lists from the sorted old list to the finished report
 * "differ.txt", its renaming and the whole menu item. The old list is sorted first, and the result
 * carries the open new list into the report, which looks up each new entry by base name in the
 * group of its leading character. Keys are scripted before a call that waits for them, in the
 * order in which the prompts appear. The report goes to the current directory, so the fixture
 * moves into a temporary one and the lists stay in another.
 */
#include "compare/new_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "as_nobody.h"
#include "compare/filelist_sort.h"
#include "core_fixture.h"
#include "failure_log.h"
#include "filelist/chosen_list.h"
#include "platform/directory.h"
#include "platform/faults.h"
#include "platform/files.h"
#include "platform/rundir.h"
#include "settings/config.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace {

// A file entry: the name padded to 12 and a blank, then the rest.
std::string entry(const std::string& name, const std::string& rest = "1 a file") {
    // A name longer than 13 characters would wrap the unsigned subtraction. With the default rest
    // and a short name the line is 13 + 8 + 2 = 23 bytes, a size that the truncation test relies
    // on.
    return name + std::string(13 - name.size(), ' ') + rest + "\r\n";
}

// Lists live in one directory, the report in the current directory.
class NewFilesTest : public varo_test::CoreTest {
protected:
    // The base fixture is set up first and torn down last. A failed ASSERT here keeps the test
    // body from running, so no report is written into the directory the tests were started from.
    void SetUp() override {
        CoreTest::SetUp();
        previous_ = platform::currentDirectory();
        ASSERT_TRUE(platform::changeDirectory(work.path()));
    }
    // The fixture's members are destroyed after TearDown, so the process has left the work
    // directory by the time its TempDir goes.
    void TearDown() override {
        platform::changeDirectory(previous_);
        CoreTest::TearDown();
    }

    // Overwrites both lists each time, so a test may sort several pairs in a row. The result is
    // empty if either list fails.
    std::optional<compare::SortedOldList> sort(const std::string& newText,
                                               const std::string& oldText) {
        lists.write("new.lst", newText);
        lists.write("old.lst", oldText);
        return compare::sortOldFilelist(lists.file("new.lst"), lists.file("old.lst"),
                                        failures.sink());
    }
    // A key waiting while the report runs is typed ahead and discarded at
    // its end; the next one ends the report.
    void pushEndKeys() { keys.pushKeys({'x', 'x'}); }
    // Sorts and reports, with the keys that end the report.
    std::optional<int64_t> runReport(const std::string& newText, const std::string& oldText) {
        // ASSERT cannot be used in a function that returns a value, so the check is an EXPECT
        // followed by an explicit return.
        std::optional<compare::SortedOldList> sorted = sort(newText, oldText);
        EXPECT_TRUE(sorted.has_value());
        if (!sorted) return std::nullopt;
        pushEndKeys();
        const std::optional<int64_t> found = compare::reportNewFiles(*sorted, failures.sink());
        // The report uses up the sorted file: it is gone afterwards, whether or not new files were
        // found, and a second report needs a new sort.
        EXPECT_FALSE(platform::fileExists(sorted->sortedPath));
        return found;
    }
    std::string report() const { return work.read("differ.txt"); }
    bool reportExists() const { return platform::fileExists(work.file("differ.txt")); }

    varo_test::TempDir lists;
    varo_test::TempDir work;
    varo_test::FailureLog failures;

private:
    std::string previous_;
};

// The heading and the continuation line are no entries and do not count as new. Both end keys are
// used up even though nothing is found, so the report waits for its key in this case too.
TEST_F(NewFilesTest, TheSameListTwiceHasNoNewFiles) {
    const std::string list = "Heading\r\n" + entry("FOO.ZIP") + "   more\r\n" + entry("BAR.ARJ");
    EXPECT_EQ(runReport(list, list), 0);
    EXPECT_FALSE(reportExists());
    EXPECT_EQ(keys.pendingKeys(), 0u);
    EXPECT_EQ(ui::activeWindow(), ui::kNoWindow);
}

struct NameCase {
    const char* newName;
    const char* oldName;
    bool isNew;
};

// The extension is ignored, while case is not. The name is cut at the first blank or dot, so "FOO
// BAR.ZIP" is looked up as FOO and matches FOO.LZH.
TEST_F(NewFilesTest, TheBaseNameDecides) {
    const NameCase cases[] = {
        {"FOO.ZIP", "FOO.ARJ", false},  // repacked
        {"Foo.zip", "FOO.ZIP", true},   // case counts
        {"foo.zip", "foo.arj", false},  // lower case has its own group
        {"zeta.zip", "Zeta.zip", true},
        {"FOO BAR.ZIP", "FOO.LZH", false},  // the name ends at the blank
        {"FOOBAR.ZIP", "FOO.ZIP", true},
        {"QUICK.ZIP", "A.ZIP", true},  // no group for Q
        {"1.ZIP", "1.LZH", false},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.newName);
        // AAA.ZIP and ZZZ.ZIP put other groups into the old list, so the name has to be found in
        // its own group and not in a list of one.
        const std::string oldList = entry("AAA.ZIP") + entry(c.oldName) + entry("ZZZ.ZIP");
        EXPECT_EQ(runReport(entry(c.newName, "20 new"), oldList), c.isNew ? 1 : 0);
        // The cases share one work directory, so a case without new files also proves that the
        // report of the case before it was removed.
        EXPECT_EQ(reportExists(), c.isNew);
        if (c.isNew) {
            EXPECT_EQ(report(), entry(c.newName, "20 new"));
        }
    }
}

// The group is searched from its start for every entry: ANT is looked up before ALPHA, which
// stands ahead of it in the old list. A search that went on from the last match would miss ALPHA.
// AXE has a group but no match in it, and NEW.ZIP is counted twice because repeated names are not
// merged.
TEST_F(NewFilesTest, EveryEntryIsSearchedInItsWholeGroup) {
    const std::string oldList = entry("ALPHA.ZIP") + entry("BETA.ZIP") + entry("ANT.ZIP") +
                                entry("BEE.ZIP") + entry("7UP.ZIP") + entry("alpha.zip");
    // The old names in reverse order, a new name twice, headings between.
    const std::string newList = entry("alpha.zip") + entry("7UP.ZIP") + entry("NEW.ZIP", "1 one") +
                                "   continued\r\n" + entry("BEE.ZIP") + entry("ANT.ZIP") +
                                entry("NEW.ZIP", "2 two") + "\r\n" + entry("BETA.ZIP") +
                                entry("ALPHA.ZIP") + entry("AXE.ZIP");
    EXPECT_EQ(runReport(newList, oldList), 3);
    EXPECT_EQ(report(), entry("NEW.ZIP", "1 one") + entry("NEW.ZIP", "2 two") + entry("AXE.ZIP"));
}

// The 3000 old names form a single group of 31,890 bytes in the sorted file, and the new list asks
// for them backwards. Only A-1 to A-5 have no match, and they are reported in the order of the new
// list.
TEST_F(NewFilesTest, ALargeGroupFindsEveryOldName) {
    std::string oldList;
    std::string newList;
    for (int i = 0; i < 3000; ++i) oldList += entry("A" + std::to_string(i) + ".ZIP");
    for (int i = 2999; i >= -5; --i) newList += entry("A" + std::to_string(i) + ".ARJ");
    EXPECT_EQ(runReport(newList, oldList), 5);
    EXPECT_EQ(report(), entry("A-1.ARJ") + entry("A-2.ARJ") + entry("A-3.ARJ") + entry("A-4.ARJ") +
                            entry("A-5.ARJ"));
}

// An old list without entries makes every entry new. An empty new list gives 0, not a failure, and
// removes the report of the first run.
TEST_F(NewFilesTest, EmptyListsOnEitherSide) {
    const std::string entries = "Files\r\n" + entry("ONE.ZIP") + entry("TWO.ZIP");
    EXPECT_EQ(runReport(entries, "Nothing here\r\n   at all\r\n"), 2);
    EXPECT_EQ(report(), entry("ONE.ZIP") + entry("TWO.ZIP"));
    EXPECT_EQ(runReport("", entries), 0);
    EXPECT_FALSE(reportExists());
}

// A last line without a line end still counts as a line, and the report gives it a CR LF. The
// count of 1 shows that reaching the end of the file does not report it again.
TEST_F(NewFilesTest, TheLastLineIsReportedOnceWithOrWithoutItsLineEnd) {
    EXPECT_EQ(runReport(entry("OLD.ZIP") + entry("LAST.ZIP", "1 the end"), entry("OLD.ZIP")), 1);
    EXPECT_EQ(report(), entry("LAST.ZIP", "1 the end"));
    EXPECT_EQ(runReport(entry("OLD.ZIP") + "LAST.ZIP     1 no end", entry("OLD.ZIP")), 1);
    EXPECT_EQ(report(), entry("LAST.ZIP", "1 no end"));
}

TEST_F(NewFilesTest, TheRestOfALongLineIsNoNewFile) {
    // 119 bytes make one read; the rest looks like an entry of its own.
    const std::string longLine = entry("OLD.ZIP", std::string(106, 'w') + "ys, etc. ASM source.");
    // Guards the test's own arithmetic: 13 + 106 = 119 characters fill the first read, and the
    // remainder starts with a letter, has a dot and ends its 13 columns with a blank. Only its
    // place inside a line keeps it from being an entry.
    EXPECT_EQ(longLine.substr(119, 13), "ys, etc. ASM ");
    EXPECT_EQ(runReport(longLine + entry("NEW.ZIP"), entry("OLD.ZIP")), 1);
    EXPECT_EQ(report(), entry("NEW.ZIP"));
}

TEST_F(NewFilesTest, TheWindowShowsSeventyFiveCharactersAndTheReportTheWholeLine) {
    const std::string rest = "12345 01-02-93 " + std::string(60, 'd') + " and the end";
    keys.recordScreens(true);
    // The three blanks added here are missing from the expected report: trailing blanks are
    // dropped before the line is written.
    EXPECT_EQ(runReport(entry("LONG.ZIP", rest + "   "), ""), 1);
    EXPECT_EQ(report(), entry("LONG.ZIP", rest));
    // The cut falls inside the run of 'd': 13 columns of name, 15 of size and date, then 47 of the
    // 60 letters. The report keeps all 100 characters.
    const std::string shown = (entry("LONG.ZIP", rest)).substr(0, 75);
    ASSERT_FALSE(keys.screensSeen().empty());
    // The screen while the report waits for its key.
    EXPECT_TRUE(keys.sawText("Scanning COMPLETE - PRESS ANY KEY!"));
    EXPECT_TRUE(keys.sawText("│" + shown + "  │"));
}

TEST_F(NewFilesTest, TheCompletedReportWindowWaitsForAKey) {
    std::string newList;
    for (int i = 0; i < 25; ++i) newList += entry("F" + std::to_string(i) + ".ZIP");
    std::optional<compare::SortedOldList> sorted = sort(newList, "");
    ASSERT_TRUE(sorted.has_value());
    keys.pushKey('x');  // typed ahead: the wait for a key then runs out
    // The exception leaves the report while its window is still open, which lets the checks below
    // look at the finished screen.
    EXPECT_THROW(compare::reportNewFiles(*sorted, failures.sink()), ui::KeysExhausted);
    EXPECT_EQ(textAt(0, 44, 34), "Scanning COMPLETE - PRESS ANY KEY!");
    EXPECT_EQ(attrAt(0, 44), ui::kAttrTitle);
    EXPECT_EQ(textAt(0, 1, 43), std::string(43, '\xCD'));  // the old title is gone
    EXPECT_EQ(attrAt(0, 30), ui::kAttrFrame);
    // 25 lines scrolled through 20 rows, the bottom row left free.
    EXPECT_EQ(textAt(1, 1, 14), "F6.ZIP       1");
    EXPECT_EQ(textAt(19, 1, 14), "F24.ZIP      1");
    EXPECT_EQ(textAt(20, 1, 14), std::string(14, ' '));
    EXPECT_EQ(attrAt(1, 1), ui::kAttrReportText);
}

// The keyboard is looked at before a line is handled, so an Esc that is already waiting gives 0
// and no report, although NEW.ZIP is new. The report still waits for a key of its own after that.
TEST_F(NewFilesTest, EscStopsBeforeTheNextLineAndIsNotTheKeyThatEnds) {
    keys.pushKeys({ui::key::kEsc, 'x'});
    std::optional<compare::SortedOldList> sorted = sort(entry("NEW.ZIP"), "");
    ASSERT_TRUE(sorted.has_value());
    EXPECT_EQ(compare::reportNewFiles(*sorted, failures.sink()), 0);
    EXPECT_FALSE(reportExists());
    EXPECT_EQ(keys.pendingKeys(), 0u);  // 'x' ended the report
}

// New entries among old ones in every position of the looks at the keyboard
// (one before every 64 lines), and an Esc seen by the third look: the report
// holds the new files of the 128 lines before it, in the list's order.
TEST_F(NewFilesTest, NewFilesAreReportedInOrderUpToTheLookThatSawEsc) {
    class EscAtThirdLook : public ui::HeadlessBackend {
    public:
        // A timeout of 0 is a look that must not block, any other timeout is the wait at the end
        // of the report. Only looks are counted, and those after the third find no key again.
        ui::Key readKey(int timeoutMs) override {
            if (timeoutMs != 0) return 'x';
            return ++looks == 3 ? ui::key::kEsc : ui::key::kNone;
        }
        int looks = 0;
    } backend;
    std::string oldList;
    std::string newList;
    std::string expected;
    for (int i = 0; i < 300; ++i) {
        const std::string line = entry("N" + std::to_string(i) + ".ZIP");
        newList += line;
        if (i % 5 != 0) {
            oldList += line;
        } else if (i < 128) {
            expected += line;
        }
    }
    std::optional<compare::SortedOldList> sorted = sort(newList, oldList);
    ASSERT_TRUE(sorted.has_value());
    // Switched after the sort, so that only the looks of the report are counted.
    ui::initScreen(backend);
    EXPECT_EQ(compare::reportNewFiles(*sorted, failures.sink()), 26);
    // The backend is local to this test, so the screen must be given the fixture's keys again
    // before it goes out of scope.
    ui::initScreen(keys);
    EXPECT_EQ(report(), expected);
}

// A report left from an earlier comparison would pass for the result of this one, so finding
// nothing removes it.
TEST_F(NewFilesTest, ASecondComparisonFindingNothingLeavesNoReport) {
    EXPECT_EQ(runReport(entry("NEW.ZIP"), entry("OLD.ZIP")), 1);
    EXPECT_TRUE(reportExists());
    EXPECT_EQ(runReport(entry("OLD.ZIP"), entry("OLD.ZIP")), 0);
    EXPECT_FALSE(reportExists());
}

// A directory in the report's place makes the creation fail and must itself survive the cleanup.
// No end keys are pushed: a failed report returns without waiting, since a wait would throw
// KeysExhausted.
TEST_F(NewFilesTest, AReportThatCannotBeMadeIsToldAndCleanedUp) {
    ASSERT_TRUE(platform::makeDirectory(work.file("differ.txt")));
    std::optional<compare::SortedOldList> sorted = sort(entry("NEW.ZIP"), "");
    ASSERT_TRUE(sorted.has_value());
    EXPECT_FALSE(compare::reportNewFiles(*sorted, failures.sink()).has_value());
    EXPECT_EQ(failures.told,
              (std::vector<varo_test::FailureLog::Failure>{{"Could not open:", "differ.txt"}}));
    EXPECT_TRUE(platform::isDirectory(work.file("differ.txt")));
    EXPECT_FALSE(platform::fileExists(sorted->sortedPath));
    EXPECT_EQ(ui::activeWindow(), ui::kNoWindow);
}

TEST_F(NewFilesTest, AReportTheDiskRefusesIsToldAndLeavesNoHalfReport) {
    for (const platform::FileOp op : {platform::FileOp::Create, platform::FileOp::Write}) {
        for (const int error : {ENOSPC, EIO}) {
            std::optional<compare::SortedOldList> sorted =
                sort(entry("NEW.ZIP") + entry("OTHER.ZIP"), "");
            ASSERT_TRUE(sorted.has_value());
            // Planned after the sort, which writes files itself and would otherwise meet the fault
            // first.
            platform::planFault({.op = op, .error = error});
            failures.told.clear();
            EXPECT_FALSE(compare::reportNewFiles(*sorted, failures.sink()).has_value());
            // The two stages are told apart: a file that cannot be created is "not opened", one
            // that fails later is "not written". The error number makes no difference to the text.
            const char* told =
                op == platform::FileOp::Create ? "Could not open:" : "Could not write:";
            EXPECT_EQ(failures.told,
                      (std::vector<varo_test::FailureLog::Failure>{{told, "differ.txt"}}));
            EXPECT_FALSE(reportExists()) << "no report that lacks lines";
            EXPECT_FALSE(platform::fileExists(sorted->sortedPath));
            EXPECT_EQ(ui::activeWindow(), ui::kNoWindow);
            platform::resetFaults();
        }
    }
}

// Writing through the link would overwrite the file it points to. The link itself is replaced by a
// new file, and the text in the other directory stays.
TEST_F(NewFilesTest, AReportNamedByALinkReplacesTheLink) {
    lists.write("precious", "keep me");
    ASSERT_EQ(symlink(lists.file("precious").c_str(), work.file("differ.txt").c_str()), 0);
    EXPECT_EQ(runReport(entry("NEW.ZIP"), ""), 1);
    EXPECT_EQ(lists.read("precious"), "keep me");
    EXPECT_EQ(report(), entry("NEW.ZIP"));
}

TEST_F(NewFilesTest, BytesOfTheListAreShownAsTheyAre) {
    // An ESC among the bytes is no inline code; a list with CR only is one
    // long line, read in pieces.
    const std::string odd = std::string(
        "E\x1B"
        "A.ZIP      \0 x\r\n",
        18);
    keys.recordScreens(true);
    // CRB.ZIP is not counted, since a lone CR starts no new line. The report keeps the CR in the
    // middle, and the one at the end becomes part of a CR LF.
    EXPECT_EQ(runReport(odd + "CRA.ZIP      1\rCRB.ZIP      2\r", ""), 2);
    EXPECT_EQ(report(), std::string("E\x1B"
                                    "A.ZIP      \0 x\r\n",
                                    18) +
                            "CRA.ZIP      1\rCRB.ZIP      2\r\n");
    // Byte 1B has the glyph of a left arrow in CP437, so the arrow proves that the byte was drawn
    // and not interpreted.
    EXPECT_TRUE(keys.sawText("E←A.ZIP"));
}

TEST_F(NewFilesTest, ANewListCutShortWhileReadEndsTheReport) {
    std::optional<compare::SortedOldList> sorted =
        sort(entry("ONE.ZIP") + entry("TWO.ZIP") + entry("THREE.ZIP"), "");
    ASSERT_TRUE(sorted.has_value());
    // 23 bytes are exactly the first entry. The sort has already opened the list, so the report
    // reads on through that handle even after the name is removed, and meets the end of the file
    // early.
    ASSERT_EQ(truncate(lists.file("new.lst").c_str(), 23), 0);
    platform::removeFile(lists.file("new.lst"));
    pushEndKeys();
    EXPECT_EQ(compare::reportNewFiles(*sorted, failures.sink()), 1);
    EXPECT_EQ(report(), entry("ONE.ZIP"));
}

class RenameReportTest : public NewFilesTest {
protected:
    // Types the name and confirms it. The key count catches a prompt that asks for more or less
    // than that, and no window may stay open.
    void rename(const std::string& typed) {
        keys.type(typed);
        keys.pushKey(ui::key::kEnter);
        compare::renameReport();
        EXPECT_EQ(keys.pendingKeys(), 0u);
        EXPECT_EQ(ui::activeWindow(), ui::kNoWindow);
    }
};

// The leading blank is dropped and the letters are raised before the rename. An existing file of
// the resulting name is replaced without a question, as no further key is scripted.
TEST_F(RenameReportTest, TheReportTakesTheNewNameInUpperCase) {
    work.write("differ.txt", "NEW.ZIP\r\n");
    work.write("NEWFILES.TXT", "an older report");
    keys.recordScreens(true);
    rename(" newfiles.txt");
    EXPECT_TRUE(keys.sawText("Rename DIFFER.TXT to:"));
    EXPECT_EQ(work.read("NEWFILES.TXT"), "NEW.ZIP\r\n");
    EXPECT_FALSE(reportExists());
}

TEST_F(RenameReportTest, NoNameRenamesNothing) {
    work.write("NEWFILES.TXT", "an older report");
    work.write("differ.txt", "NEW.ZIP\r\n");
    rename("   ");
    EXPECT_EQ(report(), "NEW.ZIP\r\n");
    // Keys are scripted by hand here because the helper always confirms with Enter. Esc must
    // discard a name that was fully typed.
    keys.type("newfiles.txt");
    keys.pushKey(ui::key::kEsc);
    compare::renameReport();
    EXPECT_EQ(report(), "NEW.ZIP\r\n");
    EXPECT_EQ(work.read("NEWFILES.TXT"), "an older report");
}

TEST_F(RenameReportTest, ADirectoryOfThatNameIsRefused) {
    work.write("differ.txt", "NEW.ZIP\r\n");
    ASSERT_TRUE(platform::makeDirectory(work.file("LISTS")));
    work.write("LISTS/inside", "x");
    keys.recordScreens(true);
    keys.type("lists");
    // The first Enter confirms the name, the second dismisses the message about the directory.
    keys.pushKeys({ui::key::kEnter, ui::key::kEnter});
    compare::renameReport();
    EXPECT_TRUE(keys.sawText("is a directory!"));
    EXPECT_EQ(work.read("LISTS/inside"), "x");
    EXPECT_EQ(report(), "NEW.ZIP\r\n");
}

}  // namespace

namespace {

// The whole item, Request > Filelists, from the picking of both lists on.
class CompareFlowTest : public NewFilesTest {
protected:
    // Both lists from the previous directory: the picker lists "..", then
    // the files in byte order.
    void pickBoth(int newIndex, int oldIndex) {
        // The mask carries the directory of the last pick. With it set, the item offers that
        // directory and 'Y' accepts it; with it empty, the drive list comes first.
        run.chosen.pickerMask = lists.file("*.*");
        for (int index : {newIndex, oldIndex}) {
            keys.pushKey('Y');
            // Index 0 is "..", so index 1 needs one Down and means the first file. With new.lst
            // and old.lst, pickBoth(1, 2) takes them in that order.
            for (int i = 0; i < index; ++i) keys.pushKey(ui::key::kDown);
            keys.pushKey(ui::key::kEnter);
        }
    }
    static bool installed(const char* program) {
        // "command -v" is built into the shell and exits with 0 when the program is found. The
        // name goes into the command unquoted, so it has to be a plain word.
        return std::system((std::string("command -v ") + program + " >/dev/null").c_str()) == 0;
    }
};

// The keys are queued in the order of the prompts: both picks, the two that end the report, then
// the new name. None may be left over, and the mask and current directory end as they were.
TEST_F(CompareFlowTest, PlainListsAreComparedAndTheReportRenamed) {
    lists.write("new.lst", entry("OLD.ZIP") + entry("NEW.ZIP"));
    lists.write("old.lst", entry("OLD.ZIP"));
    pickBoth(1, 2);
    pushEndKeys();
    keys.type("newfiles.txt");
    keys.pushKey(ui::key::kEnter);
    compare::compareFilelists(config(), run.chosen);
    EXPECT_EQ(keys.pendingKeys(), 0u);
    EXPECT_EQ(work.read("NEWFILES.TXT"), entry("NEW.ZIP"));
    EXPECT_FALSE(reportExists());
    EXPECT_EQ(run.chosen.pickerMask, lists.file("*.*"));
    EXPECT_EQ(platform::currentDirectory(), work.path());
    EXPECT_EQ(ui::activeWindow(), ui::kNoWindow);
}

TEST_F(CompareFlowTest, GivingUpAtADriveListOrPickerComparesNothing) {
    lists.write("new.lst", entry("NEW.ZIP"));
    keys.pushKey(ui::key::kEsc);  // the drive list: no previous path yet
    compare::compareFilelists(config(), run.chosen);
    run.chosen.pickerMask = lists.file("*.*");
    // The new list is picked completely and Esc is pressed at the second picker, so one chosen
    // list alone must not start a comparison.
    keys.pushKeys({'Y', ui::key::kDown, ui::key::kEnter, 'Y', ui::key::kEsc});
    compare::compareFilelists(config(), run.chosen);
    EXPECT_EQ(keys.pendingKeys(), 0u);
    EXPECT_FALSE(reportExists());
    EXPECT_EQ(platform::currentDirectory(), work.path());
    EXPECT_EQ(ui::activeWindow(), ui::kNoWindow);
}

// An old list its reader may not write is compared all the same; the rename
// is offered only when there is a report to rename.
TEST_F(CompareFlowTest, AReadOnlyOldListIsCompared) {
    struct Case {
        const char* what;
        std::string newList;
        std::string report;  // empty: no report
    };
    const Case cases[] = {
        {"new files", entry("OLD.ZIP") + entry("NEW.ZIP", "5 the new one"),
         entry("NEW.ZIP", "5 the new one")},
        {"no new files", entry("OLD.ZIP"), ""},
    };
    lists.write("old.lst", entry("OLD.ZIP"));
    // Lets other users reach the lists by path; the old list itself is made readable for all but
    // writable for none.
    ASSERT_EQ(chmod(lists.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(lists.file("old.lst").c_str(), 0444), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lists.write("new.lst", c.newList);
        // As an ordinary user, since root may write anything: the report is
        // written in the work directory, handed over; the lists stay root's.
        varo_test::runWherePermissionsBind({work.path()}, [&] {
            keys.recordScreens(true);
            pickBoth(1, 2);
            pushEndKeys();
            // Queued only when a rename prompt is expected. Without a report this key would stay
            // pending and fail the count below.
            if (!c.report.empty()) keys.pushKey(ui::key::kEsc);  // keep "differ.txt"
            EXPECT_NO_THROW(compare::compareFilelists(config(), run.chosen));
            EXPECT_FALSE(keys.sawText("Could not open:"));
            EXPECT_EQ(keys.sawText("Rename DIFFER.TXT to:"), !c.report.empty());
            EXPECT_EQ(keys.pendingKeys(), 0u);
            // The second case runs in the same work directory, so it also shows that the first
            // case's report is removed when nothing new is found.
            EXPECT_EQ(reportExists(), !c.report.empty());
            if (!c.report.empty()) {
                EXPECT_EQ(report(), c.report);
            }
            platform::removeRunDirectory();
        });
        EXPECT_EQ(lists.read("old.lst"), entry("OLD.ZIP"));
    }
}

TEST_F(CompareFlowTest, PackedListsAreUnpackedAndTheirDirectoriesRemoved) {
    if (!installed("zip") || !installed("unzip") || !installed("arj")) {
        GTEST_SKIP() << "zip, unzip and arj are needed";
    }
    // The plain lists are deleted after packing, so the picker shows only "..", new.zip and
    // old.arj, and the indices 1 and 2 mean the two archives.
    lists.write("NEW.LST", entry("OLD.ZIP") + entry("NEW.ZIP"));
    lists.write("OLD.LST", entry("OLD.ZIP"));
    const std::string pack = "cd '" + lists.path() +
                             "' && zip -qj new.zip NEW.LST && arj a -e old.arj OLD.LST >/dev/null" +
                             " && rm NEW.LST OLD.LST";
    ASSERT_EQ(std::system(pack.c_str()), 0);
    // "-o" and "-y" keep the unpackers from stopping with a question, which no scripted key could
    // answer.
    config().packers[1].command = "unzip -o";
    config().packers[5].command = "arj e -y";
    pickBoth(1, 2);
    pushEndKeys();
    // Enter on an empty name leaves the report as differ.txt.
    keys.pushKey(ui::key::kEnter);
    compare::compareFilelists(config(), run.chosen);
    EXPECT_EQ(keys.pendingKeys(), 0u);
    EXPECT_EQ(report(), entry("NEW.ZIP"));
    EXPECT_EQ(keys.suspends(), 2);  // both unpackers ran
    EXPECT_FALSE(platform::fileExists(filelist::unpackDirectory(filelist::UnpackSlot::New)));
    EXPECT_FALSE(platform::fileExists(filelist::unpackDirectory(filelist::UnpackSlot::Old)));
    EXPECT_EQ(platform::currentDirectory(), work.path());
}

}  // namespace

namespace {

// The accented letters take two bytes each in the list. On the screen C3 89 must become one
// character; drawn byte by byte it would be two CP437 glyphs. The last letter of the text is a
// separate literal because "\x9Fe" would be read as one longer hex escape.
TEST_F(NewFilesTest, TheNewFilesOfAUtf8ListAreShownInCp437AndWrittenAsTheyAre) {
    const std::string cafe =
        "CAF\xC3\x89.ZIP       12034  03-20-95  Gr\xC3\xBC\xC3\x9F"
        "e\r\n";
    keys.recordScreens(true);
    EXPECT_EQ(runReport(entry("OLD.ZIP") + cafe, entry("OLD.ZIP")), 1);
    // The screen as the terminal shows it (UTF-8): the characters, not
    // the CP437 glyphs of their bytes.
    EXPECT_TRUE(
        keys.sawText("CAF\xC3\x89.ZIP       12034  03-20-95  Gr\xC3\xBC\xC3\x9F"
                     "e"));
    // The conversion is for the screen only: the report has the bytes of the list, so it stays
    // UTF-8.
    EXPECT_EQ(report(), cafe);
}

}  // namespace
