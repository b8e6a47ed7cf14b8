/*
 * Runs the setup editor on scripted keys against a headless screen, then checks three things: the
 * cells it drew, the settings it left in memory and, where saving matters, VARO.SYS on disk. A
 * test either plays a whole session through edit, which must use up its script, or stops midway
 * through waitingAfter to look at the open windows. The second way leaves those windows standing,
 * so tests that go on to another session call closeEverything first, and restore the settings
 * where the earlier run could have changed them. Most scripts begin with a menu hot key and end
 * with Esc and the answer to the save question.
 */
#include "setup/setup_editor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/files.h"
#include "settings/config.h"
#include "settings/settings_file.h"
#include "settings/settings_fixture.h"
#include "ui/help_line.h"
#include "ui/keys.h"
#include "ui/window.h"

namespace {

using ::testing::HasSubstr;
namespace key = ui::key;

// The setup window's inside starts at screen row 5, column 6; values stand
// at its column 15.
constexpr int kInsideRow = 5;
constexpr int kValueCol = 6 + 15;

class SetupEditorTest : public settings_test::SettingsTest {
protected:
    // The editor works on the run's own settings and users, so what it changed can still be
    // checked there after it has returned.
    void runEditor() { setup::runSetupEditor(run.settings, run.users, run.log); }
    // Runs the editor on these keys; every key must be used.
    void edit(std::initializer_list<ui::Key> script) {
        for (ui::Key k : script) keys.pushKey(k);
        runEditor();
        // A script that is too short makes the backend throw KeysExhausted; this catches the
        // opposite case, an editor that returned before it read the last keys.
        EXPECT_EQ(keys.pendingKeys(), 0u);
    }
    // The screen once the editor waits after these keys.
    std::string waitingAfter(std::initializer_list<ui::Key> script) {
        for (ui::Key k : script) keys.pushKey(k);
        return screenWhenWaiting([this] { runEditor(); });
    }
    // Rows and columns count from the inside of the setup window: value(7, 6) reads screen row 12,
    // columns 21 to 26.
    static std::string value(int row, int length) {
        return textAt(kInsideRow + row, kValueCol, length);
    }
    bool saved() const { return platform::fileExists(dir.file("VARO.SYS")); }
};

TEST_F(SetupEditorTest, DrawsTheWindowWithItsValuesAndSummaries) {
    config().mailerType = "Frontdoor";
    config().baudRate = 2400;
    waitingAfter({});
    EXPECT_EQ(textAt(4, 59, 14), "[ VARO Setup ]");  // ends beside the corner
    EXPECT_EQ(attrAt(4, 59), 0x1E);
    EXPECT_EQ(textAt(kInsideRow + 1, 6, 13), "Mailer      :");
    EXPECT_EQ(attrAt(kInsideRow + 1, 6), 0x71);  // the bar starts on Mailer
    EXPECT_EQ(value(1, 9), "Frontdoor");
    EXPECT_EQ(attrAt(kInsideRow + 1, kValueCol), 0x03);
    EXPECT_EQ(value(5, 14), settings::kBuiltInSysopName);
    // The blanks after the number are part of the check: the value must be padded, so that a
    // longer one drawn before leaves nothing behind.
    EXPECT_EQ(value(7, 6), "2400  ");
    EXPECT_EQ(value(8, 28), "No filelists defined!       ");
    EXPECT_EQ(value(10, 23), "Disabled               ");
    EXPECT_EQ(attrAt(18, 75), ui::kAttrShadow);
}

// The three lists sit in slots 0, 3 and 6, so the count has to pass over empty slots instead of
// stopping at the first one. Slot 9 holds only blanks and must not raise the count to 4.
TEST_F(SetupEditorTest, SummariesCountTrimmedEntries) {
    struct Case {
        int lists;
        int packers;
        bool swap;
        std::string listText;
        std::string packerText;
        std::string swapText;
    };
    const Case cases[] = {
        {3, 0, false, "Defined 3 filelists           ", "No prgs defined!                      ",
         "Disabled               "},
        {0, 2, true, "No filelists defined!       ",
         "Defined 2 prg(s) for uncompressing             ", "Enabled                "},
    };
    for (const Case& c : cases) {
        config() = settings::defaultConfig();
        // The run of the case before was cut off while it waited, so its windows are still open.
        closeEverything();
        for (int n = 0; n < c.lists; ++n)
            config().filelists[n * 3].path = "/l/" + std::to_string(n);
        config().filelists[9].path = "   ";  // blanks only: not a list
        for (int n = 0; n < c.packers; ++n) config().packers[n].command = "unzip";
        config().swapEnabled = c.swap;
        waitingAfter({});
        EXPECT_EQ(value(8, c.listText.size()), c.listText);
        EXPECT_EQ(value(9, c.packerText.size()), c.packerText);
        EXPECT_EQ(value(10, c.swapText.size()), c.swapText);
        // The blanks are gone from the settings themselves, not just left out of the count.
        EXPECT_EQ(config().filelists[9].path, "");
    }
}

TEST_F(SetupEditorTest, LeavingAtOnceAsksNothing) {
    // If the save question came up, it would find no key left and the run would fail.
    edit({key::kEsc});
    EXPECT_FALSE(saved());
}

TEST_F(SetupEditorTest, ACancelledItemStillAsksToSave) {
    // N opens the path field, the first Esc cancels it and the second leaves the menu. The script
    // holds no answer, so the editor stops at the open question.
    const std::string screen = waitingAfter({'N', key::kEsc, key::kEsc});
    EXPECT_EQ(textAt(8, 27, 1), "\xD5");  // the box's corner: double top, single sides
    EXPECT_EQ(textAt(9, 29, 19), "Save changes [Y,n] ");
    EXPECT_EQ(attrAt(9, 29), 0x70);
}

TEST_F(SetupEditorTest, TheAnswerDecidesTheSaveAndTheValuesStayInMemory) {
    struct Case {
        ui::Key answer;
        bool saves;
    };
    for (const Case& c : {Case{key::kEnter, true}, Case{'y', true}, Case{key::kEsc, false},
                          Case{'N', false}, Case{'n', false}}) {
        config() = settings::defaultConfig();
        // A file saved for an earlier answer would otherwise make saved() true for the answers
        // that must not save.
        platform::removeFile(dir.file("VARO.SYS"));
        keys.type("Y Jr");  // hot key of "Your Name", then typed at its end
        edit({key::kEnter, key::kEsc, c.answer});
        EXPECT_EQ(config().sysopName, "Point Operator Jr") << c.answer;
        ASSERT_EQ(saved(), c.saves) << c.answer;
        if (c.saves) {
            // Reading into fresh settings with the same path shows what reached the disk; the
            // run's own settings hold the new name whether or not it was saved.
            settings::Settings read{.path = run.settings.path};
            ASSERT_EQ(settings::readSettings(read), settings::SettingsRead::Read);
            EXPECT_EQ(read.config.sysopName, "Point Operator Jr");
        }
    }
}

// The index keeps the byte offset at which each letter's names begin. The first line takes 28
// characters plus CR LF, so Hanna's line, the first under H, starts at 30.
TEST_F(SetupEditorTest, ASaveIndexesTheUserListOfTheRun) {
    dir.write("FIDOUSER.LST",
              "Boss, Bert          2:240/17\r\n"  // 30 bytes
              "Hub, Hanna          2:240/1\r\n");
    config().userlistPath = dir.path();
    config().userlistStamp = 1;  // not the list's: a save indexes it anyway
    keys.type("Y Jr");
    edit({key::kEnter, key::kEsc, 'y'});

    EXPECT_FALSE(run.users.disabled);
    EXPECT_TRUE(run.users.file.isOpen());
    EXPECT_EQ(run.users.index['B' - 'A'], 0);
    EXPECT_EQ(run.users.index['H' - 'A'], 30);
    // Two records of letter word and start: B at 0, H at 30.
    const std::vector<uint8_t> region = {'B', 0, 0, 0, 0, 0, 'H', 0, 30, 0, 0, 0};
    EXPECT_EQ(run.settings.indexRegion, region);
    // The index region begins at byte 1500 and is the last thing in the file: the rest from there
    // must equal its 12 bytes, two records of a two-byte letter and a four-byte start, low byte
    // first.
    EXPECT_EQ(settingsBytes().substr(1500), std::string(region.begin(), region.end()));
    EXPECT_NE(config().userlistStamp, 0);
}

TEST_F(SetupEditorTest, PathsKeepTheirCaseAndAreTrimmed) {
    // N is the hot key and everything after it is typed into the field; the two blanks at the end
    // are there to be trimmed.
    keys.type("N/var/Spool/Netmail  ");
    edit({key::kEnter, key::kEsc, 'n'});
    EXPECT_EQ(config().netmailPath, "/var/Spool/Netmail");
}

TEST_F(SetupEditorTest, AnAddressIsCheckedWhenTheFieldIsLeft) {
    keys.type("Ax");
    const std::string screen = waitingAfter({key::kEnter});
    EXPECT_THAT(screen, HasSubstr("Invalid Adress!"));

    closeEverything();
    config() = settings::defaultConfig();
    keys.type("Ax");
    // The box goes with a key; the field is edited again.
    keys.pushKeys({key::kEnter, key::kEnter, key::kBackspace, key::kBackspace, '4'});
    edit({key::kEnter, key::kEsc, 'n'});
    EXPECT_EQ(config().ownAddress, "2:240/5.4");
}

TEST_F(SetupEditorTest, OurOwnAddressMustBeWhole) {
    // Requests go from it: without zone or node each would go to ourselves,
    // and from zone 0 none could be written.
    for (const char* typed : {"240/5", "5", "2:240/", "3.4:1/2", "0:240/5"}) {
        closeEverything();
        config() = settings::defaultConfig();
        // Typed text is added to what the field holds, so the default has to go for each sample to
        // stand alone.
        config().ownAddress.clear();
        keys.type(std::string("A") + typed);
        EXPECT_THAT(waitingAfter({key::kEnter}), HasSubstr("Invalid Adress!")) << typed;
    }
}

TEST_F(SetupEditorTest, ChoosingBinkleyAsksForTheRescanCommand) {
    keys.pushKeys({'M', key::kDown, key::kEnter});
    keys.type("binkd -q");
    edit({key::kEnter, key::kEsc, 'n'});
    // The list entry is stored as it stands, with its three trailing blanks.
    EXPECT_EQ(config().mailerType, "Binkley   ");
    EXPECT_EQ(config().rescanCommand, "binkd -q");
}

TEST_F(SetupEditorTest, ChoosingFrontdoorDoesNotAsk) {
    config().mailerType = "Binkley";
    // The list starts on Binkley for a Binkley mailer.
    edit({'M', key::kUp, key::kEnter, key::kEsc, 'n'});
    EXPECT_EQ(config().mailerType, "Frontdoor");
}

// Whether to ask depends on the mailer type that is set once the list closes, not on a choice
// having been made in it.
TEST_F(SetupEditorTest, EscInTheMailerListWithBinkleySetStillAsks) {
    config().mailerType = "Binkley   ";
    const std::string screen = waitingAfter({'M', key::kEsc});
    EXPECT_THAT(ui::rowText(9), HasSubstr(" Enter Rescan_CMD:"));
    EXPECT_EQ(config().mailerType, "Binkley   ");
}

TEST_F(SetupEditorTest, MailerListOpensBesideTheMenu) {
    waitingAfter({'M'});
    EXPECT_EQ(textAt(9, 41, 9), "Frontdoor");
    // The bar opens on the first entry here, which is why a single Down reaches Binkley in the
    // other tests.
    EXPECT_EQ(attrAt(9, 41), 0x71);
    EXPECT_EQ(textAt(10, 41, 10), "Binkley   ");
}

TEST_F(SetupEditorTest, BaudRateListStartsOn9600) {
    edit({'B', key::kDown, key::kEnter, key::kEsc, 'n'});
    EXPECT_EQ(config().baudRate, 14400);
}

TEST_F(SetupEditorTest, FilelistFormKeepsPathCaseAndUppersAliases) {
    const std::string screen = waitingAfter({'L'});
    EXPECT_THAT(ui::rowText(3), HasSubstr("[ VARO Filelist-Setup ]"));
    EXPECT_EQ(textAt(5, 3, 12), " PATH & NAME");
    EXPECT_EQ(textAt(5, 59, 5), "ALIAS");
    EXPECT_EQ(textAt(7, 3, 3), " 0:");
    // Slot n stands on row 7 + n, so the last of the ten, slot 9, is on row 16.
    EXPECT_EQ(textAt(16, 3, 3), " 9:");
    EXPECT_EQ(textAt(23, 0, 35), "Press Ctrl-Enter to accept changes ");

    closeEverything();
    keys.type("L/home/Fido/nodes.zip");
    // Tab goes from the path to the alias of the same slot.
    keys.pushKey(key::kTab);
    keys.type("nodes");
    edit({key::kCtrlEnter, key::kEsc, 'n'});
    EXPECT_EQ(config().filelists[0].path, "/home/Fido/nodes.zip");
    EXPECT_EQ(config().filelists[0].alias, "NODES");
    // The form's own hint about Ctrl-Enter must not stay on the help line after the form has
    // closed.
    EXPECT_EQ(textAt(23, 0, 38), "Setup and Save your system parameters ");
}

// Both the field left with Down and the one still being edited go back to their old values.
// Leaving the form this way still leads to the save question, hence the final n.
TEST_F(SetupEditorTest, EscInAFormRestoresItsFields) {
    config().packers[1].command = "unzip -o";
    keys.type("P7z x");
    keys.pushKey(key::kDown);
    keys.type(" -q");
    edit({key::kEsc, key::kEsc, 'n'});
    EXPECT_EQ(config().packers[0].command, "");
    EXPECT_EQ(config().packers[1].command, "unzip -o");
}

TEST_F(SetupEditorTest, PackerFormTakesCommandsAsTyped) {
    keys.type("Punzip -o");
    edit({key::kCtrlEnter, key::kEsc, 'n'});
    EXPECT_EQ(config().packers[0].command, "unzip -o");
}

TEST_F(SetupEditorTest, SwappingMenuTogglesAndEditsOnlyWhileOn) {
    config().mailerType = "Frontdoor";
    // If P opened the path field while swapping is off, it would swallow the first Esc and the
    // script would end too early.
    edit({'W', 'E', 'P', key::kEsc, key::kEsc, 'n'});  // off: EMS and Path do nothing
    EXPECT_EQ(config().useEms, 0);

    closeEverything();
    // S switches swapping on first, and only then does E take effect.
    waitingAfter({'W', 'S', 'E'});
    EXPECT_THAT(ui::rowText(14), HasSubstr("[ Swapping ]"));
    EXPECT_EQ(textAt(16, 27, 3), "ON ");
    EXPECT_EQ(textAt(17, 27, 3), "YES");
    EXPECT_EQ(textAt(18, 27, 1), "/");
    EXPECT_EQ(config().swapEnabled, 1);
    EXPECT_EQ(config().useEms, 1);
}

TEST_F(SetupEditorTest, ClearingTheSwapPathLeavesTheRoot) {
    config().mailerType = "Frontdoor";
    config().swapEnabled = 1;
    config().swapPath = "/sw";
    // Three backspaces empty the field; accepting it empty stores the root.
    edit({'W', 'P', key::kBackspace, key::kBackspace, key::kBackspace, key::kEnter, key::kEsc,
          key::kEsc, 'n'});
    EXPECT_EQ(config().swapPath, "/");
}

// The room for the path depends on the mailer. Here it is 3 characters: /tmp has 4 and is refused,
// while /tm, one backspace later, just fits.
TEST_F(SetupEditorTest, ASwapPathTooLongForTheFileIsRefused) {
    config().mailerType = "Frontdoor";
    config().swapEnabled = 1;
    keys.pushKeys({'W', 'P'});
    keys.type("tmp");
    const std::string screen = waitingAfter({key::kEnter});
    EXPECT_THAT(screen, HasSubstr("Swap path too long for VARO.SYS!"));
    EXPECT_THAT(screen, HasSubstr("This mailer leaves room for 3 characters"));

    closeEverything();
    config().swapPath = "/";
    keys.pushKeys({'W', 'P'});
    keys.type("tmp");
    // The first Enter is refused, the second closes the box, and the third accepts the shortened
    // path.
    edit({key::kEnter, key::kEnter, key::kBackspace, key::kEnter, key::kEsc, key::kEsc, 'n'});
    EXPECT_EQ(config().swapPath, "/tm");
}

TEST_F(SetupEditorTest, AMailerWithLessRoomSetsTheSwapPathBack) {
    config().mailerType = "Frontdoor";
    config().swapPath = "/tm";
    config().rescanEnabled = 0;
    const std::string screen = waitingAfter({'M', key::kDown, key::kEnter});
    EXPECT_THAT(screen, HasSubstr("Swap path too long for this mailer!"));
    // The path is already back at the root while the box is still waiting for its key.
    EXPECT_EQ(config().swapPath, "/");
}

TEST_F(SetupEditorTest, TheCallersWindowIsActiveAgain) {
    const ui::WindowId main = ui::openWindow(1, 0, 22, 78, {});
    const ui::WindowId other = ui::openWindow(2, 2, 4, 10, {});
    // The window opened first is made active, so an editor that merely activated the newest
    // remaining window would fail here.
    ui::activateWindow(main);
    edit({'N', key::kEsc, key::kEsc, 'n'});
    EXPECT_EQ(ui::activeWindow(), main);
    EXPECT_TRUE(ui::windowIsOpen(other));
    EXPECT_FALSE(ui::cursorVisible());
}

}  // namespace

namespace {

TEST_F(SetupEditorTest, TheMailerItemExplainsTheTypesOnTheHelpLine) {
    ui::showHelpText("Setup and Save your system parameters");
    // The bar starts on Mailer; Down moves it to Netmailpath.
    waitingAfter({});
    EXPECT_EQ(textAt(23, 0, 80),
              "binkd: binkd/ifcico outbound (.req); Frontdoor, Binkley: FileRequest netmail    ");
    EXPECT_EQ(attrAt(23, 0), 0x07);
    ui::showHelpText("Setup and Save your system parameters");  // the run above was cut off
    waitingAfter({key::kDown});
    // Once the bar leaves Mailer, the caller's text has to be back on the line.
    EXPECT_EQ(textAt(23, 0, 38), "Setup and Save your system parameters ");
}

}  // namespace
