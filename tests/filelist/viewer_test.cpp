#include "filelist/viewer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "core_request_fixture.h"
#include "fido/file_request.h"
#include "filelist/chosen_list.h"
#include "platform/directory.h"
#include "platform/faults.h"
#include "platform/files.h"
#include "request/request_buffer.h"
#include "ui/keys.h"
#include "ui/window.h"

namespace {

using namespace ui::key;

class ViewerTest : public varo_test::RequestTest {
protected:
    // Lines "LINE0000.ZIP  100  ..." numbered from 0, each with CR LF.
    static std::string numberedList(int lines) {
        std::string text;
        char line[80];
        for (int i = 0; i < lines; ++i) {
            std::snprintf(line, sizeof line, "LINE%04d.ZIP  %d  01-02-95  Entry number %d\r\n", i,
                          100 + i, i);
            text += line;
        }
        return text;
    }

    void choose(const std::string& bytes) {
        dir.write("LIST.TXT", bytes);
        run.chosen.listPath = dir.file("LIST.TXT");
        run.chosen.listName = "LIST.TXT";
    }

    // One viewing of the chosen list, as the list choice starts it.
    void view(filelist::UnpackDirs& unpacked) {
        filelist::Browsing along = browsing();
        filelist::viewFilelist(along, unpacked);
    }
    void view() {
        filelist::UnpackDirs unpacked;
        view(unpacked);
    }
    // Views until the scripted keys run out: the screen is then as the
    // operator sees it while the viewer waits.
    void viewUntilKeysRunOut() {
        EXPECT_TRUE(runsOutOfKeys([this] { view(); }));
    }

    // The number of the line on a text row, -1 for a blank row.
    static int lineOnRow(int row) {
        const std::string text = textAt(row, 1, 8);
        if (text.substr(0, 4) != "LINE") return -1;
        return std::stoi(text.substr(4));
    }
    // The lines on rows 1 to 20 must be first, first + 1, ...
    static void expectPage(int first, int count) {
        for (int r = 0; r < 20; ++r) {
            SCOPED_TRACE("row " + std::to_string(r + 1));
            EXPECT_EQ(lineOnRow(r + 1), r < count ? first + r : -1);
        }
    }
};

TEST_F(ViewerTest, TheFirstPageWithCaptionScrollBarAndKeyBar) {
    choose(numberedList(30));
    viewUntilKeysRunOut();
    expectPage(0, 20);
    EXPECT_EQ(textAt(1, 1, 44), "LINE0000.ZIP  100  01-02-95  Entry number 0 ");
    EXPECT_EQ(attrAt(1, 1), 0x03);
    EXPECT_EQ(textAt(0, 60, 18), "[ View & Request ]");
    EXPECT_EQ(textAt(21, 2, 22), "[ Filelist: LIST.TXT ]");
    EXPECT_EQ(attrAt(21, 2), 0x1E);
    EXPECT_EQ(run.buffer.listTitle, "[ Filelist: LIST.TXT ]");
    // The scroll bar in the right border: arrows, track, the thumb at row 2.
    EXPECT_EQ(ui::cellAt(1, 78), (ui::Cell{0x18, 0x30}));
    EXPECT_EQ(ui::cellAt(2, 78), (ui::Cell{0xB2, 0x0B}));
    EXPECT_EQ(ui::cellAt(3, 78), (ui::Cell{0xB0, 0x03}));
    EXPECT_EQ(ui::cellAt(19, 78), (ui::Cell{0xB0, 0x03}));
    EXPECT_EQ(ui::cellAt(20, 78), (ui::Cell{0x19, 0x30}));
    EXPECT_EQ(textAt(23, 0, 69),
              "F1-Request F2-Search F3-Password F4-Req/Scan F5-Req/FullScan ESC-Exit");
    EXPECT_EQ(attrAt(23, 0), 0x0E);
    EXPECT_EQ(attrAt(23, 2), 0x07);
    EXPECT_EQ(attrAt(23, 61), 0x0E);
    EXPECT_EQ(textAt(23, 69, 11), std::string(11, ' '));
}

struct PagingCase {
    const char* what;
    int lines;                  // viewable lines
    std::vector<ui::Key> keys;  // after a first Home; a box takes the key after it
    int first;                  // the page shown afterwards
    int shown;                  // lines on it
    const char* box;            // a box seen on the way, or nullptr
};

TEST_F(ViewerTest, PagingAndScrolling) {
    constexpr ui::Key kClose = 'k';  // closes a box
    const PagingCase cases[] = {
        {"19 lines: one page", 19, {}, 0, 19, nullptr},
        {"19 lines: any key ends the file", 19, {kPgDn, kClose}, 0, 19, "End of file"},
        {"19 lines: End", 19, {kEnd}, 0, 19, nullptr},
        {"empty file", 0, {'x', kClose, kEnter, kClose}, 0, 0, "End of file"},
        {"next page", 50, {kPgDn}, 20, 20, nullptr},
        {"a short last page is shown full", 50, {kPgDn, kPgDn, kClose}, 30, 20, "End of file"},
        {"End", 50, {kEnd}, 30, 20, nullptr},
        {"Down at the end", 50, {kEnd, kDown, kClose}, 30, 20, "End of file"},
        {"Down", 50, {kDown, kDown}, 2, 20, nullptr},
        {"Up on the first page", 50, {kUp, kClose}, 0, 20, "Top of file"},
        {"Up on a later page", 50, {kPgDn, kUp}, 19, 20, nullptr},
        {"PgUp", 100, {kPgDn, kPgDn, kPgUp}, 20, 20, nullptr},
        {"PgUp on the first page", 100, {kPgUp}, 0, 20, nullptr},
        {"Home", 100, {kPgDn, kPgDn, kHome}, 0, 20, nullptr},
        {"the page after Up starts below the page", 100, {kPgDn, kUp, kPgDn}, 39, 20, nullptr},
        {"Enter is the next page", 100, {kEnter}, 20, 20, nullptr},
    };
    keys.recordScreens(true);
    for (const PagingCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t screensBefore = keys.screensSeen().size();
        choose(numberedList(c.lines));
        // Home is harmless on the first page and keeps the loader's look at
        // the keyboard away from the keys that matter.
        keys.pushKey(kHome);
        for (ui::Key k : c.keys) keys.pushKey(k);
        viewUntilKeysRunOut();
        expectPage(c.first, c.shown);
        bool boxSeen = false;
        for (std::size_t i = screensBefore; i < keys.screensSeen().size(); ++i) {
            boxSeen = boxSeen || keys.screensSeen()[i].find("of file") != std::string::npos;
        }
        EXPECT_EQ(boxSeen, c.box != nullptr);
        if (c.box) {
            EXPECT_TRUE(keys.sawText(c.box));
        }
        ui::resetWindows();
        ui::resetScreen();
        ui::initScreen(keys);
    }
}

TEST_F(ViewerTest, TheThumbFollowsTheLastLineDrawn) {
    choose(numberedList(180));  // thumbStep 10
    keys.pushKeys({kHome, kEnd});
    viewUntilKeysRunOut();
    EXPECT_EQ(ui::cellAt(19, 78), (ui::Cell{0xB2, 0x0B}));  // line 179: 2 + min(17, 17)
    EXPECT_EQ(ui::cellAt(2, 78), (ui::Cell{0xB0, 0x03}));
}

TEST_F(ViewerTest, ASearchFindsTheNextLineAndHighlightsEveryLineWithItsText) {
    std::string list = numberedList(3);
    list += "NEWS.TXT     10  News of the week\r\n";
    list += "TOOLS.zip    20  Tools\r\n";
    list += "Z.ZIP\r\n";
    list += numberedList(30);
    choose(list);
    keys.pushKey(kHome);
    keys.pushKey(kF2);
    keys.type("zip");
    keys.pushKey(kEnter);
    viewUntilKeysRunOut();
    // The search starts after the page's first line: line 1 is found.
    EXPECT_EQ(lineOnRow(1), 1);
    EXPECT_EQ(run.searchText, "ZIP");
    EXPECT_EQ(attrAt(1, 1), 0x30);
    EXPECT_EQ(attrAt(3, 1), 0x03);   // NEWS.TXT holds no zip
    EXPECT_EQ(attrAt(4, 1), 0x30);   // TOOLS.zip, lower case
    EXPECT_EQ(attrAt(1, 77), 0x30);  // a long text is cut at the window's edge
    // "Z.ZIP" and 69 - 3 blanks are highlighted, then the window's own colour.
    EXPECT_EQ(attrAt(5, 1 + 5 + 65), 0x30);
    EXPECT_EQ(attrAt(5, 1 + 5 + 66), 0x07);
}

TEST_F(ViewerTest, AnEmptySearchRemovesTheHighlighting) {
    choose(numberedList(40));
    keys.pushKey(kHome);
    keys.pushKey(kF2);
    keys.type("entry");
    keys.pushKey(kEnter);
    keys.pushKey(kF2);
    keys.pushKeys({kBackspace, kBackspace, kBackspace, kBackspace, kBackspace, kEnter});
    viewUntilKeysRunOut();
    EXPECT_EQ(lineOnRow(1), 1);  // the same page again
    for (int row = 1; row <= 20; ++row) EXPECT_EQ(attrAt(row, 1), 0x03) << row;
}

TEST_F(ViewerTest, AMatchBeyondTheShownBytesStartsThePageHighlighted) {
    std::string list = numberedList(5);
    list += "LONG.ZIP     40  " + std::string(80, '-') + " needle\r\n";
    list += numberedList(30);
    choose(list);
    keys.pushKey(kHome);
    keys.pushKey(kF2);
    keys.type("NEEDLE");
    keys.pushKey(kEnter);
    viewUntilKeysRunOut();
    EXPECT_EQ(textAt(1, 1, 8), "LONG.ZIP");
    EXPECT_EQ(attrAt(1, 1), 0x30);
    EXPECT_EQ(attrAt(2, 1), 0x03);
}

TEST_F(ViewerTest, ATextNotFoundShowsTheErrorAndTheSamePage) {
    choose(numberedList(60));
    keys.recordScreens(true);
    keys.pushKeys({kHome, kPgDn, kF2});
    keys.type("NOWHERE");
    keys.pushKeys({kEnter, kEnter});
    viewUntilKeysRunOut();
    EXPECT_TRUE(keys.sawText("String not found in file!"));
    expectPage(20, 20);
}

TEST_F(ViewerTest, TheNextSearchStartsFromTheTextKeptForTheRun) {
    choose(numberedList(100));
    keys.pushKeys({kHome, kF2});
    keys.type("LINE0042");
    keys.pushKeys({kEnter, kEsc});
    view();
    EXPECT_EQ(run.searchText, "LINE0042");
    keys.pushKeys({kHome, kF2, kEnter});  // the field still holds LINE0042
    viewUntilKeysRunOut();
    EXPECT_EQ(lineOnRow(1), 42);
}

TEST_F(ViewerTest, APasswordActivatesAndAnEmptyOneSwitchesItOff) {
    choose(numberedList(30));
    keys.pushKeys({kHome, kF3});
    keys.type("abc");
    keys.pushKey(kEnter);
    viewUntilKeysRunOut();
    EXPECT_EQ(textAt(23, 0, 78),
              "F1-Request F2-Search F3-Password (ACTIVE) F4-Req/Scan F5-Req/FullScan ESC-Exit");
    EXPECT_EQ(attrAt(23, 42), 0x0E);
    EXPECT_EQ(attrAt(23, 73), 0x07);
    expectPage(0, 20);

    ui::resetWindows();
    keys.pushKeys({kHome, kF3});
    keys.type("abc");
    keys.pushKeys({kEnter, kF3, kEnter});
    viewUntilKeysRunOut();
    EXPECT_EQ(textAt(23, 21, 13), "F3-Password F");
}

// A blank would end the password in the subject and make its rest a name of
// its own: the field refuses it. A control byte never gets into the field.
TEST_F(ViewerTest, APasswordIsOneWord) {
    constexpr ui::Key kClose = 'k';  // closes the error box
    struct Case {
        const char* what;
        const char* typed;
        std::vector<ui::Key> after;  // the keys that end the field
        bool refused;                // the error box was shown
        const char* password;        // the one the name picked next carries
    };
    const Case cases[] = {
        {"a blank inside, given up", "my pw", {kEnter, kClose, kEsc}, true, ""},
        {"a blank inside, mended",
         "my pw",
         {kEnter, kClose, kBackspace, kBackspace, kBackspace, kEnter},
         true,
         "MY"},
        {"blanks around it are trimmed", "  pw  ", {kEnter}, false, "PW"},
        {"a control byte is not typed into it", "p\x01w\x7F", {kEnter}, false, "PW"},
    };
    keys.recordScreens(true);
    choose(numberedList(30));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run.buffer = request::RequestBuffer{};
        const std::size_t screensBefore = keys.screensSeen().size();
        keys.pushKeys({kHome, kF3});
        keys.type(c.typed);
        for (ui::Key k : c.after) keys.pushKey(k);
        keys.pushKeys({kF1, kEnter, kEsc});  // LINE0000.ZIP picked
        viewUntilKeysRunOut();
        bool boxSeen = false;
        for (std::size_t i = screensBefore; i < keys.screensSeen().size(); ++i) {
            const std::string& screen = keys.screensSeen()[i];
            boxSeen = boxSeen ||
                      (screen.find("A password is one word!") != std::string::npos &&
                       screen.find("No blanks or control characters in it") != std::string::npos);
        }
        EXPECT_EQ(boxSeen, c.refused);
        EXPECT_EQ(textAt(23, 21, 20),
                  *c.password ? "F3-Password (ACTIVE)" : "F3-Password F4-Req/S");
        EXPECT_EQ(run.buffer.entries,
                  (std::vector<fido::RequestedName>{{"LINE0000.ZIP", c.password}}));
        ui::resetWindows();
    }
}

// Each name keeps the password active when it was picked; a new viewing
// starts without one and leaves the names held as they were.
TEST_F(ViewerTest, NamesKeepThePasswordTheyWerePickedWith) {
    choose(numberedList(30));
    keys.pushKeys({kHome, kF3});
    keys.type("pw1");
    keys.pushKeys({kEnter, kF1, kEnter, kEnter, kEsc});                   // LINE0000, LINE0001
    keys.pushKeys({kF3, kEnter, kF1, kDown, kDown, kEnter, kEsc, kEsc});  // LINE0002
    EXPECT_TRUE(runsOutOfKeys([this] { view(); }));                       // in the dialog

    ui::resetWindows();
    keys.pushKeys({kHome, kF1, kDown, kDown, kDown, kEnter, kEsc});  // LINE0003
    keys.pushKey(kF3);
    keys.type("pw2");
    keys.pushKeys({kEnter, kF1, kDown, kDown, kDown, kDown, kEnter, kEsc});  // LINE0004
    viewUntilKeysRunOut();
    EXPECT_EQ(run.buffer.entries, (std::vector<fido::RequestedName>{{"LINE0000.ZIP", "PW1"},
                                                                    {"LINE0001.ZIP", "PW1"},
                                                                    {"LINE0002.ZIP", ""},
                                                                    {"LINE0003.ZIP", ""},
                                                                    {"LINE0004.ZIP", "PW2"}}));
}

class ViewerUnpackTest : public ViewerTest {
protected:
    // The list unpacked into the first unpack directory, as the list choice
    // leaves it, and the directory marked for removal.
    std::string unpackedList(filelist::UnpackDirs& unpacked) {
        const std::string unpack = filelist::unpackDirectory(filelist::UnpackSlot::New);
        EXPECT_TRUE(platform::makeDirectory(unpack));
        dir.write("LIST.TXT", numberedList(5));
        EXPECT_EQ(std::rename(dir.file("LIST.TXT").c_str(), (unpack + "/LIST.TXT").c_str()), 0);
        run.chosen.listPath = unpack + "/LIST.TXT";
        run.chosen.listName = "LISTS.ZIP";
        unpacked.use(filelist::UnpackSlot::New);
        return unpack;
    }
};

TEST_F(ViewerUnpackTest, LeavingRemovesTheUnpackDirectoryAndOpensTheDialog) {
    filelist::UnpackDirs unpacked;
    const std::string unpack = unpackedList(unpacked);
    request::appendRequestEntry(run.buffer, {"LINE0001.ZIP", ""}, 101);
    keys.pushKeys({kHome, kEsc});
    EXPECT_TRUE(runsOutOfKeys([&] { view(unpacked); }));  // in the dialog
    EXPECT_FALSE(platform::fileExists(unpack));
    EXPECT_NE(screenText().find("[ Filelist: LISTS.ZIP ]"), std::string::npos);
    EXPECT_NE(screenText().find("Edit and send request message"), std::string::npos);
}

// A viewing that never starts leaves nothing unpacked once its owner is done.
TEST_F(ViewerUnpackTest, AnAbandonedOrFailedLoadLeavesNoUnpackDirectory) {
    struct Case {
        const char* what;
        bool listGone;
        ui::Key key;  // what the loader sees, or what closes its box
    };
    for (const Case& c : {Case{"Esc while loading", false, kEsc},
                          Case{"a list that cannot be opened", true, kEnter}}) {
        SCOPED_TRACE(c.what);
        std::string unpack;
        {
            filelist::UnpackDirs unpacked;
            unpack = unpackedList(unpacked);
            if (c.listGone) std::remove(run.chosen.listPath.c_str());
            keys.pushKey(c.key);
            view(unpacked);
        }
        EXPECT_FALSE(platform::fileExists(unpack));
        EXPECT_EQ(ui::activeWindow(), ui::kNoWindow);
        EXPECT_EQ(keys.pendingKeys(), 0u);
    }
}

TEST_F(ViewerUnpackTest, AnUnpackDirectoryThatCannotBeRemovedIsReported) {
    filelist::UnpackDirs unpacked;
    const std::string unpack = unpackedList(unpacked);
    platform::planFault({.op = platform::FileOp::Remove, .nth = 1, .error = EACCES, .times = 1000});
    keys.recordScreens(true);
    keys.pushKeys({kHome, kEsc, 'k'});  // 'k' closes the box
    view(unpacked);
    EXPECT_TRUE(keys.sawText("Unable to remove /VARO.$$1"));
    EXPECT_TRUE(keys.sawText("[ ERROR ]"));
    EXPECT_FALSE(keys.sawText("Unable to remove /VARO.$$2"));  // never used
    EXPECT_TRUE(platform::fileExists(unpack));
    EXPECT_EQ(keys.pendingKeys(), 0u);
    platform::resetFaults();
    platform::removeTree(unpack);
}

TEST(UnpackDirsTest, EachDirectoryThatCannotBeRemovedGivesItsText) {
    platform::resetFaults();
    filelist::UnpackDirs unpacked;
    for (filelist::UnpackSlot slot : {filelist::UnpackSlot::New, filelist::UnpackSlot::Old}) {
        ASSERT_TRUE(platform::makeDirectory(filelist::unpackDirectory(slot)));
        unpacked.use(slot);
    }
    platform::planFault({.op = platform::FileOp::Remove, .nth = 1, .error = EIO, .times = 1000});
    EXPECT_EQ(unpacked.remove(), (std::vector<std::string>{"Unable to remove /VARO.$$1",
                                                           "Unable to remove /VARO.$$2"}));
    platform::resetFaults();
    EXPECT_TRUE(unpacked.remove().empty());  // both were dealt with: not tried again
    for (filelist::UnpackSlot slot : {filelist::UnpackSlot::New, filelist::UnpackSlot::Old}) {
        EXPECT_TRUE(platform::fileExists(filelist::unpackDirectory(slot)));
        platform::removeTree(filelist::unpackDirectory(slot));
    }
}

TEST_F(ViewerTest, LeavingWithNothingSelectedStillRunsTheDialog) {
    choose(numberedList(5));
    keys.pushKeys({kHome, kEsc});
    view();  // an empty buffer: the dialog has nothing to show
    EXPECT_EQ(textAt(23, 0, 41), "View and request from specified filelist ");
    EXPECT_EQ(ui::activeWindow(), ui::kNoWindow);
    EXPECT_EQ(ui::cellAt(1, 78).ch, ' ');  // the scroll bar went with the window
}

TEST_F(ViewerTest, AnAbandonedLoadOpensNoDialog) {
    choose(numberedList(5));
    keys.pushKey(kEsc);
    view();
    EXPECT_EQ(textAt(23, 0, 10), std::string(10, ' '));
    EXPECT_EQ(ui::activeWindow(), ui::kNoWindow);
}

TEST_F(ViewerTest, TheEndOfFileMarkIsHiddenAndALastLineWithoutLineFeedShown) {
    choose("ONE.ZIP  1\r\nTWO.ZIP  2\r\n\x1A");
    viewUntilKeysRunOut();
    EXPECT_EQ(textAt(1, 1, 7), "ONE.ZIP");
    EXPECT_EQ(textAt(2, 1, 7), "TWO.ZIP");
    EXPECT_EQ(textAt(3, 1, 3), "   ");

    ui::resetWindows();
    choose("ONE.ZIP  1\r\nLAST.ZIP  2");
    viewUntilKeysRunOut();
    EXPECT_EQ(textAt(2, 1, 11), "LAST.ZIP  2");
}

TEST_F(ViewerTest, ABinaryFileIsShownByteByByte) {
    std::string bytes;
    for (int round = 0; round < 40; ++round) {
        for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    }
    choose(bytes);
    keys.pushKeys({kHome, kPgDn, kF2});
    keys.type("\x01\x02");
    keys.pushKeys({kEnter, kEnd});
    viewUntilKeysRunOut();
    // The first line is the bytes 0 to 10 (the line feed ends it); shown up to it.
    ui::resetWindows();
    keys.pushKey(kHome);
    viewUntilKeysRunOut();
    EXPECT_EQ(ui::cellAt(1, 1).ch, 0x00);
    EXPECT_EQ(ui::cellAt(1, 2).ch, 0x01);
    EXPECT_EQ(ui::cellAt(1, 9).ch, 0x08);  // a tab ends the white space at the end
    EXPECT_EQ(ui::cellAt(2, 1).ch, 0x0B);  // the bytes after the line feed
}

// The file loses its end while it is viewed: what is left is shown.
TEST_F(ViewerTest, AFileThatShrinksShowsWhatCanBeRead) {
    class Shrinking : public ui::HeadlessBackend {
    public:
        std::string path;
        ui::Key readKey(int timeoutMs) override {
            if (timeoutMs < 0 && !cut) {
                cut = true;
                EXPECT_EQ(truncate(path.c_str(), 40 * 44), 0);
            }
            return HeadlessBackend::readKey(timeoutMs);
        }
        bool cut = false;
    } shrinking;
    ui::initScreen(shrinking);
    choose(numberedList(100));
    shrinking.path = dir.file("LIST.TXT");
    shrinking.pushKeys({kHome, kPgDn, kPgDn, kF2});
    shrinking.type("LINE0090");
    shrinking.pushKeys({kEnter, kEnter, kEnd});
    EXPECT_TRUE(runsOutOfKeys([this] { view(); }));
    EXPECT_EQ(lineOnRow(1), -1);  // the last page: nothing left to read
    ui::initScreen(keys);
}

}  // namespace
