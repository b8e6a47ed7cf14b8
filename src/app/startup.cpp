/*
 * Finds and reads the settings, draws the main screen, and runs the setup editor when the settings
 * are missing or too short. After that it starts the user list, builds the menu and stays in it
 * until the process ends. Placing the run comes first, as both the settings and the log depend on
 * it. The texts, the log and the unpacker all work on the one Run the caller owns.
 */
#include "app/startup.h"

#include "app/about_shell.h"
#include "app/main_menu.h"
#include "app/nodelist_unpacker.h"
#include "app/quit.h"
#include "app/status_items.h"
#include "filelist/list_choice.h"
#include "platform/directory.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/system_error.h"
#include "settings/config.h"
#include "settings/settings_file.h"
#include "setup/setup_editor.h"
#include "ui/boxes.h"
#include "ui/cp437.h"
#include "ui/menu.h"
#include "ui/palette.h"
#include "ui/screen.h"
#include "userlist/index_screen.h"

namespace app {

namespace {

constexpr uint8_t kShade = 0xB1;  // the medium shade character

const char* const kBanner = " VARO 1.40; ";
const char* const kSecondLine = " File requests for FidoNet nodes and points ";

void drawMainScreen() {
    ui::openWindow(1, 0, 22, 78,
                   {.style = ui::FrameStyle::None,
                    .frameAttr = ui::kAttrMainWindow,
                    .textAttr = ui::kAttrMainWindow});
    ui::horizontalLine(0, 0, 79, true, ui::kAttrMainLines);
    ui::horizontalLine(21, 0, 79, false, ui::kAttrMainLines);
    // Rows 1 to 20, between the two lines, are shaded first because the logo and the banner are
    // drawn over them.
    ui::fillRect(1, 0, 20, 78, kShade, ui::kAttrNormal);
    showLogo();
    ui::printCentred(9, ui::kAttrBanner, kBanner);
    ui::printCentred(11, ui::kAttrBanner, kSecondLine);
}

// The box comes before quitProgram, which closes every window.
[[noreturn]] void abortStart(const Run& run, const std::string& line1, const std::string& line2) {
    ui::errorBox(line1, line2);
    quitProgram(run.quitHandler);
}

// "No VARO.SYS found!" and where it was looked for, the path cut to fit.
std::string missingLine(std::string_view path) {
    // The head takes 20 characters and the closing parenthesis one, so the path gets kBoxTextWidth
    // - 21.
    constexpr std::string_view kHead = "No VARO.SYS found! (";
    return std::string(kHead) + ui::tailFitted(path, ui::kBoxTextWidth - kHead.size() - 1) + ")";
}

// A settings file that is there but cannot be read is not replaced by a
// new setup: the operator is told which and why.
void refuseUnreadable(const Run& run) {
    const std::string& path = run.settings.path;
    // Returns only when there is no such file, which leaves the way to a first setup open.
    if (!platform::fileExists(path)) return;
    constexpr std::string_view kHead = "Could not read ";
    abortStart(
        run, std::string(kHead) + ui::tailFitted(path, ui::kBoxTextWidth - kHead.size() - 1) + ":",
        settings::unreadableReason(path));
}

// The log of the screens: every error box shown goes into it, and a log
// that cannot be written is said once, in a box.
class ScreenLog {
public:
    explicit ScreenLog(Run& run) {
        run.log.setFailureNotice([](const platform::Log& log) {
            // A message box, not an error box: the observer set below would write an error box to
            // the very log that fails.
            ui::messageBox("The log cannot be written: " + platform::errorText(log.lastError()),
                           ui::tailFitted(ui::utf8ToCp437(log.path())));
        });
        ui::setErrorBoxObserver([&log = run.log](std::string_view line1, std::string_view line2) {
            // Box texts are CP437 and the log is UTF-8. The two lines become one entry, "line1 /
            // line2", or line1 alone when the second is empty.
            std::string text = ui::cp437ToUtf8(line1);
            if (!line2.empty()) text += " / " + ui::cp437ToUtf8(line2);
            log.write(platform::LogMark::Error, text);
        });
    }
    // The observer holds a reference to the run's log, so it must not stay set after the run is
    // gone.
    ~ScreenLog() { ui::setErrorBoxObserver({}); }
    ScreenLog(const ScreenLog&) = delete;
    ScreenLog& operator=(const ScreenLog&) = delete;
};

// After the setup editor the file must exist and be of this release: read
// again, as the editor wrote it.
void checkSettingsFile(Run& run) {
    // Read-only settings are good enough to go on with. The other two cases need no break, since
    // abortStart does not return.
    switch (settings::readSettings(run.settings)) {
        case settings::SettingsRead::Read:
        case settings::SettingsRead::ReadOnly:
            return;
        case settings::SettingsRead::Missing:
            abortStart(run, "No VARO.SYS generated", "program aborting!!");
        case settings::SettingsRead::TooShort:
            abortStart(run, "Belive me, you HAVE TO CHANGE your setup!", "programm aborting!!");
    }
}

}  // namespace

settings::SettingsFacts settingsFactsOfRun(const std::optional<std::string>& option) {
    settings::SettingsFacts facts;
    facts.option = option;
    facts.varoSys = platform::getEnv("VARO_SYS");
    facts.xdgConfigHome = platform::getEnv("XDG_CONFIG_HOME");
    facts.home = platform::homeDirectory();
    facts.programPath = platform::executablePath();
    facts.exists = platform::fileExists;
    return facts;
}

void placeRun(Run& run, const settings::SettingsFacts& facts,
              const std::optional<std::string>& logOption) {
    // The settings are placed first: the save path, and from it the log's default path, follow
    // from them.
    settings::placeSettings(run.settings, settings::locateSettings(facts));
    const std::string& saved = settings::savePath(run.settings);
    // A log named by the option is taken as it is, and no directory is made for it.
    if (logOption) {
        run.log = platform::Log(*logOption);
        return;
    }
    run.log = platform::Log(settings::companionPath(saved, ".LOG"));
    // Read from the system's file, the run still logs into the user's directory.
    if (saved != run.settings.path) platform::makeDirectories(platform::directoryOf(saved));
}

void startVaro(Run& run, const std::string& viewList) {
    ui::clearScreen(ui::kAttrNormal);
    ui::showCursor(false);
    // A path already set means the caller has placed the run; placing it again would replace a log
    // chosen with --log.
    if (run.settings.path.empty()) placeRun(run, settingsFactsOfRun(std::nullopt), std::nullopt);
    // The result is kept until the main screen is drawn, so that the boxes below open over it.
    const settings::SettingsRead readResult = settings::readSettings(run.settings);
    // Holds the config by reference, so packers set in the setup editor below count, while the
    // limit is the one of this moment.
    const nodelist::Unpacker unpack = nodelistUnpacker(run.settings.config, run.chosen.unpackLimit);
    syncStatusTexts(run.statusTexts, run.settings.config);
    drawMainScreen();
    // The log lies beside the settings: it is kept once they are there.
    std::optional<ScreenLog> logging;
    switch (readResult) {
        case settings::SettingsRead::Read:
            logging.emplace(run);
            break;
        case settings::SettingsRead::ReadOnly:
            logging.emplace(run);
            // The log is attached before this box, so the box is logged. The first boxes of the
            // two cases below come before any log is attached.
            ui::errorBox("VARO.SYS is read-only!", "Changes to the setup cannot be saved.");
            break;
        case settings::SettingsRead::TooShort:
            ui::errorBox("VARO.SYS prior version 1.40!!", "You have to re-setup your VARO!");
            setup::runSetupEditor(run.settings, run.users, run.log, unpack);
            checkSettingsFile(run);
            break;
        case settings::SettingsRead::Missing:
            // Missing also covers a file that exists but cannot be read; that one ends the start
            // here instead of being set up anew.
            refuseUnreadable(run);
            ui::errorBox(missingLine(run.settings.path), "Let us do some SETUP...");
            setup::runSetupEditor(run.settings, run.users, run.log, unpack);
            checkSettingsFile(run);
            break;
    }
    // Only the runs that came through the setup editor still lack their log here.
    if (!logging) logging.emplace(run);
    if (!run.settings.config.userlistPath.empty()) {
        userlist::startUserlistOnScreen(run.settings, run.users, run.log, unpack);
    }
    ui::Menu& bar = buildMainMenu(run);
    // The menu has to be built by now, as the items are found by their tags.
    applyInitialItemStates(run.statusTexts);
    if (!viewList.empty()) {
        filelist::Browsing browsing = run.browsing();
        filelist::viewListFile(browsing, viewList);
    }
    ui::runMenu(bar);
    // Leaving the menu ends the process too, with the same exit code 1 as an aborted start.
    quitProgram(run.quitHandler);
}

}  // namespace app
