// The user-list path naming a nodelist: the forms it may take, the index
// read into the run, the nodediffs applied at start-up, and the lookups of
// the target entry giving from the nodelist what FIDOUSER.LST gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nodelist/nodelist_lists.h"
#include "nodelist/userlist_358.h"
#include "request/generate_dialog.h"
#include "request/request_buffer.h"
#include "request/target_entry.h"
#include "ui/keys.h"
#include "userlist/index_screen.h"
#include "userlist/list_update.h"
#include "userlist/userlist_index.h"
#include "userlist_fixture.h"

namespace userlist_test {
namespace {

using nodelist_test::kDiff006;
using nodelist_test::kDiff365;
using nodelist_test::kList006;
using nodelist_test::kList358;
using nodelist_test::kList365;

// Puts nodelists and nodediffs into the list directory and asks the run which one it took. lay
// writes below "nodelist/" and listPath reads through listDir, so both must mean the same
// directory.
class NodelistListTest : public UserlistTest {
protected:
    void lay(const std::string& name, const std::string& bytes) const {
        dir.write("nodelist/" + name, bytes);
    }
    std::string listPath(const std::string& name) const { return listDir + "/" + name; }
    // The path of the nodelist the run holds; empty when it holds none.
    std::string heldList() const {
        // The nodelist is optional in the run, so a test can compare the path without first
        // checking that there is one.
        return run.users.nodelist ? run.users.nodelist->outcome.path : std::string();
    }
    bool fileThere(const std::string& name) const {
        return platform::fileExists(listPath(name));
    }
};

TEST_F(NodelistListTest, ThePathMayNameTheNodelistInEveryForm) {
    lay("NODELIST.358", kList358);
    lay("NODELIST.365", kList365);
    // A file with a fitting name but no day number and no list inside; neither the directory nor
    // the pattern may lead to it.
    lay("nodelist.txt", "no list at all\r\n");
    struct Case {
        std::string configured;
        std::string held;
    };
    const Case cases[] = {
        {listDir, "NODELIST.365"},                 // a directory: the newest
        {listDir + "/NODELIST.*", "NODELIST.365"},  // the day left open
        {listDir + "/NODELIST.358", "NODELIST.358"},  // the file itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configured);
        config().userlistPath = c.configured;
        const userlist::IndexBuild build = index();
        EXPECT_TRUE(build.failures.empty());
        EXPECT_FALSE(run.users.disabled);
        EXPECT_EQ(heldList(), listPath(c.held));
        // Nodelist and user list exclude each other: while a nodelist is held, the FIDOUSER.LST
        // file is not open.
        EXPECT_FALSE(run.users.file.isOpen());
    }
    EXPECT_EQ(storedStamp(), 0) << "the settings are not touched for a nodelist";
    EXPECT_EQ(indexRegion(), "");
}

TEST_F(NodelistListTest, AFidouserBesideOrNamedItselfStaysTheUserList) {
    lay("NODELIST.358", kList358);
    writeList(line60("Smith, John Paul", "2:240/5.0"));
    // Naming the directory finds both lists, and FIDOUSER.LST is preferred over the nodelist
    // beside it.
    for (const std::string& configured : {listDir, listPath("FIDOUSER.LST")}) {
        SCOPED_TRACE(configured);
        config().userlistPath = configured;
        index();
        EXPECT_FALSE(run.users.disabled);
        EXPECT_FALSE(run.users.nodelist.has_value());
        EXPECT_TRUE(run.users.file.isOpen());
    }
}

TEST_F(NodelistListTest, TheNoticeShowsWhileTheNodelistIsReadAndItIsReadOnlyWhenChanged) {
    lay("NODELIST.358", kList358);
    indexOnScreen();
    EXPECT_TRUE(screen.drew("Please wait, generating Index to Nodelist"));
    EXPECT_FALSE(noticeShown()) << "not the user list's notice";
    EXPECT_TRUE(screen.screensSeen().empty()) << "no box";
    EXPECT_FALSE(index().rebuilt) << "unchanged: the index in memory stays";
    ASSERT_TRUE(run.users.nodelist.has_value());
    // Only the time stamp changes, not the contents, and that alone must cause a new index.
    const utimbuf later{localSeconds(2024, 12, 24, 8, 0, 0), localSeconds(2024, 12, 24, 8, 0, 0)};
    utime(listPath("NODELIST.358").c_str(), &later);
    EXPECT_TRUE(index().rebuilt);
}

TEST_F(NodelistListTest, WithoutAListTheLookupsAreOffAndSayWhy) {
    lay("NODELIST.358", kList358);
    // Loads a good nodelist first, so that the checks below can show that a failure drops it and
    // does not leave the old one in use.
    index();
    ASSERT_TRUE(run.users.nodelist.has_value());
    lay("junk.lst", "no list at all\r\n");
    struct Case {
        std::string configured;
        std::string line1;
    };
    // A directory without any list, a pattern that fits no file, and a file that is not a list.
    // The first two count as a wrong path; the third is named in the message.
    const Case cases[] = {
        {dir.file("empty"), "Wrong path to FIDOUSER.LST specified!"},
        {listPath("NODELIST.9*"), "Wrong path to FIDOUSER.LST specified!"},
        {listPath("junk.lst"), "junk.lst is no user list or nodelist"},
    };
    // Made here because the first case needs a directory that exists but is empty.
    mkdir(dir.file("empty").c_str(), 0755);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configured);
        config().userlistPath = c.configured;
        const userlist::IndexBuild build = index();
        // An ASSERT, since the next lines read element 0.
        ASSERT_EQ(build.failures.size(), 1u);
        EXPECT_EQ(build.failures[0].first, c.line1);
        EXPECT_EQ(build.failures[0].second, "Automatic name lookup disabled!");
        EXPECT_TRUE(run.users.disabled);
        EXPECT_FALSE(run.users.nodelist.has_value()) << "the old nodelist is not used";
    }
}

TEST_F(NodelistListTest, AtStartNewerNodediffsAreAppliedInTurnAndTheNewestIndexed) {
    // The diffs form a chain: 365 applies to the list of day 358, and 006 to the list made from
    // that. Day 006 belongs to the next year, so it is the newer one although its number is
    // smaller.
    lay("NODELIST.358", kList358);
    lay("NODEDIFF.365", kDiff365);
    lay("nodediff.006", kDiff006);
    screen.pushKeys({ui::key::kEnter, ui::key::kEnter});  // the two message boxes
    userlist::startUserlistOnScreen(run.settings, run.users, run.log);
    EXPECT_EQ(dir.read("nodelist/NODELIST.365"), kList365);
    EXPECT_EQ(dir.read("nodelist/NODELIST.006"), kList006);
    EXPECT_EQ(dir.read("nodelist/NODELIST.358"), kList358) << "the old list stays";
    EXPECT_TRUE(screen.sawText("Nodelist updated: NODELIST.365"));
    EXPECT_TRUE(screen.sawText("made from NODEDIFF.365"));
    EXPECT_TRUE(screen.sawText("Nodelist updated: NODELIST.006"));
    EXPECT_TRUE(screen.sawText("made from nodediff.006"));
    // The run ends up with the last list of the chain, not with the one it started from.
    EXPECT_EQ(heldList(), listPath("NODELIST.006"));
    EXPECT_TRUE(run.users.nodelist->index.find({1, 2, 4, 0}).has_value());

    // The next start finds nothing newer and says nothing.
    const std::size_t boxes = screen.screensSeen().size();
    // A new run with the same settings holds nothing in memory, so it has to find the newest list
    // from the files alone.
    app::Run next;
    next.settings = run.settings;
    // No key is pushed for this start; a message box would throw KeysExhausted.
    userlist::startUserlistOnScreen(next.settings, next.users, next.log);
    EXPECT_EQ(next.users.nodelist->outcome.path, listPath("NODELIST.006"));
    EXPECT_EQ(screen.screensSeen().size(), boxes) << "no box waited for a key";
}

TEST_F(NodelistListTest, ARefusedNodediffIsToldAndChangesNothing) {
    lay("NODELIST.358", kList358);
    struct Case {
        std::string diff;
        std::string line1;
    };
    // The old list's first line, then commands that run past its end, or a
    // new list whose CRC is not the one it states.
    const std::string first = nodelist_test::kHeader358 + "\r\n";
    // C999 copies more lines than the old list has. The second diff has valid commands, deleting
    // the old header, adding the new one and copying 17 lines, but the result does not fit the CRC
    // in that header.
    const Case cases[] = {
        {first + "C999\r\n\x1A", "NODEDIFF.365 is damaged"},
        {first + "D1\r\nA1\r\n" + nodelist_test::kHeader365 + "\r\nC17\r\n\x1A",
         "NODEDIFF.365 gives a bad CRC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line1);
        // Replaces the diff of the round before under the same name, so only one diff is ever
        // present.
        lay("NODEDIFF.365", c.diff);
        screen.pushKey(ui::key::kEnter);
        userlist::startUserlistOnScreen(run.settings, run.users, run.log);
        EXPECT_TRUE(screen.sawText(c.line1));
        EXPECT_TRUE(screen.sawText("The nodelist is left as it was"));
        // No list may be left behind by a refused diff, or the next start would take it for the
        // newest.
        EXPECT_FALSE(fileThere("NODELIST.365"));
        EXPECT_EQ(dir.read("nodelist/NODELIST.358"), kList358);
        EXPECT_EQ(heldList(), listPath("NODELIST.358")) << "the old list is used";
    }
}

// One after the other, each finding what the one before left.
TEST_F(NodelistListTest, ANodelistNamedItselfIsBroughtUpToDateUnlessItHasNoDayNumber) {
    lay("NODELIST.358", kList358);
    lay("NODEDIFF.365", kDiff365);
    lay("NODELIST.TXT", kList358);
    struct Case {
        const char* what;
        std::string named;
        std::string held;
        std::size_t applied;
    };
    // The order matters. NODELIST.TXT comes first, while no NODELIST.365 exists; the second case
    // makes that file, and the third has to find it and apply nothing.
    const Case cases[] = {
        {"no day number: as it stands", "NODELIST.TXT", "NODELIST.TXT", 0},
        {"the newer diff applied", "NODELIST.358", "NODELIST.365", 1},
        {"the list made last time taken, not made again", "NODELIST.358", "NODELIST.365", 0},
    };
    // Set on the list made, which a list written anew would not keep.
    const time_t made = localSeconds(2024, 12, 30, 6, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const userlist::ListUpdate update = userlist::updateNodelist(listPath(c.named), {});
        EXPECT_EQ(update.steps.size(), c.applied);
        EXPECT_EQ(update.source.found.path, listPath(c.held));
        EXPECT_EQ(fileThere("NODELIST.365"), c.held == "NODELIST.365");
        // After the first case no list was made, so there is nothing further to compare.
        if (!fileThere("NODELIST.365")) continue;
        EXPECT_EQ(dir.read("nodelist/NODELIST.365"), kList365);
        // The word struct is needed because stat is also the name of the function called below.
        struct stat info {};
        ASSERT_EQ(stat(listPath("NODELIST.365").c_str(), &info), 0);
        if (c.applied == 0) {
            EXPECT_EQ(info.st_mtime, made) << "the same file, not written anew";
        }
        // Gives the list a known time for the next round. If the update wrote it again, the time
        // would change even with the same contents.
        touchList(made, "NODELIST.365");
    }
}

// The same keys in Get From and in the generate dialog, once with
// FIDOUSER.LST and once with the nodelist it is made of: the same cells on
// the screen where the lookup waits, and the same target afterwards.
class SameCompletionTest : public NodelistListTest {
protected:
    // What one way into the lookup leaves behind: the screen at the point of waiting, and the
    // target once the finishing keys are used.
    struct Outcome {
        std::vector<ui::Cell> cells;  // when the keys ran out
        std::string sysop;
        std::string address;
    };

    // Builds FIDOUSER.LST from the same nodelist that useNodelist lays down, so that differences
    // can come only from the lookup. The directory is enough as a path, because FIDOUSER.LST is
    // preferred even with a nodelist beside it.
    void useUserlist() {
        writeList(nodelist_test::userlistOf358(line60, true));
        config().userlistPath = listDir;
        index();
        ASSERT_TRUE(run.users.file.isOpen());
    }
    void useNodelist() {
        lay("NODELIST.358", kList358);
        // Names the file itself: FIDOUSER.LST from useUserlist still lies in the directory and
        // would be taken if only that were named.
        config().userlistPath = listPath("NODELIST.358");
        index();
        ASSERT_TRUE(run.users.nodelist.has_value());
    }
    // Copies all 25 * 80 = 2000 cells, row by row, with their attributes, so a comparison covers
    // colours as well as text.
    static std::vector<ui::Cell> cells() {
        std::vector<ui::Cell> all;
        for (int row = 0; row < 25; ++row) {
            for (int col = 0; col < 80; ++col) all.push_back(ui::cellAt(row, col));
        }
        return all;
    }
    // Joins the rows without a separator; the character at row r, column c is at r * 80 + c.
    static std::string textOf(const std::vector<ui::Cell>& cells) {
        std::string text;
        for (const ui::Cell& cell : cells) text += static_cast<char>(cell.ch);
        return text;
    }
    void push(const std::vector<ui::Key>& keys) {
        for (const ui::Key k : keys) screen.pushKey(k);
    }
    // Types `typed`, runs `entry` until the keys run out, then again with
    // `finish` after the same keys, to its end or the next wait.
    Outcome complete(const std::vector<ui::Key>& typed, const std::vector<ui::Key>& finish,
                     const std::function<void()>& entry) {
        Outcome outcome;
        // Both passes start from an empty buffer, so the second does not see the target left by
        // the first.
        request::emptyRequestBuffer(run.buffer);
        push(typed);
        EXPECT_THROW(entry(), ui::KeysExhausted);
        // Read before the windows are reset, as that removes the pick list or box to be compared.
        outcome.cells = cells();
        ui::resetWindows();
        ui::clearScreen(0x07);
        request::emptyRequestBuffer(run.buffer);
        push(typed);
        push(finish);
        // The finishing keys may lead back to an entry field that waits again. That is an expected
        // end here, so the exception is dropped.
        try {
            entry();
        } catch (const ui::KeysExhausted&) {
        }
        ui::resetWindows();
        outcome.sysop = run.buffer.targetSysop;
        outcome.address = run.buffer.targetAddress;
        return outcome;
    }
    // Each character becomes one key, followed by the special keys in more.
    static std::vector<ui::Key> keysOf(const std::string& text, std::vector<ui::Key> more) {
        std::vector<ui::Key> all(text.begin(), text.end());
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }
    void getFrom() {
        request::RequestRoad r = road();
        request::enterRequestTarget(r);
    }
    void dialog() {
        // Added on each call because complete empties the buffer before both passes, and the
        // dialog is opened here to edit a buffer with an entry in it.
        request::appendRequestEntry(run.buffer, {"FILES", ""}, 0);
        request::RequestRoad r = road();
        request::generateRequestDialog(r, request::DialogEntry::EditBuffer);
    }
};

TEST_F(SameCompletionTest, GetFromAndTheDialogCompleteTheTargetAsFromFidouser) {
    // Short addresses are completed from this one: "17" becomes 2:240/17, "250/7" becomes 2:250/7,
    // and an empty field becomes "2:240/".
    config().ownAddress = "2:240/5";
    using ui::key::kCtrlEnter;
    using ui::key::kDown;
    using ui::key::kEnter;
    using ui::key::kTab;
    struct Case {
        const char* what;
        std::vector<ui::Key> typed;   // up to the lookup's pick list or box
        std::vector<ui::Key> finish;  // then
        std::string sysop;
        std::string address;
        std::string shown;  // on the screen where the lookup waits
    };
    // In the name cases Tab moves on from the address field first, and Ctrl-Enter starts the
    // lookup. The texts beginning with \xB3 include the frame, so they fit only at the left edge
    // of the list. The messages name FIDOUSER.LST even when a nodelist is searched, as the screens
    // have to be equal.
    const Case cases[] = {
        {"a catchword", keysOf("", {kTab, 's', 'm', 'i', 't', 'h', kCtrlEnter}), {kDown, kEnter},
         "Anna Smith", "2:240/1.0", "\xB3Smith, John Paul    "},
        {"an address alone", keysOf("17", {kCtrlEnter}), {kEnter}, "Miller", "2:240/17",
         "\xB3Miller    "},
        {"a short address of a sysop with more lines", keysOf("250/7", {kCtrlEnter}), {kEnter},
         "Smith", "2:250/7", "\xB3Smith, Anna    "},
        // The empty address was completed from the own one.
        {"no such name", keysOf("", {kTab, 'z', 'z', kCtrlEnter}), {kEnter}, "", "2:240/",
         "No such catchword found in list"},
        {"no such address", keysOf("2:240/99", {kCtrlEnter}), {kEnter}, "", "2:240/99",
         "your current FIDOUSER.LST"},
    };
    for (const bool inDialog : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(inDialog ? "the dialog: " : "Get From: ") + c.what);
            const auto run1 = [this, inDialog] { inDialog ? dialog() : getFrom(); };
            // The source is set again for every case, since the round before ended with the
            // nodelist.
            useUserlist();
            const Outcome fromUserlist = complete(c.typed, c.finish, run1);
            useNodelist();
            const Outcome fromNodelist = complete(c.typed, c.finish, run1);
            // Compared inside EXPECT_TRUE so that a failure prints this short text and not the
            // contents of two screens.
            EXPECT_TRUE(fromUserlist.cells == fromNodelist.cells) << "the same screen";
            EXPECT_NE(textOf(fromNodelist.cells).find(c.shown), std::string::npos);
            // Both results are compared with the expected target, not only with each other, so the
            // same mistake in both would still be noticed.
            EXPECT_EQ(fromNodelist.sysop, c.sysop);
            EXPECT_EQ(fromNodelist.address, c.address);
            EXPECT_EQ(fromUserlist.sysop, c.sysop);
            EXPECT_EQ(fromUserlist.address, c.address);
        }
    }
}

}  // namespace
}  // namespace userlist_test
