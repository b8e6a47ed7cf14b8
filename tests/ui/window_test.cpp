/*
 * Exercises the text-mode window layer against a headless 25 by 80 screen: frames, shadows,
 * titles, printing, scrolling, closing and saving. A test opens a window by its inclusive top,
 * left, bottom and right cells, writes through the window functions, then reads characters and
 * attributes back from the screen with cellAt, rowText or screenDump. Print calls take no window,
 * so they go to the active one and count rows and columns from its inside. The last test replaces
 * the backend to count the cells drawn while the screen is suspended.
 */
#include "ui/window.h"

#include <gtest/gtest.h>

#include "headless_fixture.h"
#include "ui/screen.h"

namespace {

using varo_test::HeadlessTest;

class WindowTest : public HeadlessTest {};

// One frame style with the character codes expected at its four corners, on its top edge and on
// its left side.
struct FrameCase {
    ui::FrameStyle style;
    uint8_t tl, tr, bl, br, top, side;
};

TEST_F(WindowTest, FrameStylesDrawTheirCornersAndSides) {
    const FrameCase cases[] = {
        {ui::FrameStyle::Single, 0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},
        {ui::FrameStyle::Double, 0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},
        {ui::FrameStyle::DoubleSides, 0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA},
        {ui::FrameStyle::DoubleTop, 0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3},
        {ui::FrameStyle::Blocks, 0xDC, 0xDC, 0xDF, 0xDF, 0xDC, 0xDB},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.style));
        ui::WindowId id = ui::openWindow(2, 10, 6, 30, {c.style, 0x0B, 0x07, false});
        EXPECT_EQ(ui::cellAt(2, 10).ch, c.tl);
        EXPECT_EQ(ui::cellAt(2, 30).ch, c.tr);
        EXPECT_EQ(ui::cellAt(6, 10).ch, c.bl);
        EXPECT_EQ(ui::cellAt(6, 30).ch, c.br);
        EXPECT_EQ(ui::cellAt(2, 20).ch, c.top);
        EXPECT_EQ(ui::cellAt(4, 10).ch, c.side);
        EXPECT_EQ(ui::cellAt(4, 10).attr, 0x0B);
        EXPECT_EQ(ui::cellAt(4, 11).attr, 0x07);
        // Closed before the next round, so that each style is drawn on its own and not over the
        // previous frame.
        ui::closeWindow(id);
    }
}

// Without a frame the whole rectangle is usable: rows 1 to 22 give 22 and columns 0 to 78 give 79,
// and inside position 0,0 is screen cell 1,0.
TEST_F(WindowTest, FramelessWindowIsAllInside) {
    ui::openWindow(1, 0, 22, 78, {ui::FrameStyle::None, 0x0A, 0x0A, false});
    ui::printAt(0, 0, 0x01, "x");
    EXPECT_EQ(ui::cellAt(1, 0).ch, 'x');
    EXPECT_EQ(ui::insideRows(), 22);
    EXPECT_EQ(ui::insideCols(), 79);
}

TEST_F(WindowTest, ShadowDarkensTwoColumnsRightAndOneRowBelowKeepingCharacters) {
    ui::putText(5, 0, std::string(80, 'z'), 0x1E);
    ui::putText(4, 0, std::string(80, 'y'), 0x1E);
    // The window ends at row 4, column 20, so its shadow covers columns 21 and 22 on rows 3 to 5,
    // and row 5 from column 12 on.
    ui::openWindow(2, 10, 4, 20, {ui::FrameStyle::Single, 0x70, 0x70, true});
    // Right of the window, from the second row down to the row below it.
    EXPECT_EQ(ui::cellAt(2, 21).attr, 0x07);  // first row: no shadow
    EXPECT_EQ(ui::cellAt(3, 21).attr, ui::kAttrShadow);
    EXPECT_EQ(ui::cellAt(4, 22).attr, ui::kAttrShadow);
    EXPECT_EQ(ui::cellAt(4, 22).ch, 'y');
    EXPECT_EQ(ui::cellAt(5, 22).attr, ui::kAttrShadow);
    EXPECT_EQ(ui::cellAt(4, 23).attr, 0x1E);
    // Below, from two columns in.
    EXPECT_EQ(ui::cellAt(5, 11).attr, 0x1E);
    EXPECT_EQ(ui::cellAt(5, 12).attr, ui::kAttrShadow);
    EXPECT_EQ(ui::cellAt(5, 12).ch, 'z');
}

TEST_F(WindowTest, TitlesSitLeftCentreOrRightOnTheTopBorder) {
    ui::openWindow(0, 0, 4, 19, {ui::FrameStyle::DoubleTop, 0x0B, 0x07, false});
    // Between the corners lie columns 1 to 18. Five characters set right therefore start at 14,
    // and two set in the centre start at 9.
    ui::setTitle("[ T ]", ui::Align::Right, 0x1E);
    EXPECT_EQ(ui::rowText(0).substr(14, 5), "[ T ]");
    EXPECT_EQ(ui::cellAt(0, 14).attr, 0x1E);
    EXPECT_EQ(ui::cellAt(0, 19).ch, 0xB8);
    ui::setTitle("L", ui::Align::Left, 0x1E);
    EXPECT_EQ(ui::cellAt(0, 1).ch, 'L');
    ui::setTitle("CC", ui::Align::Centre, 0x1E);
    EXPECT_EQ(ui::rowText(0).substr(9, 2), "CC");
    ui::setBottomText("[ B ]", 2, 0x1E);
    EXPECT_EQ(ui::rowText(4).substr(2, 5), "[ B ]");
}

TEST_F(WindowTest, InlineCodesChangeTheAttribute) {
    ui::openWindow(0, 0, 3, 40, {ui::FrameStyle::Single, 0x07, 0x70, false});
    // The literal is split where a hex digit follows an escape, since "\x1bA" would be read as one
    // longer hex number. The attribute goes from 0x70 to 0x1F, 0x17, 0x71 and 0x74, each code
    // working on the result of the one before.
    ui::print(
        "a\x1b"
        "A\x1f"
        "b\x1bIc\x1bXd\x1b"
        "F4e");
    EXPECT_EQ(ui::rowText(1).substr(1, 5), "abcde");
    EXPECT_EQ(ui::cellAt(1, 1).attr, 0x70);
    EXPECT_EQ(ui::cellAt(1, 2).attr, 0x1F);
    EXPECT_EQ(ui::cellAt(1, 3).attr, 0x17);  // intensity switched off
    EXPECT_EQ(ui::cellAt(1, 4).attr, 0x71);  // foreground and background exchanged
    EXPECT_EQ(ui::cellAt(1, 5).attr, 0x74);  // foreground red
}

TEST_F(WindowTest, PrintWrapsAtTheEdgeAndScrollsAtTheBottom) {
    ui::openWindow(0, 0, 3, 5, {ui::FrameStyle::Single, 0x07, 0x07, false});  // 2 rows of 4
    // "abcd" fills the first row and "ef" wraps to the second; the newline then scrolls "abcd" out
    // to make room for "XY".
    ui::print("abcdef\nXY");
    EXPECT_EQ(ui::rowText(1).substr(1, 4), "ef  ");
    EXPECT_EQ(ui::rowText(2).substr(1, 4), "XY  ");
    // printAt is cut at the inside edge instead of wrapping: from column 2 only "lo" fits, and the
    // frame character stays.
    ui::printAt(0, 2, 0x07, "long text");
    EXPECT_EQ(ui::rowText(1).substr(1, 5), "eflo\xB3");
}

TEST_F(WindowTest, ClosingInAnyOrderRestoresWhatWasUnder) {
    ui::putText(3, 0, "background row three with text", 0x1E);
    std::string before = ui::screenDump();
    ui::WindowId a = ui::openWindow(1, 2, 6, 20, {ui::FrameStyle::Double, 0x0B, 0x07, true});
    ui::print("window a");
    ui::WindowId b = ui::openWindow(2, 10, 8, 30, {ui::FrameStyle::Single, 0x70, 0x70, true});
    ui::print("window b");
    ui::WindowId c = ui::openWindow(4, 5, 5, 40, {ui::FrameStyle::None, 0x4F, 0x4F, false});
    // Window b goes while c still lies over it. Its top left corner had covered the last letter of
    // "window a" at column 10, which must come back.
    ui::closeWindow(b);
    EXPECT_EQ(ui::rowText(2).substr(3, 8), "window a");
    ui::closeWindow(a);
    EXPECT_EQ(ui::activeWindow(), c);
    ui::closeWindow(c);
    EXPECT_EQ(ui::screenDump(), before);
    EXPECT_EQ(ui::cellAt(3, 0).attr, 0x1E);
    // Column 21 was under the shadow of a and the inside of b, so both have to give back the old
    // attribute.
    EXPECT_EQ(ui::cellAt(3, 21).attr, 0x1E);
}

TEST_F(WindowTest, ExplodingWindowEndsAsThePlainWindow) {
    ui::WindowId id =
        ui::openExploding(3, 17, 15, 61, {ui::FrameStyle::DoubleTop, 0x70, 0x70, true});
    EXPECT_EQ(ui::cellAt(3, 17).ch, 0xD5);
    EXPECT_EQ(ui::cellAt(15, 61).ch, 0xBE);
    EXPECT_EQ(ui::cellAt(16, 62).attr, ui::kAttrShadow);
    ui::closeImploding(id);
    EXPECT_EQ(ui::cellAt(3, 17).ch, ' ');
    EXPECT_FALSE(ui::windowIsOpen(id));
}

TEST_F(WindowTest, ScrollAndClearToEndOfLine) {
    ui::openWindow(0, 0, 4, 6, {ui::FrameStyle::Single, 0x07, 0x07, false});
    ui::printAt(0, 0, 0x07, "one");
    ui::printAt(1, 0, 0x07, "two");
    // The inside has three rows. "two" moves from row 1 to row 0, then down two to row 2, which is
    // screen row 3.
    ui::scrollUp(1);
    EXPECT_EQ(ui::rowText(1).substr(1, 3), "two");
    ui::scrollDown(2);
    EXPECT_EQ(ui::rowText(3).substr(1, 3), "two");
    ui::gotoRC(2, 1);
    ui::printAt(2, 0, 0x07, "abcde");
    ui::gotoRC(2, 2);
    ui::clearToEol();
    EXPECT_EQ(ui::rowText(3).substr(1, 5), "ab   ");
}

TEST_F(WindowTest, ScreenGrowsOnlyWhenTheBackendCanShowIt) {
    // A refused size changes nothing: the row count stays at 25.
    EXPECT_FALSE(ui::setScreenRows(43));  // the headless backend shows 25
    EXPECT_EQ(ui::screenRows(), 25);
    ui::HeadlessBackend tall(50);
    ui::initScreen(tall);
    EXPECT_TRUE(ui::setScreenRows(50));
    EXPECT_EQ(ui::screenRows(), 50);
    EXPECT_TRUE(ui::setScreenRows(25));
}

}  // namespace

namespace {

TEST_F(WindowTest, SavedScreenComesBackWhole) {
    ui::putText(0, 0, "top line", 0x1E);
    ui::openWindow(2, 2, 5, 20, {ui::FrameStyle::Single, 0x0B, 0x07, true});
    ui::print("inside");
    std::string before = ui::screenDump();
    auto saved = ui::saveScreen();
    ui::clearScreen(0x07);
    ui::printAt(0, 0, 0x4F, "changed");
    ui::restoreScreen(saved);
    EXPECT_EQ(ui::screenDump(), before);
    EXPECT_EQ(ui::cellAt(0, 0).attr, 0x1E);
}

}  // namespace

namespace {

// Counts what reaches the terminal.
class CountingBackend : public ui::HeadlessBackend {
public:
    // Adds up cells, not calls, so the total does not depend on how the screen is split into draw
    // calls.
    void draw(int, int, const ui::Cell*, int count) override { drawn += count; }
    int drawn = 0;
};

TEST(SuspendedScreenTest, NothingIsDrawnWhileAChildHasTheTerminal) {
    CountingBackend terminal;
    ui::initScreen(terminal);
    // Brings the terminal up to date first, so that the count taken next is a steady baseline.
    ui::present();
    int before = terminal.drawn;
    ui::suspendScreen();
    ui::putText(0, 0, "hidden", 0x07);
    terminal.pushKey('x');
    EXPECT_EQ(ui::readKey(), 'x');
    EXPECT_EQ(terminal.drawn, before);
    ui::resumeScreen();
    EXPECT_EQ(terminal.drawn, before + 80 * 25);  // everything again
    // This test runs without the fixture, so it resets the screen itself before the local backend
    // is destroyed.
    ui::resetScreen();
}

}  // namespace
