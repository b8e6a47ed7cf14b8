/*
 * Drives the status, mouse and video pull-downs of the real main menu by hot key and checks what
 * each choice changes. A choice can show in several places that must agree: the config, the status
 * texts, whether a related item may be chosen, and the mouse mode or the number of screen rows.
 * The fixture builds the menu, looks up the pull-downs by tag and applies the starting states; the
 * tests then run one pull-down at a time. Running a menu reads keys until Esc leaves it, so keys
 * are queued first.
 */
#include "app/status_items.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "app/main_menu.h"
#include "app/menu_tags.h"
#include "platform/speaker.h"
#include "settings/config.h"
#include "settings/settings_fixture.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/window.h"

namespace {

using app::MenuTag;
using ::testing::HasSubstr;
namespace key = ui::key;

// The screen attribute expected where an item that cannot be chosen is drawn.
constexpr uint8_t kNotChoosable = 0x06;

// The three pull-downs of the real main menu, each run on its own.
class StatusItemsTest : public settings_test::SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        // The menu has to be built before the lookups, since pullDown uses what findItem returns
        // without a check for null.
        app::buildMainMenu(run);
        flags = pullDown(MenuTag::MsgStatus);
        mouse = pullDown(MenuTag::Mouse);
        video = pullDown(MenuTag::Video);
        // Makes Hold not choosable from the start, because Crash begins as YES.
        app::applyInitialItemStates(run.statusTexts);
    }

    static ui::Menu* pullDown(MenuTag barItem) {
        return ui::findItem(app::tagNumber(barItem))->pullDown;
    }

    // Chooses by hot keys, then leaves the pull-down.
    void choose(ui::Menu* menu, std::initializer_list<ui::Key> hotKeys) {
        for (ui::Key k : hotKeys) keys.pushKey(k);
        // Esc goes last, or the menu would go on waiting for keys. The check for no pending keys
        // then proves that every key was read, also one for an item that cannot be chosen.
        keys.pushKey(key::kEsc);
        ui::runMenu(*menu);
        EXPECT_EQ(keys.pendingKeys(), 0u);
    }

    static bool choosable(MenuTag tag) { return ui::findItem(app::tagNumber(tag))->choosable; }
    std::string text(MenuTag tag) const { return app::statusText(run.statusTexts, tag); }
    // What the menu item itself shows.
    static std::string shown(MenuTag tag) { return ui::findItem(app::tagNumber(tag))->text; }

    ui::Menu* flags = nullptr;
    ui::Menu* mouse = nullptr;
    ui::Menu* video = nullptr;
};

// Crash is bit 0x0002 of the status word and Hold is 0x0200. From 0x0983, Crash off gives 0x0981
// and Hold on gives 0x0B81; each blocks the other only while it is on, and both may be off.
TEST_F(StatusItemsTest, CrashAndHoldExcludeEachOther) {
    EXPECT_FALSE(choosable(MenuTag::Hold));
    choose(flags, {'H'});  // not choosable: nothing happens
    EXPECT_EQ(config().statusFlags, 0x0983);

    choose(flags, {'C'});
    EXPECT_EQ(config().statusFlags, 0x0981);
    EXPECT_EQ(text(MenuTag::Crash), "Crash    NO ");
    EXPECT_TRUE(choosable(MenuTag::Hold));

    // No Esc is queued here: the pull-down has to stay open so that the redrawn colour of Crash
    // can be read from the screen.
    keys.pushKey('H');
    screenWhenWaiting([&] { ui::runMenu(*flags); });
    EXPECT_EQ(config().statusFlags, 0x0B81);
    EXPECT_EQ(text(MenuTag::Hold), "Hold     YES");
    EXPECT_FALSE(choosable(MenuTag::Crash));
    EXPECT_EQ(attrAt(2, 36), kNotChoosable);  // Crash, drawn at once
    closeEverything();
    // The open menu was closed from outside, so its tree is registered again before the next run
    // and the lookups by tag.
    ui::registerMenuTree(run.menu.bar);

    choose(flags, {'H'});
    EXPECT_EQ(config().statusFlags, 0x0981);
    EXPECT_TRUE(choosable(MenuTag::Crash));
}

TEST_F(StatusItemsTest, StoredHoldMakesCrashNotChoosableAtStart) {
    config().statusFlags = 0x0B81;
    // The initial states are worked out from the texts alone, as the config is not passed to them.
    // The texts must therefore be brought up to date with the changed config first.
    app::syncStatusTexts(run.statusTexts, config());
    app::applyInitialItemStates(run.statusTexts);
    EXPECT_FALSE(choosable(MenuTag::Crash));
    EXPECT_EQ(text(MenuTag::Crash), "Crash    NO ");
}

// Direct is bit 0x0400: 0x0983 becomes 0x0D83 and then returns. Rq-Msg has a setting of its own
// and leaves the status word alone.
TEST_F(StatusItemsTest, DirectTwiceRestoresTheWordAndRqMsgToggles) {
    choose(flags, {'D'});
    EXPECT_EQ(config().statusFlags, 0x0D83);
    EXPECT_EQ(text(MenuTag::Direct), "Direct   YES");
    choose(flags, {'D', 'M'});
    EXPECT_EQ(config().statusFlags, 0x0983);
    EXPECT_EQ(text(MenuTag::Direct), "Direct   NO ");
    EXPECT_EQ(config().thanksEnabled, 0);
    EXPECT_EQ(text(MenuTag::RqMsg), "Rq-Msg   NO ");
}

// Rescan starts switched on, so the second choice switches it on again, the case in which Binkley
// would ask for a command.
TEST_F(StatusItemsTest, RescanWithFrontdoorOnlyToggles) {
    config().mailerType = "Frontdoor";
    choose(flags, {'R'});
    EXPECT_EQ(config().rescanEnabled, 0);
    EXPECT_EQ(text(MenuTag::Rescan), "Rescan   NO ");
    choose(flags, {'R'});  // no window would have a key for it
    EXPECT_EQ(config().rescanEnabled, 1);
    EXPECT_EQ(text(MenuTag::Rescan), "Rescan   YES");
}

TEST_F(StatusItemsTest, RescanWithBinkleyAsksForTheCommandWhenSwitchedOn) {
    // The trailing blanks here and the small letters in the next test must both still count as
    // Binkley.
    config().mailerType = "Binkley   ";
    config().rescanCommand = "binkd -q";
    choose(flags, {'R'});  // switched off: no window
    EXPECT_EQ(config().rescanEnabled, 0);

    keys.pushKey('R');
    const std::string screen = screenWhenWaiting([&] { ui::runMenu(*flags); });
    EXPECT_THAT(ui::rowText(9), HasSubstr(" Enter Rescan_CMD:"));
    // The field starts at column 25 with the stored command, and the ninth character is the blank
    // behind it.
    EXPECT_EQ(textAt(9, 6 + 19, 9), "binkd -q ");
    EXPECT_EQ(platform::beepCount(), 1);
    EXPECT_EQ(attrAt(11, 73), ui::kAttrShadow);
}

TEST_F(StatusItemsTest, RescanCommandKeepsItsCaseAndIsTrimmed) {
    config().mailerType = "binkley";
    config().rescanCommand = "binkd";
    // Starting from off makes the first R open the window. The typed text lands behind the stored
    // "binkd", and only the two blanks at the end are cut.
    config().rescanEnabled = 0;
    keys.pushKey('R');
    keys.type(" -c /etc/Binkd.conf  ");
    keys.pushKeys({key::kEnter, key::kEsc});
    ui::runMenu(*flags);
    EXPECT_EQ(config().rescanCommand, "binkd -c /etc/Binkd.conf");
    EXPECT_FALSE(ui::cursorVisible());
}

// Full keeps its own ON while the mouse is off, yet switching the mouse on again always begins
// with point and shoot.
TEST_F(StatusItemsTest, MouseOnAndOffLeavesFullNotChoosable) {
    EXPECT_FALSE(choosable(MenuTag::MouseFull));
    choose(mouse, {'M'});
    EXPECT_EQ(text(MenuTag::MouseOn), "Mouse    ON ");
    EXPECT_TRUE(choosable(MenuTag::MouseFull));
    EXPECT_EQ(ui::mouseMode(), ui::MouseMode::PointAndShoot);

    choose(mouse, {'F'});
    EXPECT_EQ(text(MenuTag::MouseFull), "Full     ON ");
    EXPECT_EQ(ui::mouseMode(), ui::MouseMode::Full);

    choose(mouse, {'M'});
    EXPECT_EQ(text(MenuTag::MouseOn), "Mouse    OFF");
    EXPECT_FALSE(choosable(MenuTag::MouseFull));
    EXPECT_EQ(text(MenuTag::MouseFull), "Full     ON ");
    EXPECT_EQ(ui::mouseMode(), ui::MouseMode::Off);

    choose(mouse, {'M'});  // point and shoot, whatever Full says
    EXPECT_EQ(ui::mouseMode(), ui::MouseMode::PointAndShoot);
}

TEST_F(StatusItemsTest, WithoutAMouseOnlyTheTextsChange) {
    keys.setMouseReported(false);
    // F works in the same run of the pull-down, because M makes Full choosable at once.
    choose(mouse, {'M', 'F'});
    EXPECT_EQ(text(MenuTag::MouseOn), "Mouse    ON ");
    EXPECT_EQ(text(MenuTag::MouseFull), "Full     ON ");
    EXPECT_TRUE(choosable(MenuTag::MouseFull));
    EXPECT_EQ(ui::mouseMode(), ui::MouseMode::Off);
}

TEST_F(StatusItemsTest, VideoLinesChangeOnlyWhereTheyFit) {
    // The fixture's screen has 25 rows, so neither 50 nor 43 fits and both choices leave it
    // unchanged.
    choose(video, {'5', '4'});
    EXPECT_EQ(ui::screenRows(), 25);

    ui::HeadlessBackend tall(50);
    ui::initScreen(tall);
    // The taller screen now reads the keys, so they go to it directly; choose would queue them on
    // the fixture's keyboard.
    tall.pushKeys({'5', key::kEsc});
    ui::runMenu(*video);
    EXPECT_EQ(ui::screenRows(), 50);
    tall.pushKeys({'4', key::kEsc});
    ui::runMenu(*video);
    EXPECT_EQ(ui::screenRows(), 43);
    tall.pushKeys({'2', key::kEsc});
    ui::runMenu(*video);
    EXPECT_EQ(ui::screenRows(), 25);
    EXPECT_FALSE(ui::cursorVisible());
}

}  // namespace
