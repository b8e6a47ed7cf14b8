/*
 * Runs the flags, mouse and video pull-downs with queued keys and checks what each choice does to
 * the config, the item texts, which items can be chosen, and the screen. Menu items point at their
 * text strings, so an action that changes a text changes what the menu shows. Choosing one item
 * can also lock or free another, and these locks have to be set once from the config before a menu
 * runs. Keys must be queued before runMenu, because waiting on an empty queue ends the run with an
 * exception.
 */
#include "settings/status_flags.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "platform/speaker.h"
#include "settings/config.h"
#include "settings_fixture.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/window.h"

namespace {

using settings::config;
using ::testing::HasSubstr;
namespace key = ui::key;

// The attribute expected on the screen for an item that cannot be chosen.
constexpr uint8_t kNotChoosable = 0x06;

// The three pull-downs as the main menu has them, each run on its own.
class StatusFlagsTest : public settings_test::SettingsTest {
protected:
    // The order matters: the items are added first, then the menus are registered so that items
    // can be found by tag, and only then are the starting locks applied to them.
    void SetUp() override {
        SettingsTest::SetUp();
        flags = pullDown(1, 34, 8, 49);
        // Only the first pair names its type; the list's element type is deduced from it and the
        // others convert.
        for (auto [tag, hot] : {std::pair{51, 'C'}, {52, 'D'}, {53, 'H'}, {54, 'R'}, {55, 'M'}}) {
            add(flags, tag, hot, settings::statusText(tag), settings::statusItem);
        }
        mouse = pullDown(1, 46, 4, 61);
        add(mouse, 71, 'M', settings::statusText(71), settings::mouseItem);
        add(mouse, 72, 'F', settings::statusText(72), settings::mouseItem);
        video = pullDown(1, 54, 5, 69);
        for (auto [tag, hot] : {std::pair{81, '2'}, {82, '4'}, {83, '5'}}) {
            add(video, tag, hot, &videoTexts[tag - 81], settings::videoItem);
        }
        for (ui::Menu* menu : {&flags, &mouse, &video}) ui::registerMenuTree(*menu);
        settings::applyInitialItemStates();
    }

    static ui::Menu pullDown(int top, int left, int bottom, int right) {
        ui::Menu menu;
        menu.top = top;
        menu.left = left;
        menu.bottom = bottom;
        menu.right = right;
        menu.frame = {ui::FrameStyle::DoubleTop, 0x0B, 0x10, true};
        return menu;
    }

    static void add(ui::Menu& menu, int tag, char hot, std::string* text, void (*action)()) {
        ui::MenuItem item;
        // Rows count from 0 inside the frame: Crash, the first item of a menu whose top is 1,
        // appears on screen row 2.
        item.row = static_cast<int>(menu.items.size());
        item.text = text;
        item.hotKey = hot;
        item.tag = tag;
        item.action = action;
        menu.items.push_back(item);
    }

    // Chooses by hot keys, then leaves the pull-down.
    void choose(ui::Menu& menu, std::initializer_list<ui::Key> hotKeys) {
        // Esc is queued last to leave the menu. If an action opened a window, that window would
        // take the Esc instead, so this suits only choices that open none; the check on pending
        // keys shows that every key was used.
        for (ui::Key k : hotKeys) keys.pushKey(k);
        keys.pushKey(key::kEsc);
        ui::runMenu(menu);
        EXPECT_EQ(keys.pendingKeys(), 0u);
    }

    // The tag must belong to a registered menu, since the found item is used without a check.
    static bool choosable(int tag) { return ui::findItem(tag)->choosable; }
    static const std::string& text(int tag) { return *settings::statusText(tag); }

    ui::Menu flags, mouse, video;
    // The video items hold pointers into this array, so it has to last as long as the menus.
    std::string videoTexts[3] = {"25 lines", "43 lines", "50 lines"};
};

// The word starts as 0x0983 with Crash on and Hold locked. C clears 0x0002, giving 0x0981 and
// freeing Hold; H then sets 0x0200, giving 0x0B81 and locking Crash. Choosing Hold again takes
// 0x0200 away and frees Crash.
TEST_F(StatusFlagsTest, CrashAndHoldExcludeEachOther) {
    EXPECT_FALSE(choosable(53));
    choose(flags, {'H'});  // not choosable: nothing happens
    EXPECT_EQ(config().statusFlags, 0x0983);

    choose(flags, {'C'});
    EXPECT_EQ(config().statusFlags, 0x0981);
    EXPECT_EQ(text(51), "Crash    NO ");
    EXPECT_TRUE(choosable(53));

    // No Esc is queued, so the menu is still open when the screen is examined.
    keys.pushKey('H');
    screenWhenWaiting([&] { ui::runMenu(flags); });
    EXPECT_EQ(config().statusFlags, 0x0B81);
    EXPECT_EQ(text(53), "Hold     YES");
    EXPECT_FALSE(choosable(51));
    EXPECT_EQ(attrAt(2, 35), kNotChoosable);  // Crash, drawn at once
    closeEverything();
    // The reset clears the kit's state, so the menu is registered again before its items are
    // looked up by tag.
    ui::registerMenuTree(flags);

    choose(flags, {'H'});
    EXPECT_EQ(config().statusFlags, 0x0981);
    EXPECT_TRUE(choosable(51));
}

TEST_F(StatusFlagsTest, StoredHoldMakesCrashNotChoosableAtStart) {
    config().statusFlags = 0x0B81;
    // Setting the config directly goes past the menu actions, so the texts and the locks have to
    // be brought into line by hand.
    settings::syncStatusTexts();
    settings::applyInitialItemStates();
    EXPECT_FALSE(choosable(51));
    EXPECT_EQ(text(51), "Crash    NO ");
}

// Direct flips 0x0400 alone: 0x0983 becomes 0x0D83 and then 0x0983 again. Rq-Msg lives in
// thanksEnabled, so the word does not move with it.
TEST_F(StatusFlagsTest, DirectTwiceRestoresTheWordAndRqMsgToggles) {
    choose(flags, {'D'});
    EXPECT_EQ(config().statusFlags, 0x0D83);
    EXPECT_EQ(text(52), "Direct   YES");
    choose(flags, {'D', 'M'});
    EXPECT_EQ(config().statusFlags, 0x0983);
    EXPECT_EQ(text(52), "Direct   NO ");
    EXPECT_EQ(config().thanksEnabled, 0);
    EXPECT_EQ(text(55), "Rq-Msg   NO ");
}

TEST_F(StatusFlagsTest, RescanWithFrontdoorOnlyToggles) {
    config().mailerType = "Frontdoor";
    choose(flags, {'R'});
    EXPECT_EQ(config().rescanEnabled, 0);
    EXPECT_EQ(text(54), "Rescan   NO ");
    choose(flags, {'R'});  // no window would have a key for it
    EXPECT_EQ(config().rescanEnabled, 1);
    EXPECT_EQ(text(54), "Rescan   YES");
}

TEST_F(StatusFlagsTest, RescanWithBinkleyAsksForTheCommandWhenSwitchedOn) {
    config().mailerType = "Binkley   ";
    config().rescanCommand = "binkd -q";
    // The blanks after "Binkley" do not matter, and switching off needs no command, so the closing
    // Esc reaches the menu.
    choose(flags, {'R'});  // switched off: no window
    EXPECT_EQ(config().rescanEnabled, 0);

    keys.pushKey('R');
    const std::string screen = screenWhenWaiting([&] { ui::runMenu(flags); });
    EXPECT_THAT(ui::rowText(9), HasSubstr(" Enter Rescan_CMD:"));
    // The stored command has eight characters; the ninth cell is the blank after it.
    EXPECT_EQ(textAt(9, 6 + 19, 9), "binkd -q ");
    EXPECT_EQ(platform::beepCount(), 1);
    EXPECT_EQ(attrAt(11, 73), ui::kAttrShadow);
}

TEST_F(StatusFlagsTest, RescanCommandKeepsItsCaseAndIsTrimmed) {
    config().mailerType = "binkley";
    config().rescanCommand = "binkd";
    // Off at the start, so that R switches rescan on and opens the command window.
    config().rescanEnabled = 0;
    keys.pushKey('R');
    // Typing continues after the stored "binkd" instead of replacing it; the two blanks at the end
    // are trimmed. Enter then closes the window and Esc the menu.
    keys.type(" -c /etc/Binkd.conf  ");
    keys.pushKeys({key::kEnter, key::kEsc});
    ui::runMenu(flags);
    EXPECT_EQ(config().rescanCommand, "binkd -c /etc/Binkd.conf");
    EXPECT_FALSE(ui::cursorVisible());
}

TEST_F(StatusFlagsTest, MouseOnAndOffLeavesFullNotChoosable) {
    EXPECT_FALSE(choosable(72));
    choose(mouse, {'M'});
    EXPECT_EQ(text(71), "Mouse    ON ");
    EXPECT_TRUE(choosable(72));
    EXPECT_EQ(ui::mouseMode(), ui::MouseMode::PointAndShoot);

    choose(mouse, {'F'});
    EXPECT_EQ(text(72), "Full     ON ");
    EXPECT_EQ(ui::mouseMode(), ui::MouseMode::Full);

    // Switching the mouse off locks Full but leaves its text at ON, so the text alone does not
    // tell which mode is active.
    choose(mouse, {'M'});
    EXPECT_EQ(text(71), "Mouse    OFF");
    EXPECT_FALSE(choosable(72));
    EXPECT_EQ(text(72), "Full     ON ");
    EXPECT_EQ(ui::mouseMode(), ui::MouseMode::Off);

    choose(mouse, {'M'});  // point and shoot, whatever Full says
    EXPECT_EQ(ui::mouseMode(), ui::MouseMode::PointAndShoot);
}

TEST_F(StatusFlagsTest, WithoutAMouseOnlyTheTextsChange) {
    // Without a reported mouse the texts and the lock on Full still follow the choices, while the
    // mode stays Off.
    keys.setMouseReported(false);
    choose(mouse, {'M', 'F'});
    EXPECT_EQ(text(71), "Mouse    ON ");
    EXPECT_EQ(text(72), "Full     ON ");
    EXPECT_TRUE(choosable(72));
    EXPECT_EQ(ui::mouseMode(), ui::MouseMode::Off);
}

TEST_F(StatusFlagsTest, VideoLinesChangeOnlyWhereTheyFit) {
    // The screen has 25 rows, so neither 50 nor 43 lines fit and both choices leave it as it is.
    choose(video, {'5', '4'});
    EXPECT_EQ(ui::screenRows(), 25);

    // A second backend with room for 50 rows takes over the screen, so the keys from here on are
    // queued on it and not on `keys`.
    ui::HeadlessBackend tall(50);
    ui::initScreen(tall);
    tall.pushKeys({'5', key::kEsc});
    ui::runMenu(video);
    EXPECT_EQ(ui::screenRows(), 50);
    tall.pushKeys({'4', key::kEsc});
    ui::runMenu(video);
    EXPECT_EQ(ui::screenRows(), 43);
    tall.pushKeys({'2', key::kEsc});
    ui::runMenu(video);
    EXPECT_EQ(ui::screenRows(), 25);
    EXPECT_FALSE(ui::cursorVisible());
}

}  // namespace
