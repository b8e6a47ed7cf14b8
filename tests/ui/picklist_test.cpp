#include "ui/picklist.h"

#include <gtest/gtest.h>

#include "headless_fixture.h"
#include "ui/keys.h"

namespace {

using namespace ui::key;

class PickListTest : public varo_test::HeadlessTest {
protected:
    // The magic-name list: rows 8-14, five visible rows, fitted to NODELIST,
    // so the inside is screen rows 9-13, columns 41-48.
    static ui::PickList magicList() {
        ui::PickList list;
        list.entries = {"VARO", "FILES", "NEWFILES", "ABOUT", "NODELIST", "NODEDIFF", "PRIVATE"};
        list.top = 8;
        list.left = 40;
        list.bottom = 14;
        return list;
    }

    // Runs the list until the scripted keys run out, leaving it on screen.
    void runUntilKeysRunOut(const ui::PickList& list) {
        EXPECT_THROW(ui::runPickList(list), ui::KeysExhausted);
    }

    // The entries shown in the inside rows of the magic list.
    std::vector<std::string> shownMagic() {
        std::vector<std::string> rows;
        for (int row = 9; row <= 13; ++row) rows.push_back(textAt(row, 41, 8));
        return rows;
    }

    // The screen row of the bar in the magic list, or -1.
    int barRow() {
        for (int row = 9; row <= 13; ++row) {
            if (attrAt(row, 41) == 0x71) return row;
        }
        return -1;
    }
};

TEST_F(PickListTest, ScrollingKeepsTheBarInView) {
    ui::PickList list = magicList();
    runUntilKeysRunOut(list);
    EXPECT_EQ(ui::cellAt(8, 40).ch, 0xD5);
    EXPECT_EQ(ui::cellAt(14, 49).ch, 0xBE);  // right edge fitted to NODELIST
    EXPECT_EQ(barRow(), 9);
    for (int col = 41; col <= 48; ++col) EXPECT_EQ(attrAt(9, col), 0x71) << col;
    EXPECT_EQ(attrAt(10, 41), 0x07);

    keys.pushKeys({kDown, kDown, kDown, kDown, kDown, kDown});
    runUntilKeysRunOut(list);
    EXPECT_EQ(shownMagic(), (std::vector<std::string>{"NEWFILES", "ABOUT   ", "NODELIST",
                                                      "NODEDIFF", "PRIVATE "}));
    EXPECT_EQ(barRow(), 13);

    // Up to the top of the view does not scroll; one more does.
    keys.pushKeys({kEnd, kUp, kUp, kUp, kUp, kUp});
    runUntilKeysRunOut(list);
    EXPECT_EQ(shownMagic()[0], "FILES   ");
    EXPECT_EQ(barRow(), 9);
}

TEST_F(PickListTest, MovingKeysAndResults) {
    struct Case {
        std::vector<ui::Key> keys;
        ui::PickEnd end;
        int index;
    };
    const Case cases[] = {
        {{kEnter}, ui::PickEnd::Chosen, 0},
        {{kDown, kDown, kEnter}, ui::PickEnd::Chosen, 2},
        {{kUp, kEnter}, ui::PickEnd::Chosen, 0},          // stops at the top
        {{kEnd, kDown, kEnter}, ui::PickEnd::Chosen, 6},  // and at the bottom
        {{kPgDn, kEnter}, ui::PickEnd::Chosen, 5},        // by five rows
        {{kPgDn, kPgDn, kPgUp, kEnter}, ui::PickEnd::Chosen, 1},
        {{kEnd, kHome, kEnter}, ui::PickEnd::Chosen, 0},
        {{'n', 'N', kEnter}, ui::PickEnd::Chosen, 4},     // NEWFILES, then NODELIST
        {{kEnd, 'v', kEnter}, ui::PickEnd::Chosen, 0},    // the search wraps
        {{kDown, kDel, kEsc}, ui::PickEnd::Escaped, -1},  // Del not offered
    };
    for (const Case& c : cases) {
        for (ui::Key k : c.keys) keys.pushKey(k);
        ui::PickResult result = ui::runPickList(magicList());
        EXPECT_EQ(result.end, c.end);
        EXPECT_EQ(result.index, c.index);
        EXPECT_EQ(keys.pendingKeys(), 0u);
    }
}

TEST_F(PickListTest, StartEntryAndDelete) {
    ui::PickList list = magicList();
    list.start = 6;
    list.allowDelete = true;
    keys.pushKeys({kUp, kDel});
    ui::PickResult result = ui::runPickList(list);
    EXPECT_EQ(result.end, ui::PickEnd::Deleted);
    EXPECT_EQ(result.index, 5);
}

TEST_F(PickListTest, ClosesItsWindowAndKeepsTheCallerActive) {
    ui::putText(9, 41, "under", 0x1E);
    ui::WindowId caller =
        ui::openWindow(0, 0, 3, 20, ui::WindowFrame{ui::FrameStyle::None, 0x07, 0x07, false});
    ui::WindowId later =
        ui::openWindow(20, 0, 22, 20, ui::WindowFrame{ui::FrameStyle::None, 0x07, 0x07, false});
    ui::activateWindow(caller);
    keys.pushKey(kEsc);
    ui::runPickList(magicList());
    EXPECT_EQ(textAt(9, 41, 5), "under");
    EXPECT_EQ(attrAt(9, 41), 0x1E);
    EXPECT_EQ(ui::activeWindow(), caller);
    EXPECT_TRUE(ui::windowIsOpen(later));
}

TEST_F(PickListTest, ClickChoosesTheEntryUnderIt) {
    ASSERT_TRUE(ui::resetMouse());
    ui::setMouseMode(ui::MouseMode::PointAndShoot);
    keys.pushClick(8, 41);   // on the frame: nothing
    keys.pushClick(12, 60);  // beside the window: nothing
    keys.pushKey(kPgDn);     // view from FILES
    keys.pushClick(12, 44);  // fourth row
    ui::PickResult result = ui::runPickList(magicList());
    EXPECT_EQ(result.end, ui::PickEnd::Chosen);
    EXPECT_EQ(result.index, 4);
}

TEST_F(PickListTest, FittedHeight) {
    struct Case {
        int entries;
        int maxBottom;
        int bottom;
    };
    // From row 3: a row per entry plus the frame, up to maxBottom.
    const Case cases[] = {{3, 21, 7}, {17, 21, 21}, {30, 21, 21}, {2, 4, 5}};
    for (const Case& c : cases) {
        ui::PickList list;
        list.entries.assign(c.entries, "line");
        list.top = 3;
        list.left = 10;
        list.maxBottom = c.maxBottom;
        runUntilKeysRunOut(list);
        EXPECT_EQ(ui::cellAt(c.bottom, 10).ch, 0xD4) << c.entries;
        ui::resetWindows();
        ui::resetScreen();
        ui::initScreen(keys);
    }
}

TEST_F(PickListTest, GridMovement) {
    ui::PickList grid;
    for (char letter = 'A'; letter <= 'T'; ++letter) grid.entries.push_back(std::string(1, letter));
    grid.top = 10;
    grid.left = 5;
    grid.perRow = 9;
    grid.cellWidth = 3;
    grid.frame = ui::WindowFrame{ui::FrameStyle::DoubleTop, 0x70, 0x70, true};
    grid.barAttr = 0x30;
    struct Case {
        int start;
        std::vector<ui::Key> keys;
        int index;
    };
    const Case cases[] = {
        {0, {kRight, kRight}, 2}, {0, {kDown}, 9},
        {0, {kLeft, kUp}, 0},     {8, {kRight}, 9},   // on to the next row
        {9, {kLeft}, 8},          {14, {kDown}, 19},  // the short last row
        {19, {kUp, kUp}, 1},      {18, {kDown, kRight, kRight}, 19},
        {2, {kEnd}, 19},          {2, {'c'}, 2},
    };
    for (const Case& c : cases) {
        grid.start = c.start;
        for (ui::Key k : c.keys) keys.pushKey(k);
        keys.pushKey(kEnter);
        EXPECT_EQ(ui::runPickList(grid).index, c.index) << "from " << c.start;
    }

    // Three rows of nine cells, the bar over the cell of 'K'.
    grid.start = 10;
    runUntilKeysRunOut(grid);
    EXPECT_EQ(textAt(11, 6, 9), "A  B  C  ");
    EXPECT_EQ(textAt(13, 6, 4), "S  T");
    EXPECT_EQ(ui::cellAt(10, 33).ch, 0xB8);  // 9 cells of 3 fit inside
    for (int col = 9; col < 12; ++col) EXPECT_EQ(attrAt(12, col), 0x30) << col;
    EXPECT_EQ(attrAt(12, 12), 0x70);
}

TEST_F(PickListTest, HelpLineWhileTheListRuns) {
    ui::PickList list = magicList();
    list.help = ui::selectDeleteExitHelp();
    runUntilKeysRunOut(list);
    EXPECT_EQ(textAt(23, 0, 40), "ENTER-Select   DEL-Delete    ESC-Exit   ");
    struct Span {
        int col;
        int length;
        uint8_t attr;
    };
    for (Span s : {Span{0, 5, 0x0E}, Span{5, 10, 0x07}, Span{15, 3, 0x0E}, Span{18, 11, 0x07},
                   Span{29, 3, 0x0E}, Span{32, 48, 0x07}}) {
        for (int col = s.col; col < s.col + s.length; ++col) EXPECT_EQ(attrAt(23, col), s.attr);
    }
    EXPECT_EQ(textAt(24, 0, 80), std::string(80, ' '));

    ui::resetWindows();
    ui::resetScreen();
    ui::initScreen(keys);
    ui::putText(23, 0, "menu help", 0x07);
    keys.pushKey(kEsc);
    ui::runPickList(list);
    EXPECT_EQ(textAt(23, 0, 9), "menu help");
}

TEST_F(PickListTest, WindowKeptClearOfTheBar) {
    // The page selection: names on rows 1-20, the selected files at rows
    // 11-21 that move up to rows 0-10 while the bar is below row 10.
    ui::WindowId selected = ui::openWindow(
        11, 20, 21, 77, ui::WindowFrame{ui::FrameStyle::DoubleTop, 0x0B, 0x03, true});
    ui::PickList list;
    list.entries.assign(20, "NAME.ZIP");
    list.top = 0;
    list.left = 0;
    list.bottom = 21;
    list.keepClear = selected;
    list.keepClearHomeTop = 11;
    list.keepClearAltTop = 0;
    struct Case {
        int start;
        std::vector<ui::Key> keys;
        int top;
    };
    // The bar on screen row 1, 10, 11, 20, and back from 11 to 10.
    const Case cases[] = {
        {0, {}, 11}, {9, {}, 11}, {9, {kDown}, 0}, {19, {}, 0}, {10, {kUp}, 11},
    };
    for (const Case& c : cases) {
        list.start = c.start;
        for (ui::Key k : c.keys) keys.pushKey(k);
        runUntilKeysRunOut(list);
        EXPECT_EQ(ui::windowRect(selected).top, c.top) << "from " << c.start;
        EXPECT_EQ(ui::windowRect(selected).left, 20);
    }
}

}  // namespace
