#include "app/startup.h"

#include "app/about_shell.h"
#include "app/main_menu.h"
#include "app/quit.h"
#include "app/status_items.h"
#include "platform/env.h"
#include "platform/files.h"
#include "settings/config.h"
#include "settings/settings_file.h"
#include "setup/setup_editor.h"
#include "ui/boxes.h"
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
    ui::fillRect(1, 0, 20, 78, kShade, ui::kAttrNormal);
    showLogo();
    ui::printCentred(9, ui::kAttrBanner, kBanner);
    ui::printCentred(11, ui::kAttrBanner, kSecondLine);
}

[[noreturn]] void abortStart(const Run& run, const char* line1, const char* line2) {
    ui::errorBox(line1, line2);
    quitProgram(run.quitHandler);
}

// After the setup editor the file must exist and be of this release: read
// again, as the editor wrote it.
void checkSettingsFile(Run& run) {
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

std::string settingsPathOfRun() {
    return settings::deriveSettingsPath(platform::getEnv("VARO_SYS"), platform::executablePath());
}

void startVaro(Run& run) {
    ui::clearScreen(ui::kAttrNormal);
    ui::showCursor(false);
    if (run.settings.path.empty()) run.settings.path = settingsPathOfRun();
    const settings::SettingsRead readResult = settings::readSettings(run.settings);
    syncStatusTexts(run.statusTexts, run.settings.config);
    drawMainScreen();
    switch (readResult) {
        case settings::SettingsRead::Read:
            break;
        case settings::SettingsRead::ReadOnly:
            ui::errorBox("VARO.SYS is read-only!", "Changes to the setup cannot be saved.");
            break;
        case settings::SettingsRead::TooShort:
            ui::errorBox("VARO.SYS prior version 1.40!!", "You have to re-setup your VARO!");
            setup::runSetupEditor(run.settings, run.users);
            checkSettingsFile(run);
            break;
        case settings::SettingsRead::Missing:
            ui::errorBox("No VARO.SYS found!", "Let us do some SETUP...");
            setup::runSetupEditor(run.settings, run.users);
            checkSettingsFile(run);
            break;
    }
    if (!run.settings.config.userlistPath.empty()) {
        userlist::startUserlistOnScreen(run.settings, run.users);
    }
    ui::Menu& bar = buildMainMenu(run);
    applyInitialItemStates(run.statusTexts);
    ui::runMenu(bar);
    quitProgram(run.quitHandler);
}

}  // namespace app
