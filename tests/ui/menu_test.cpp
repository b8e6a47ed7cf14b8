/*
 * Runs menus from prepared keys and clicks and checks them in two ways: by the cells on the screen
 * and by a log that the items' hooks and functions write. A log entry is b (before), a (after) or
 * run, followed by the current tag, so its order shows how the current item moved. Tests that look
 * at an open menu either check from inside an item function or let the keys run out, since the
 * exception leaves the menu on the screen. Esc or ui::leaveMenu ends a run normally.
 */
#include "ui/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/headless_fixture.h"
#include "ui/keys.h"
#include "ui/window.h"

namespace {

using ui::Key;
using ui::Menu;
using ui::MenuItem;
namespace key = ui::key;

constexpr uint8_t kText = 0x07;
constexpr uint8_t kHot = 0x0E;
constexpr uint8_t kBar = 0x71;
constexpr uint8_t kDisabled = 0x06;

// A bar like the program's: Main and Request open pull-downs, Edit cannot
// be chosen, Setup and Quit run functions. Every hook writes the current
// tag into the log.
class MenuTest : public varo_test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // The initial tag 10 puts the bar on Main whenever the menu is run, which is why the logs
        // start with b10.
        bar = menu(0, 0, 0, 78, {}, 10);
        bar.horizontal = true;
        bar.items = {item(0, 3, texts[0], 'M', 10), item(0, 10, texts[1], 'E', 40),
                     item(0, 18, texts[2], 'R', 30), item(0, 28, texts[3], 'S', 20),
                     item(0, 35, texts[4], 'Q', 90)};
        // The bar keeps the address of a fixture member. The assignment to mainPull further down
        // replaces its contents but not its address, so the order does no harm.
        bar.items[0].pullDown = &mainPull;
        bar.items[1].choosable = false;
        bar.items[2].pullDown = &requestPull;
        // Replaces the logging function that item() installed, so choosing Quit leaves no "run90"
        // in the log.
        bar.items[4].action = [] { ui::leaveMenu(); };
        mainPull = pullDown(1, 2, 4, 17);
        mainPull.items = {item(0, 1, texts[5], 'A', 11), item(1, 1, texts[6], 'D', 12)};
        requestPull = pullDown(1, 17, 5, 32);
        requestPull.items = {item(0, 1, texts[7], 'R', 31), item(1, 1, texts[8], 'C', 32),
                             item(2, 1, texts[9], 'G', 33)};
        requestPull.items[1].choosable = false;
    }

    MenuItem item(int row, int col, const std::string& text, char hotKey, int tag) {
        MenuItem made;
        made.row = row;
        made.col = col;
        made.text = text;
        made.hotKey = hotKey;
        made.tag = tag;
        // The hooks log ui::currentTag() and not the `tag` passed in, so the tests also check
        // which item the menu holds as current when it calls them.
        made.action = [this] { log.push_back("run" + std::to_string(ui::currentTag())); };
        made.before = [this] { log.push_back("b" + std::to_string(ui::currentTag())); };
        made.after = [this] { log.push_back("a" + std::to_string(ui::currentTag())); };
        return made;
    }

    static Menu menu(int top, int left, int bottom, int right, ui::WindowFrame frame,
                     int initialTag = 0) {
        Menu made;
        made.top = top;
        made.left = left;
        made.bottom = bottom;
        made.right = right;
        made.frame = frame;
        made.initialTag = initialTag;
        return made;
    }

    // Item positions count from the first cell inside the frame. With top 1 and left 2, the item
    // at (1,1) lands on screen cell (3,4). The unframed bar has no such offset.
    static Menu pullDown(int top, int left, int bottom, int right) {
        return menu(top, left, bottom, right, {ui::FrameStyle::DoubleTop, 0x0B, 0x10, true});
    }

    // The tag the last before-hook saw.
    std::string lastBefore() const {
        // Searches from the back, because run and after entries can follow the last before entry.
        for (auto at = log.rbegin(); at != log.rend(); ++at) {
            if ((*at)[0] == 'b') return *at;
        }
        return "";
    }

    std::string texts[10] = {"Main",  "Edit",     "Request",      "Setup", "QUIT",
                             "About", "Dosshell", "Request List", "Clear", "Get From"};
    Menu bar, mainPull, requestPull;
    std::vector<std::string> log;
};

TEST_F(MenuTest, BarDrawsTextHotKeysDisabledItemsAndTheBar) {
    EXPECT_THROW(ui::runMenu(bar), ui::KeysExhausted);
    EXPECT_EQ(textAt(0, 0, 40), "   Main   Edit    Request   Setup  QUIT ");
    // "Main" fills columns 3 to 6. The bar covers its hot-key letter too, so kHot does not show on
    // the current item.
    for (int col = 3; col <= 6; ++col) EXPECT_EQ(attrAt(0, col), kBar) << col;
    EXPECT_EQ(attrAt(0, 10), kDisabled);  // the hot-key letter too
    EXPECT_EQ(attrAt(0, 11), kDisabled);
    EXPECT_EQ(attrAt(0, 18), kHot);
    EXPECT_EQ(attrAt(0, 19), kText);
    EXPECT_EQ(log, std::vector<std::string>{"b10"});
}

TEST_F(MenuTest, BarKeysMoveWrapAndSkipWhatCannotBeChosen) {
    struct Case {
        std::vector<Key> keys;
        std::string current;
    };
    // Each case starts again from Main. Three times Right goes 10, 30, 20, 90, since Edit (40) is
    // passed over.
    const Case cases[] = {
        {{key::kRight}, "b30"},  // Edit skipped
        {{key::kLeft}, "b90"},   // wraps to the end
        {{key::kRight, key::kRight, key::kRight}, "b90"},
        {{key::kLeft, key::kRight}, "b10"},  // and back
        {{key::kEnd, key::kHome}, "b10"},
        {{key::kEnd}, "b90"},
        {{'e'}, "b10"},  // a hot key of an item that cannot be chosen does nothing
        {{'s'}, "b20"},  // any case
    };
    for (const Case& c : cases) {
        log.clear();
        for (Key k : c.keys) keys.pushKey(k);
        keys.pushKey(key::kEsc);
        ui::runMenu(bar);
        EXPECT_EQ(lastBefore(), c.current) << c.current;
    }
    // The log is cleared per case, so this is the 's' case alone: the hot key moves to Setup and
    // runs it at once. The Esc after it adds no second a20.
    EXPECT_EQ(log, (std::vector<std::string>{"b10", "a10", "b20", "run20", "a20"}));
    EXPECT_EQ(textAt(0, 0, 80), std::string(80, ' '));
}

TEST_F(MenuTest, PullDownsOpenMoveSwitchAndClose) {
    // These checks sit inside the item function because bar and pull-down are both on the screen
    // only while it runs; after runMenu returns they are gone.
    mainPull.items[1].action = [this] {
        log.push_back("run" + std::to_string(ui::currentTag()));
        ui::FrameChars frame = ui::frameChars(ui::FrameStyle::DoubleTop);
        EXPECT_EQ(ui::cellAt(1, 2).ch, frame.tl);
        EXPECT_EQ(attrAt(1, 2), 0x0B);
        EXPECT_EQ(attrAt(2, 18), ui::kAttrShadow);
        EXPECT_EQ(textAt(3, 4, 8), "Dosshell");
        EXPECT_EQ(attrAt(3, 4), kBar);
        EXPECT_EQ(attrAt(2, 4), kHot);
        EXPECT_EQ(attrAt(2, 5), kText);
        EXPECT_EQ(attrAt(0, 3), kBar);  // the bar stays on Main
    };
    // The first Down opens Main's pull-down on 11, the next goes to 12 and the third wraps to 11.
    // 'd' jumps to 12 and runs it. Right switches to Request's pull-down on 31, Down skips 32 to
    // reach 33, and Left returns to 11. The first Esc closes the pull-down, the second the bar.
    keys.pushKeys({key::kDown, key::kDown, key::kDown, 'd', key::kRight, key::kDown, key::kLeft,
                   key::kEsc, key::kEsc});
    ui::runMenu(bar);
    // a12 comes twice: once when the function returns and once when Right leaves the item.
    // Switching sideways calls no hooks of the bar's items, so b31 follows directly without b30.
    // The closing b10 has no a10, because Esc on the bar ends the run without an after-hook.
    EXPECT_EQ(log, (std::vector<std::string>{"b10", "a10", "b11", "a11", "b12", "a12", "b11", "a11",
                                             "b12", "run12", "a12", "a12", "b31", "a31", "b33",
                                             "a33", "b11", "a11", "b10"}));
    EXPECT_EQ(textAt(1, 0, 40), std::string(40, ' '));
    // The cell that lay under the shadow has its old attribute again.
    EXPECT_EQ(attrAt(2, 18), 0x07);
}

TEST_F(MenuTest, EscInAPullDownReturnsToTheBarAndEnterChooses) {
    keys.pushKeys({key::kEnter, key::kEsc, key::kRight, key::kEnter, key::kEnter});
    EXPECT_THROW(ui::runMenu(bar), ui::KeysExhausted);
    // Opening a pull-down counts as leaving the bar item: a10 comes before b11, and b10 is called
    // again when Esc returns to the bar.
    EXPECT_EQ(log, (std::vector<std::string>{"b10", "a10", "b11", "a11", "b10", "a10", "b30", "a30",
                                             "b31", "run31", "a31"}));
    EXPECT_EQ(textAt(2, 19, 12), "Request List");
    EXPECT_EQ(attrAt(3, 19), kDisabled);  // "Clear" in the pull-down
}

TEST_F(MenuTest, LeaveMenuEndsTheRunAfterTheFunction) {
    keys.pushKeys({'q', 'x'});
    ui::runMenu(bar);
    // 'x' stays unread, so the run ended straight after Quit's function. With no menu running the
    // current tag is 0.
    EXPECT_EQ(keys.pendingKeys(), 1u);
    EXPECT_EQ(ui::currentTag(), 0);
}

TEST_F(MenuTest, MouseChoosesItemsAndAClickOutsideClosesThePullDown) {
    // Without a successful reset the mode would stay off and the clicks would be dropped.
    ASSERT_TRUE(ui::resetMouse());
    ui::setMouseMode(ui::MouseMode::PointAndShoot);
    keys.pushClick(0, 20);   // Request opens
    // "Get From" covers columns 19 to 26 of screen row 4, so column 30 misses it while column 22
    // hits it.
    keys.pushClick(4, 30);   // inside the pull-down, beside the items: nothing
    keys.pushClick(4, 22);   // "Get From" runs
    keys.pushClick(3, 19);   // "Clear" cannot be chosen
    keys.pushClick(12, 60);  // outside: back to the bar
    keys.pushClick(0, 29);   // Setup runs
    keys.pushKey(key::kEsc);
    ui::runMenu(bar);
    // The second a33 comes from the click outside, which leaves the item. The clicks beside the
    // items and on "Clear" log nothing.
    EXPECT_EQ(log,
              (std::vector<std::string>{"b10", "a10", "b30", "a30", "b31", "a31", "b33", "run33",
                                        "a33", "a33", "b30", "a30", "b20", "run20", "a20"}));
}

// A status item gives itself a new text and frees its neighbour, as the
// message-flag items do.
TEST_F(MenuTest, ItemTextsSetByTagShowAtOnce) {
    // No initial tag is given here, and the menu opens on its first item, 51.
    Menu flags = pullDown(1, 34, 8, 49);
    flags.items = {item(0, 1, "Crash    YES", 'C', 51), item(1, 1, "Hold     NO ", 'H', 53)};
    flags.items[1].choosable = false;
    flags.items[0].action = [&] {
        // `flags` is not registered with registerMenuTree; its tags are found because the menu is
        // running.
        ui::setItemText(51, "Crash    NO ");
        ui::setChoosable(53, true);
        EXPECT_EQ(textAt(2, 36, 12), "Crash    NO ");
        EXPECT_EQ(attrAt(3, 36), kDisabled);  // drawn again once the function returns
    };
    keys.pushKeys({key::kDown, 'c'});  // Down finds nothing else to go to
    EXPECT_THROW(ui::runMenu(flags), ui::KeysExhausted);
    EXPECT_EQ(log, (std::vector<std::string>{"b51", "a51"}));
    EXPECT_EQ(attrAt(3, 36), kHot);
    EXPECT_EQ(attrAt(3, 37), kText);
}

// The setup editor's shape: a vertical menu as its own root with an opening
// function, a 14-column bar, and a nested menu run from an item function.
TEST_F(MenuTest, VerticalRootWithOpeningFunctionAndANestedMenu) {
    std::string mailer = "Mailer      :", netmail = "Netmailpath :", swapping = "SWapping    :";
    std::string swapOn = "Swapping    :", ems = "Use EMS     :";
    Menu setup = menu(4, 5, 17, 73, {ui::FrameStyle::DoubleTop, 0x0B, 0x00, true}, 101);
    setup.items = {item(1, 0, mailer, 'M', 100), item(2, 0, netmail, 'N', 101),
                   item(3, 0, swapping, 'W', 110)};
    // The labels are 13 characters long and start at screen column 6. A width of 14 takes the bar
    // one cell past them, to column 19.
    for (MenuItem& it : setup.items) it.barWidth = 14;
    int opened = 0;
    setup.onOpen = [&] {
        ++opened;
        // Positions count inside the window just opened, so (1,15) is screen cell (6,21).
        ui::printAt(1, 15, 0x03, "Frontdoor");
    };
    Menu swap = menu(14, 11, 20, 67, setup.frame, 120);
    swap.items = {item(1, 0, swapOn, 'S', 120), item(2, 0, ems, 'E', 121)};
    swap.items[0].action = [&] {
        log.push_back("run" + std::to_string(ui::currentTag()));
        EXPECT_EQ(attrAt(8, 19), kBar);   // the outer bar, 14 columns over the label
        // The label starts at screen column 12, which puts the 'e' of "Use" in column 14 and the
        // 'E' of "EMS" in column 16.
        EXPECT_EQ(attrAt(17, 16), kHot);  // the E of EMS, not the e of Use
        EXPECT_EQ(attrAt(17, 14), kText);
    };
    setup.items[2].action = [&] {
        ui::runMenu(swap);
        // Once the nested menu returns, the current item and the window that printAt writes to are
        // the outer ones again: (3,15) is screen cell (8,21).
        EXPECT_EQ(ui::currentTag(), 110);
        EXPECT_EQ(ui::currentText(), swapping);
        ui::printAt(3, 15, 0x03, "Enabled ");
        EXPECT_EQ(textAt(8, 21, 8), "Enabled ");
    };
    // Up goes from 101 to 100, and the second Up wraps to 110. The first Enter opens the nested
    // menu and the next runs its item 120; one Esc then closes each menu.
    keys.pushKeys({key::kUp, key::kUp, key::kEnter, key::kEnter, key::kEsc, key::kEsc});
    ui::runMenu(setup);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"b101", "a101", "b100", "a100", "b110", "b120",
                                             "run120", "a120", "a110"}));
    EXPECT_EQ(textAt(6, 21, 9), std::string(9, ' '));  // the opening function's value went
}

TEST_F(MenuTest, FindItemSearchesRegisteredTrees) {
    EXPECT_EQ(ui::findItem(33), nullptr);
    // Registering the bar is enough to find 33, which lies in the pull-down that the bar's Request
    // item points to.
    ui::registerMenuTree(bar);
    ASSERT_NE(ui::findItem(33), nullptr);
    EXPECT_EQ(ui::findItem(33)->text, "Get From");
    ui::setChoosable(31, false);
    // The change shows in the fixture's own menu, so the registered tree refers to the items and
    // holds no copies.
    EXPECT_FALSE(requestPull.items[0].choosable);
    EXPECT_EQ(ui::findItem(999), nullptr);
    ui::unregisterMenuTree(bar);
    EXPECT_EQ(ui::findItem(33), nullptr);
}

}  // namespace
