/*
 * Runs the whole program start against a scripted keyboard and a recorded screen, from the splash
 * through the settings check to setup, the main menu or an abort. Each test prepares the settings
 * file or its path, queues every key in the order the screens will ask for them, and only then
 * calls startVaro. That call ends by exception: QuitCalled when the program quits, KeysExhausted
 * when it still waits for a key after the script is used up. Afterwards the tests look at the
 * recorded screens, the run's settings and the files in the temporary directory.
 */
#include "app/startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/main_menu.h"
#include "app/quit.h"
#include "as_nobody.h"
#include "core_fixture.h"
#include "message_bytes.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "settings/config.h"
#include "settings/settings_file.h"
#include "ui/help_line.h"
#include "ui/keys.h"

namespace {

// A type of its own, so that EXPECT_THROW can tell a real quit from a script that ran out of keys.
struct QuitCalled {};

class StartupTest : public varo_test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The path is set but no file is written here. A test that wants settings writes them
        // itself; otherwise the start finds none.
        setenv("VARO_SYS", dir.file("VARO.SYS").c_str(), 1);
        run.quitHandler = [] { throw QuitCalled{}; };
        // A quit clears the screen, so the texts shown before it can only be found among recorded
        // screens.
        keys.recordScreens(true);
    }
    void TearDown() override {
        // The environment belongs to the process, and a path left set would reach the tests that
        // follow.
        unsetenv("VARO_SYS");
        CoreTest::TearDown();
    }
    // Runs the start to its quit and checks what is left on the terminal: two sample rows blank
    // and the cursor visible again.
    void expectQuitWithClearedScreen() {
        EXPECT_THROW(app::startVaro(run), QuitCalled);
        EXPECT_EQ(ui::rowText(0), std::string(80, ' '));
        EXPECT_EQ(ui::rowText(10), std::string(80, ' '));
        EXPECT_TRUE(ui::cursorVisible());
    }

    varo_test::TempDir dir;
};

TEST_F(StartupTest, NoSettingsAndSetupLeftWithoutSavingAborts) {
    keys.pushKeys({' ', 'x', ui::key::kEsc, 'x'});  // splash, box, leave setup, box
    expectQuitWithClearedScreen();
    EXPECT_TRUE(keys.sawText("No VARO.SYS found!"));
    EXPECT_TRUE(keys.sawText("Let us do some SETUP..."));
    EXPECT_TRUE(keys.sawText("[ VARO Setup ]"));
    EXPECT_TRUE(keys.sawText("No VARO.SYS generated"));
    EXPECT_TRUE(keys.sawText("program aborting!!"));
}

// The parent directories do not exist, so the save fails. With no settings read earlier either,
// the start gives up after the editor.
TEST_F(StartupTest, SettingsInADirectoryThatCannotBeWrittenAbortAfterSetup) {
    setenv("VARO_SYS", dir.file("missing/dir/VARO.SYS").c_str(), 1);
    // Splash, box, choose Name and accept it, leave, save, the failed save's
    // box, the abort box.
    keys.pushKeys({' ', 'x', 'Y', ui::key::kEnter, ui::key::kEsc, ui::key::kEnter, 'x', 'x'});
    expectQuitWithClearedScreen();
    EXPECT_TRUE(keys.sawText("Could not save VARO.SYS!"));
    EXPECT_TRUE(keys.sawText("Not enogh disk space?"));
    EXPECT_TRUE(keys.sawText("No VARO.SYS generated"));
}

// A full settings file has 1500 bytes. One of 900 is found but too short, so setup opens, and
// leaving it without a save aborts just as with no file.
TEST_F(StartupTest, ShortSettingsFileMustBeChanged) {
    dir.write("VARO.SYS", std::string(900, '\0'));
    keys.pushKeys({' ', 'x', ui::key::kEsc, 'x'});
    expectQuitWithClearedScreen();
    EXPECT_TRUE(keys.sawText("VARO.SYS prior version 1.40!!"));
    EXPECT_TRUE(keys.sawText("You have to re-setup your VARO!"));
    EXPECT_TRUE(keys.sawText("Belive me, you HAVE TO CHANGE your setup!"));
    EXPECT_TRUE(keys.sawText("programm aborting!!"));
}

// End moves the cursor behind the built-in name, so the typed text is appended to it. The script
// stops on the main bar without quitting, which leaves the screen drawn for the checks on its
// rows.
TEST_F(StartupTest, SavingInTheSetupEditorGoesOnToTheMainMenu) {
    keys.pushKeys({' ', 'x', 'Y', ui::key::kEnd});
    keys.type(" Jr");
    keys.pushKeys({ui::key::kEnter, ui::key::kEsc, ui::key::kEnter});  // field, leave, save
    keys.pushKeys({ui::key::kRight});                                  // on the main bar: Setup
    EXPECT_THROW(app::startVaro(run), ui::KeysExhausted);
    EXPECT_EQ(textAt(0, 3, 4), "Main");
    EXPECT_EQ(textAt(ui::kHelpRow, 0, 37), "Setup and Save your system parameters");
    EXPECT_EQ(run.settings.path, dir.file("VARO.SYS")) << "from VARO_SYS";
    EXPECT_EQ(config().sysopName, std::string(settings::kBuiltInSysopName) + " Jr");
    std::string file = dir.read("VARO.SYS");
    // The file has its full fixed length however short the name is, and the name stands first,
    // ended by a newline.
    ASSERT_EQ(file.size(), 1500u);
    EXPECT_EQ(file.substr(0, config().sysopName.size() + 1), config().sysopName + "\n");
}

TEST_F(StartupTest, AReadOnlySettingsFileIsReadAndSaidToBeSo) {
    settings::Config stored = config();
    stored.sysopName = "Stored Name";
    dir.write("VARO.SYS", varo_test::asText(settings::encodeSettings(stored)));
    // Others may enter the directory and read the file, but write neither. That blocks the log as
    // well as the settings.
    chmod(dir.path().c_str(), 0755);
    chmod(dir.file("VARO.SYS").c_str(), 0444);
    // As an ordinary user, since root may write anything: splash, the
    // notice that the log beside it cannot be written, the box, then the
    // setup editor's save, which cannot write, and its box.
    keys.pushKeys({' ', 'x', 'x', 's', 'Y', ui::key::kEnter, ui::key::kEsc, ui::key::kEnter, 'x',
                   ui::key::kEsc});
    // Kept to show that the failed save leaves the stored bytes as they were. Unlike a start
    // without settings, this one goes back to the main menu after the failure, and the last Esc
    // quits there.
    const std::string old = dir.read("VARO.SYS");
    varo_test::runWherePermissionsBind({}, [this] {
        EXPECT_THROW(app::startVaro(run), QuitCalled);
        EXPECT_TRUE(keys.sawText("The log cannot be written: Permission denied"));
        EXPECT_TRUE(keys.sawText("VARO.SYS is read-only!"));
        EXPECT_TRUE(keys.sawText("Changes to the setup cannot be saved."));
        EXPECT_TRUE(keys.sawText("Could not save VARO.SYS!"));
        EXPECT_EQ(config().sysopName, "Stored Name");
    });
    EXPECT_EQ(dir.read("VARO.SYS"), old);
    chmod(dir.path().c_str(), 0700);
}

TEST_F(StartupTest, LeavingTheMainBarQuits) {
    // Zero bytes at the full length of 1500 pass the length check, so the splash leads straight to
    // the main bar with no box between.
    dir.write("VARO.SYS", std::string(1500, '\0'));
    keys.pushKeys({' ', ui::key::kEsc});
    expectQuitWithClearedScreen();
    EXPECT_TRUE(keys.sawText("QUIT"));
}

TEST_F(StartupTest, QuitItemQuits) {
    dir.write("VARO.SYS", std::string(1500, '\0'));
    keys.pushKeys({' ', 'q'});
    expectQuitWithClearedScreen();
}

// VARO_SYS still names VARO.SYS, which was not written. Had the start preferred it to the path in
// the run, the missing-file box would have appeared.
TEST_F(StartupTest, ASettingsPathGivenToTheRunIsTheOneRead) {
    dir.write("OTHER.SYS", std::string(1500, '\0'));
    run.settings.path = dir.file("OTHER.SYS");  // VARO_SYS names no file
    keys.pushKeys({' ', ui::key::kEsc});
    expectQuitWithClearedScreen();
    EXPECT_FALSE(keys.sawText("No VARO.SYS found!"));
    EXPECT_EQ(run.settings.path, dir.file("OTHER.SYS"));
}

}  // namespace

namespace {

TEST_F(StartupTest, EveryErrorBoxShownGoesIntoTheLogBesideTheSettings) {
    platform::setFixedClock(platform::ClockTime{1991, 3, 5, 9, 5, 7, 15});
    config().netmailPath = dir.file("netmail");
    // The directory exists but is empty, so Edit > Message has nothing to offer and shows its
    // error box.
    std::filesystem::create_directory(config().netmailPath);
    run.settings.path = dir.file("VARO.SYS");
    ASSERT_TRUE(settings::writeSettings(run.settings));
    run.log = platform::Log(dir.file("VARO.LOG"));
    // Splash, Edit > Message with nothing waiting: its box, then the menu waits.
    keys.pushKeys({' ', 'e', 'm', 'x'});
    EXPECT_THROW(app::startVaro(run), ui::KeysExhausted);
    // Compared as a whole, so the box must give exactly one line and nothing else may be logged.
    // The stamp comes from the fixed clock and leaves out the year.
    EXPECT_EQ(dir.read("VARO.LOG"), "! 05 Mar 09:05:07 [" + std::to_string(getpid()) +
                                        "] No filerequest messages found\n");
    platform::setFixedClock(std::nullopt);
}

}  // namespace
