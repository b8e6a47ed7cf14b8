#include "filelist/page_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_request_fixture.h"
#include "fido/file_request.h"
#include "filelist/chosen_list.h"
#include "filelist/viewer.h"
#include "platform/speaker.h"
#include "request/request_buffer.h"
#include "settings/config.h"
#include "ui/keys.h"
#include "ui/window.h"

namespace {

using namespace ui::key;

// Nothing is ever typed ahead: the loops that look at the keyboard while
// they read (the loader, the scan of other lists) see no key, and every
// scripted key goes to the dialog that waits for it.
class NoTypeAhead : public ui::HeadlessBackend {
public:
    ui::Key readKey(int timeoutMs) override {
        if (timeoutMs >= 0) return kNone;
        return HeadlessBackend::readKey(timeoutMs);
    }
};

class PageSelectionTest : public varo_test::RequestTest {
protected:
    void SetUp() override {
        RequestTest::SetUp();
        ui::initScreen(keys);
        dir.write("LIST.TXT",
                  "Area 3: Utilities\r\n"
                  "PKZ204G.EXE  200  03-14-95  PKZIP\r\n"
                  "README.TXT\r\n"
                  "  Vers.2 of the above\r\n"
                  "varo140.zip  5000  The best request tool\r\n"
                  "NODE.ZIP     300  Nodelist\r\n"
                  "\xC4\xC4\xC4\xC4.\xC4\xC4\xC4\xC4\xC4\xC4\xC4\r\n" +
                      lines(30));
        run.chosen.listPath = dir.file("LIST.TXT");
        run.chosen.listName = "LIST.TXT";
    }

    static std::string lines(int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += "MORE" + std::to_string(1000 + i) + ".ZIP 7\r\n";
        return text;
    }

    // Some names already in the buffer, as an earlier page left them.
    void holdNames(int count, int64_t bytes) {
        for (int i = 0; i < count; ++i) {
            request::appendRequestEntry(run.buffer, {"OLD" + std::to_string(i), ""}, 0);
        }
        run.buffer.totalBytes = bytes;
    }

    // Runs the viewer with `script` after a first harmless Home, up to where
    // the keys run out.
    void view(std::initializer_list<ui::Key> script) {
        keys.pushKey(kHome);
        for (ui::Key k : script) keys.pushKey(k);
        EXPECT_TRUE(runsOutOfKeys([this] {
            filelist::Browsing along = browsing();
            filelist::UnpackDirs unpacked;
            filelist::viewFilelist(along, unpacked);
        }));
    }

    // The names the buffer holds, without their passwords.
    std::vector<std::string> names() const {
        std::vector<std::string> held;
        for (const fido::RequestedName& entry : run.buffer.entries) held.push_back(entry.name);
        return held;
    }

    NoTypeAhead keys;
};

TEST_F(PageSelectionTest, TheNameColumnIsPickedOnTheRowsOfItsLines) {
    view({kF1});
    EXPECT_EQ(textAt(1, 1, 12), "            ");  // the heading offers no name
    EXPECT_EQ(textAt(2, 1, 12), "PKZ204G.EXE ");
    EXPECT_EQ(textAt(3, 1, 12), "README.TXT  ");  // its line end shown as blanks
    EXPECT_EQ(textAt(4, 1, 12), "  Vers.2 of ");
    EXPECT_EQ(textAt(7, 1, 12), "            ");  // a box-drawing line
    EXPECT_EQ(attrAt(1, 1), 0x71);                // the bar on the first line
    EXPECT_EQ(textAt(2, 14, 5), "200  ");         // the viewer's text beside the list
    EXPECT_EQ(textAt(23, 0, 24), "ENTER-Select  ESC-Exit  ");
    EXPECT_EQ(attrAt(23, 14), 0x0E);
    EXPECT_EQ(attrAt(23, 17), 0x07);
}

TEST_F(PageSelectionTest, TheRestOfALongLineOffersNoName) {
    // 119 bytes make one read: the rest of the line starts the next row.
    const std::string description = "FILE.ZIP     300  " + std::string(101, 'd');
    dir.write("LIST.TXT", description + "m. Remember, it is new\r\nNEXT.ZIP     5\r\n");
    view({kF1, kEnter, kEnter, kEnter});  // the blank row takes nothing, as a heading
    EXPECT_EQ(textAt(2, 1, 12), "            ");  // drawn by the viewer, offered by none
    EXPECT_EQ(names(), (std::vector<std::string>{"FILE.ZIP", "NEXT.ZIP"}));
}

TEST_F(PageSelectionTest, AHeadingAddsNothingAndTheBarMovesOn) {
    view({kF1, kEnter, kEnter, kEnter});
    EXPECT_EQ(names(), (std::vector<std::string>{"PKZ204G.EXE", "README.TXT"}));
    EXPECT_EQ(run.buffer.totalBytes, 200);
    EXPECT_EQ(attrAt(4, 1), 0x71);  // on the line after the last name taken
    // The selected-files window with its totals.
    EXPECT_EQ(textAt(11, 59, 18), "[ Selected files ]");
    EXPECT_EQ(textAt(12, 21, 23), "PKZ204G.EXE README.TXT ");
    EXPECT_EQ(attrAt(12, 21), 0x03);
    EXPECT_EQ(textAt(21, 22, 23), "[ Files: 2  Size: 200 ]");
    EXPECT_EQ(attrAt(21, 22), 0x1E);
}

TEST_F(PageSelectionTest, SizesAddUpOnTheBorderOfTheSelectedFiles) {
    holdNames(3, 100);
    view({kF1, kDown, kEnter});
    EXPECT_EQ(run.buffer.count(), 4);
    EXPECT_EQ(run.buffer.totalBytes, 300);
    EXPECT_EQ(textAt(12, 21, 24), "OLD0 OLD1 OLD2 PKZ204G.E");
    EXPECT_EQ(textAt(21, 22, 23), "[ Files: 4  Size: 300 ]");
}

TEST_F(PageSelectionTest, TheSelectedFilesMoveUpWhileTheBarIsInTheLowerHalf) {
    holdNames(1, 0);
    view({kF1, kEnd});
    EXPECT_EQ(attrAt(20, 1), 0x71);
    EXPECT_EQ(textAt(0, 59, 18), "[ Selected files ]");
    EXPECT_EQ(textAt(10, 22, 21), "[ Files: 1  Size: 0 ]");
}

TEST_F(PageSelectionTest, FortyNamesEndTheSelectionWithTheError) {
    holdNames(40, 0);
    keys.recordScreens(true);
    view({kF1, kDown, kEnter, kEnter});
    EXPECT_TRUE(keys.sawText("Too many files requested!"));
    EXPECT_TRUE(keys.sawText("Generate request first!"));
    EXPECT_EQ(run.buffer.count(), 40);
    // Back in the viewer, its key bar again.
    EXPECT_EQ(textAt(23, 0, 10), "F1-Request");
}

TEST_F(PageSelectionTest, ANameWithVaroInItIsCheered) {
    keys.recordScreens(true);
    view({kF1, kEnd, kUp, kUp, kUp, kUp, kUp, kUp, kUp, kUp, kUp, kUp, kUp, kUp, kUp, kUp, kUp,
          kEnter, kEnter});
    EXPECT_TRUE(keys.sawText("Yeah! - Get the VARO"));
    EXPECT_GE(platform::beepCount(), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"varo140.zip"}));
    EXPECT_EQ(run.buffer.totalBytes, 5000);
}

TEST_F(PageSelectionTest, LeavingTheSelectionRedrawsThePage) {
    view({kF1, kEnter, kEsc});
    EXPECT_EQ(textAt(2, 1, 20), "PKZ204G.EXE  200  03");
    EXPECT_EQ(textAt(23, 0, 10), "F1-Request");
    EXPECT_EQ(ui::cellAt(11, 58).ch, ' ');  // the selected-files window is closed
}

class ScanSelectionTest : public PageSelectionTest {
protected:
    void SetUp() override {
        PageSelectionTest::SetUp();
        dir.write("OTHER.TXT", "PKZ204G.ZIP  210  A newer pack\r\nvaro140.zip 1\r\n");
        config().filelists[0] = settings::FilelistSlot{dir.file("OTHER.TXT"), "OTHER"};
    }
};

TEST_F(ScanSelectionTest, TheKeyBarsOfTheScanModes) {
    view({kF4});
    EXPECT_EQ(textAt(23, 0, 33), "ENTER-Select  SCAN MODE  ESC-Exit");
    EXPECT_EQ(attrAt(23, 14), 0x0C);
    EXPECT_EQ(attrAt(23, 25), 0x0E);

    ui::resetWindows();
    view({kF5});
    EXPECT_EQ(textAt(23, 0, 58), "ENTER-Select  FULL-SCAN MODE   SPACE-Skip list   ESC-Abort");
    EXPECT_EQ(attrAt(23, 14), 0x0C);
    EXPECT_EQ(attrAt(23, 31), 0x0E);
    EXPECT_EQ(attrAt(23, 36), 0x07);
}

TEST_F(ScanSelectionTest, ANameIsTakenWhenTheCheckSaysYes) {
    keys.recordScreens(true);
    view({kF4, kDown, kEnter, kEnter});
    EXPECT_TRUE(keys.sawText("[ Checking PKZ204G.EXE ]"));
    EXPECT_TRUE(keys.sawText("PKZ204G.ZIP  210"));
    EXPECT_EQ(names(), (std::vector<std::string>{"PKZ204G.EXE"}));
    EXPECT_EQ(run.buffer.totalBytes, 200);
}

TEST_F(ScanSelectionTest, ADeclinedNameIsNotTakenAndTheBarStays) {
    view({kF4, kDown, kEnter, 'n'});
    EXPECT_TRUE(names().empty());
    EXPECT_EQ(attrAt(1, 1), 0x71);  // back at the start of the page
}

TEST_F(ScanSelectionTest, ABlankNameIsNotCheckedAndAddsNothing) {
    keys.recordScreens(true);
    view({kF4, kEnter});
    EXPECT_FALSE(keys.sawText("Checking"));
    EXPECT_TRUE(names().empty());
    EXPECT_EQ(attrAt(2, 1), 0x71);
}

TEST_F(ScanSelectionTest, VaroIsCheeredAlsoWhenDeclined) {
    keys.recordScreens(true);
    view({kF4, kDown, kDown, kDown, kDown, kEnter, 'n', kEnter});
    EXPECT_TRUE(keys.sawText("Yeah! - Get the VARO"));
    EXPECT_TRUE(names().empty());
}

}  // namespace
