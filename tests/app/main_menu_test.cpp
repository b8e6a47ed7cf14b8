/*
 * Drives the main menu with scripted keys and checks what it leaves on the test screen:
 * characters, colour attributes and the help line. Each menu test builds the bar for the fixture's
 * run, queues keys and calls ui::runMenu. The loop is left by an exception, KeysExhausted once the
 * script is used up or QuitCalled from the quit handler, and the last screen is then read back.
 * The help texts are also checked directly through app::helpText, without running a menu.
 */
#include "app/main_menu.h"

#include <gtest/gtest.h>

#include "app/run.h"
#include "app/status_items.h"
#include "core_fixture.h"
#include "settings/config.h"
#include "ui/help_line.h"
#include "ui/keys.h"
#include "ui/menu.h"

namespace {

using app::MenuTag;

// Thrown by the test's quit handler, so that leaving through QUIT can be told from running out of
// keys.
struct QuitCalled {};

class MainMenuTest : public varo_test::CoreTest {
protected:
    void SetUp() override { CoreTest::SetUp(); }
    std::string helpLine() { return textAt(ui::kHelpRow, 0, 80); }
    // The help row is compared over its full 80 columns, so leftovers of a longer, earlier help
    // text would show up. A text longer than width is cut, not rejected.
    static std::string padded(std::string text, std::size_t width = 80) {
        text.resize(width, ' ');
        return text;
    }
};

TEST_F(MainMenuTest, EveryTagHasItsHelpText) {
    const std::pair<MenuTag, const char*> table[] = {
        {MenuTag::Main, "Main Menu - Info & Dosshell"},
        {MenuTag::About, "Information ABOUT VARO 1.40"},
        {MenuTag::Dosshell, "Shell to DOS"},
        {MenuTag::Setup, "Setup and Save your system parameters"},
        {MenuTag::Request, "Specify paramters & generate request messages"},
        {MenuTag::RequestList, "Filelists to VIEW & REQUEST files"},
        {MenuTag::Filelists, "Filelists to compare for NEW files"},
        {MenuTag::GetFrom, "Enter parameters from system to request from"},
        {MenuTag::Magic, "List of MAGIC-Filenames to request"},
        {MenuTag::Clear, "Clears the File-request buffer"},
        {MenuTag::SendMsg, "Generate the file-request message"},
        {MenuTag::Edit, "Edit menu"},
        {MenuTag::EditBuffer, "Edit request buffer"},
        {MenuTag::EditMessage, "Edit request messages in netmail directory"},
        {MenuTag::MsgStatus, "Status flags of the request message (HOLD,CRASH etc)"},
        {MenuTag::Crash, "Sets the 'CRASH' bit of the message"},
        {MenuTag::Direct, "Sets the 'DIRECT' bit of the message"},
        {MenuTag::Hold, "Sets the 'HOLD' bit of the message"},
        {MenuTag::RqMsg, "Enable/Disable sending the thanks message"},
        {MenuTag::SaveFlags, "Save the status flags"},
        {MenuTag::MouseOn, "Enables/Disables (point & shoot), if available, - guess what?"},
        {MenuTag::MouseFull, "Enables/Disables FULL mouse support (cursor movements & keyhits)"},
        {MenuTag::Video, "Set display lines EGA/VGA"},
        {MenuTag::Lines25, "Set normal display mode"},
        {MenuTag::Lines43, "Set EGA display mode (43 lines)"},
        {MenuTag::Lines50, "Set VGA display mode (50 lines)"},
        {MenuTag::Quit, "QUIT the VARO 1.40"},
    };
    for (const auto& [tag, text] : table)
        EXPECT_EQ(app::helpText(tag, config()), text) << app::tagNumber(tag);
    // Mouse only has to have some text. Rescan is missing from the table because its text depends
    // on the mailer type; the next test covers it.
    EXPECT_FALSE(app::helpText(MenuTag::Mouse, config()).empty());
}

TEST_F(MainMenuTest, RescanHelpFollowsTheMailerType) {
    // The name is matched without regard to case and anywhere in the string, so "my FRONTDOOR 2.2"
    // counts as Frontdoor. An empty type gets the Binkley text, while "binkd", which shares only
    // "bink" with it, gets the poll text.
    const std::pair<const char*, const char*> cases[] = {
        {"Frontdoor", "Enable/disable FD's rescann after creating the msg"},
        {"my FRONTDOOR 2.2", "Enable/disable FD's rescann after creating the msg"},
        {"Binkley   ", "Enable/disable Binkley mode rescan - execute rescan_cmd"},
        {"", "Enable/disable Binkley mode rescan - execute rescan_cmd"},
        {"binkd", "Enable/disable poll after creating the request"},
    };
    for (const auto& [mailer, text] : cases) {
        config().mailerType = mailer;
        EXPECT_EQ(app::helpText(MenuTag::Rescan, config()), text) << mailer;
    }
}

TEST_F(MainMenuTest, BarAndPullDownShowTheirPlacesColoursAndHelp) {
    ui::Menu& bar = app::buildMainMenu(run);
    app::applyInitialItemStates(run.statusTexts);
    // Move to Request, open it, go down to Clear; the keys then run out.
    keys.pushKeys({ui::key::kRight, ui::key::kRight, ui::key::kEnter, ui::key::kDown,
                   ui::key::kDown, ui::key::kDown, ui::key::kDown});
    // Two steps right go from Main over Setup to Request, and four steps down go from row 2 to
    // Clear on row 6.
    EXPECT_THROW(ui::runMenu(bar), ui::KeysExhausted);
    EXPECT_EQ(textAt(0, 3, 4), "Main");
    EXPECT_EQ(textAt(0, 72, 4), "QUIT");
    EXPECT_EQ(attrAt(0, 10), 0x0E);  // hot key S of Setup
    EXPECT_EQ(attrAt(0, 11), 0x07);
    EXPECT_EQ(attrAt(0, 18), 0x71);  // the bar on Request
    // The Request pull-down: rows 1 to 8, columns 17 to 32, its frame and shadow.
    EXPECT_EQ(ui::cellAt(1, 17).ch, 0xD5);
    EXPECT_EQ(attrAt(1, 17), 0x0B);
    EXPECT_EQ(ui::cellAt(8, 32).ch, 0xBE);
    // The shadow lies one column right of the frame (32 + 1) and one row below it (8 + 1).
    EXPECT_EQ(attrAt(4, 33), 0x08);
    EXPECT_EQ(attrAt(9, 20), 0x08);
    EXPECT_EQ(textAt(2, 19, 12), "Request List");
    EXPECT_EQ(textAt(6, 19, 5), "Clear");
    EXPECT_EQ(attrAt(6, 19), 0x71);
    EXPECT_EQ(helpLine(), padded("Clears the File-request buffer"));
}

TEST_F(MainMenuTest, HoldStartsNotChoosableInItsColour) {
    ui::Menu& bar = app::buildMainMenu(run);
    app::applyInitialItemStates(run.statusTexts);
    // The hot key opens the pull-down at once with Crash selected, as the help line below
    // confirms.
    keys.pushKeys({'g'});  // MsGstatus
    EXPECT_THROW(ui::runMenu(bar), ui::KeysExhausted);
    EXPECT_EQ(textAt(2, 36, 12), "Crash    YES");
    EXPECT_EQ(textAt(4, 36, 12), "Hold     NO ");
    EXPECT_EQ(attrAt(4, 37), 0x06);
    EXPECT_EQ(helpLine(), padded("Sets the 'CRASH' bit of the message"));
}

TEST_F(MainMenuTest, ItemsActOnTheRunTheyWereBuiltFor) {
    // Without an entry the buffer would be empty from the start and the check after Clear would
    // prove nothing.
    run.buffer.entries.push_back({"FILES", "PW"});
    run.quitHandler = [] { throw QuitCalled{}; };
    // The box is gone by the time runMenu is left, so its text can only be found in the recorded
    // screens.
    keys.recordScreens(true);
    ui::Menu& bar = app::buildMainMenu(run);
    EXPECT_EQ(&app::buildMainMenu(run), &bar) << "built once per run";
    // Request > Clear and its box, out of the pull-down, then QUIT.
    keys.pushKeys({'r', 'c', 'x', ui::key::kEsc, 'q'});
    EXPECT_THROW(ui::runMenu(bar), QuitCalled);
    EXPECT_TRUE(keys.sawText("Requestbuffer cleared!"));
    EXPECT_TRUE(run.buffer.empty());
    EXPECT_EQ(ui::rowText(0), std::string(80, ' ')) << "the screen is cleared before the handler";
}

}  // namespace
