// Where a run finds its settings and puts its log, end to end: a request
// from the command line reads the file of each source in turn, and the
// screens' start reads the system's file without calling it read-only and
// makes the user's file (and its directory) on the first save.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

#include "app/command_backend.h"
#include "app/command_line.h"
#include "app/startup.h"
#include "app/status_items.h"
#include "core_request_fixture.h"
#include "settings/config.h"
#include "settings/settings_file.h"
#include "settings/settings_location.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

namespace fs = std::filesystem;

struct QuitCalled {};

// The environment a test sets, put back afterwards.
class EnvironmentVariable {
public:
    explicit EnvironmentVariable(const char* name) : name_(name) {
        if (const char* value = std::getenv(name)) old_ = value;
        unsetenv(name);
    }
    ~EnvironmentVariable() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;
    void set(const std::string& value) { setenv(name_, value.c_str(), 1); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class SettingsPlaceTest : public varo_test::RequestTest {
protected:
    void SetUp() override {
        RequestTest::SetUp();
        home.set(dir.file("home"));
        config().sysopName = "Ann Operator";
        config().ownAddress = "2:240/5";
        config().mailerType = "Binkley";
    }

    // A settings file at `path` whose requests go to the netmail directory
    // `netmailName` of the test's directory.
    void settingsAt(const std::string& path, const std::string& netmailName) {
        fs::create_directories(fs::path(path).parent_path());
        fs::create_directories(dir.file(netmailName));
        settings::Settings file = run.settings;
        file.path = path;
        file.config.netmailPath = dir.file(netmailName);
        ASSERT_TRUE(settings::writeSettings(file));
    }

    int request(std::vector<std::string> before) {
        ui::initScreen(cli);
        before.insert(before.end(), {"request", "17", "FILES"});
        out.str("");
        err.str("");
        const int code = app::runCommandLine(before, out, err);
        ui::initScreen(keys);
        return code;
    }

    std::string userFile() const { return dir.file("home/.config/varo/VARO.SYS"); }

    EnvironmentVariable home{"HOME"};
    EnvironmentVariable xdg{"XDG_CONFIG_HOME"};
    EnvironmentVariable varoSys{"VARO_SYS"};
    std::ostringstream out;
    std::ostringstream err;
    std::ostringstream boxes;
    app::CommandLineBackend cli{boxes};
};

TEST_F(SettingsPlaceTest, TheCommandLineReadsTheFirstSourceThereAndLogsBesideIt) {
    settingsAt(dir.file("option/VARO.SYS"), "by-option");
    settingsAt(dir.file("env/VARO.SYS"), "by-env");
    settingsAt(dir.file("xdg/varo/VARO.SYS"), "by-xdg");
    settingsAt(userFile(), "by-home");
    varoSys.set(dir.file("env/VARO.SYS"));
    xdg.set(dir.file("xdg"));

    const struct {
        std::vector<std::string> options;
        std::string netmail;
        std::string log;
    } cases[] = {
        {{"--settings", dir.file("option/VARO.SYS")}, "by-option", "option/VARO.LOG"},
        {{"--settings=" + dir.file("option/VARO.SYS"), "--log", dir.file("own.log")},
         "by-option",
         "own.log"},
        {{}, "by-env", "env/VARO.LOG"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(request(c.options), app::kExitOk) << err.str();
        EXPECT_EQ(out.str(), dir.file(c.netmail + "/2.msg") + "\n");
        EXPECT_NE(dir.read(c.log).find("] request 2:240/17 Sysop: FILES\n"), std::string::npos)
            << c.log;
        fs::remove(dir.file(c.netmail + "/2.msg"));
    }
    // Without VARO_SYS the user's XDG file, then ~/.config/varo.
    unsetenv("VARO_SYS");
    ASSERT_EQ(request({}), app::kExitOk) << err.str();
    EXPECT_EQ(out.str(), dir.file("by-xdg/2.msg") + "\n");
    EXPECT_TRUE(fs::exists(dir.file("xdg/varo/VARO.LOG")));
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_EQ(request({}), app::kExitOk) << err.str();
    EXPECT_EQ(out.str(), dir.file("by-home/2.msg") + "\n");
    EXPECT_TRUE(fs::exists(dir.file("home/.config/varo/VARO.LOG")));

    // A file named that is not there is named, with the run's own way on.
    EXPECT_EQ(request({"--settings", dir.file("none/VARO.SYS")}), app::kExitFailed);
    EXPECT_EQ(err.str(), "varo: No VARO.SYS found! (" + dir.file("none/VARO.SYS") +
                             ")\nvaro: Run varo without arguments first.\n");
    // None at all (no system file on this machine): the user's file is the one missing.
    fs::remove(userFile());
    if (!fs::exists(settings::kSystemSettingsPath)) {
        EXPECT_EQ(request({}), app::kExitFailed);
        EXPECT_NE(err.str().find("No VARO.SYS found! (" + userFile() + ")"), std::string::npos)
            << err.str();
    }
}

class SystemSettingsTest : public SettingsPlaceTest {
protected:
    void SetUp() override {
        SettingsPlaceTest::SetUp();
        run.quitHandler = [] { throw QuitCalled{}; };
        keys.recordScreens(true);
    }
    void TearDown() override {
        chmod(dir.file("etc/varo").c_str(), 0755);
        SettingsPlaceTest::TearDown();
    }

    // The facts of the run, the system's file in the test's directory.
    settings::SettingsFacts facts() const {
        settings::SettingsFacts f = app::settingsFactsOfRun(std::nullopt);
        f.systemPath = dir.file("etc/varo/VARO.SYS");
        return f;
    }
    // The system's file, read only in a directory that is.
    void systemFile() {
        settingsAt(dir.file("etc/varo/VARO.SYS"), "by-system");
        chmod(dir.file("etc/varo/VARO.SYS").c_str(), 0444);
        chmod(dir.file("etc/varo").c_str(), 0555);
    }
    void startAndSaveTheSetup(bool firstRun) {
        app::placeRun(run, facts(), std::nullopt);
        // Splash (and the first run's box), Setup, the name, " Jr", leave, save.
        keys.pushKeys({' ', firstRun ? ui::Key('x') : ui::Key('s'), 'Y', ui::key::kEnd});
        keys.type(" Jr");
        keys.pushKeys({ui::key::kEnter, ui::key::kEsc, ui::key::kEnter});
        EXPECT_THROW(app::startVaro(run), ui::KeysExhausted);
    }
};

TEST_F(SystemSettingsTest, TheSystemFileIsReadAndASaveMakesTheUsersFile) {
    systemFile();
    const std::string system = dir.read("etc/varo/VARO.SYS");
    startAndSaveTheSetup(false);
    EXPECT_FALSE(keys.sawText("read-only"));
    EXPECT_EQ(dir.read("etc/varo/VARO.SYS"), system);
    ASSERT_TRUE(fs::exists(userFile()));
    EXPECT_EQ(dir.read("home/.config/varo/VARO.SYS").substr(0, 16), "Ann Operator Jr\n");
    // From then on the user's file is the one read and written.
    EXPECT_EQ(run.settings.path, userFile());
    EXPECT_EQ(settings::savePath(run.settings), userFile());
    EXPECT_EQ(run.log.path(), dir.file("home/.config/varo/VARO.LOG"));

    // A flag save alone makes it too.
    fs::remove_all(dir.file("home"));
    app::Run next;
    app::placeRun(next, facts(), std::nullopt);
    ASSERT_EQ(settings::readSettings(next.settings), settings::SettingsRead::Read);
    EXPECT_EQ(next.settings.path, dir.file("etc/varo/VARO.SYS"));
    next.settings.config.statusFlags = 0x0B81;
    keys.pushKey('x');
    app::saveFlagsItem(next.settings);
    EXPECT_TRUE(keys.sawText("Flags saved succesfully!"));
    settings::Settings saved;
    saved.path = userFile();
    ASSERT_EQ(settings::readSettings(saved), settings::SettingsRead::Read);
    EXPECT_EQ(saved.config.statusFlags, 0x0B81);
    EXPECT_EQ(dir.read("etc/varo/VARO.SYS"), system);
}

TEST_F(SystemSettingsTest, TheUsersFileComesBeforeTheSystemsAndAFirstRunMakesIt) {
    startAndSaveTheSetup(true);
    // The path cut to fit the box, its end kept.
    EXPECT_TRUE(keys.sawText("No VARO.SYS found! (..."));
    EXPECT_TRUE(keys.sawText("/home/.config/varo/VARO.SYS)"));
    ASSERT_TRUE(fs::exists(userFile()));
    EXPECT_EQ(dir.read("home/.config/varo/VARO.SYS").substr(0, 16), "Ann Operator Jr\n");

    // The user's file there, a system file too: the user's is read.
    systemFile();
    app::Run next;
    app::placeRun(next, facts(), std::nullopt);
    EXPECT_EQ(next.settings.path, userFile());
    EXPECT_EQ(settings::savePath(next.settings), userFile());
}

TEST_F(SystemSettingsTest, AnUnreadableSettingsFileIsNamedWithTheReasonAndKept) {
    fs::create_directories(dir.file("home/.config/varo/VARO.SYS"));  // a directory in its place
    app::placeRun(run, facts(), std::nullopt);
    keys.pushKeys({' ', 'x'});
    EXPECT_THROW(app::startVaro(run), QuitCalled);
    EXPECT_TRUE(keys.sawText("Could not read ..."));
    EXPECT_TRUE(keys.sawText("/home/.config/varo/VARO.SYS:"));
    EXPECT_TRUE(keys.sawText("Is a directory"));
    EXPECT_FALSE(keys.sawText("[ VARO Setup ]"));
}

}  // namespace
