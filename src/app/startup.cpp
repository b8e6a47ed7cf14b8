#include "app/startup.h"

#include "app/about_shell.h"
#include "app/main_menu.h"
#include "app/quit.h"
#include "platform/env.h"
#include "platform/files.h"
#include "settings/config.h"
#include "settings/settings_file.h"
#include "settings/setup_editor.h"
#include "settings/status_flags.h"
#include "ui/boxes.h"
#include "ui/menu.h"
#include "ui/palette.h"
#include "ui/screen.h"
#include "userlist/userlist_index.h"

namespace app {

namespace {

constexpr uint8_t kShade = 0xB1;  // the medium shade character
constexpr int64_t kMinimumSettingsSize = 1000;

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

void abortStart(const char* line1, const char* line2) {
    ui::errorBox(line1, line2);
    quitProgram();
}

// After the setup editor the file must exist and be of this release.
void checkSettingsFile() {
    platform::BinaryFile file;
    if (!file.open(settings::settingsPath(), platform::OpenMode::Read)) {
        abortStart("No VARO.SYS generated", "program aborting!!");
    }
    if (file.length() < kMinimumSettingsSize) {
        abortStart("Belive me, you HAVE TO CHANGE your setup!", "programm aborting!!");
    }
}

}  // namespace

void startVaro() {
    ui::clearScreen(ui::kAttrNormal);
    ui::showCursor(false);
    settings::resetConfig();
    settings::setSettingsPath(
        settings::deriveSettingsPath(platform::getEnv("VARO_SYS"), platform::executablePath()));
    const settings::SettingsRead readResult = settings::readSettings();
    settings::syncStatusTexts();
    drawMainScreen();
    switch (readResult) {
        case settings::SettingsRead::Read:
            break;
        case settings::SettingsRead::ReadOnly:
            ui::errorBox("VARO.SYS is read-only!", "Changes to the setup cannot be saved.");
            break;
        case settings::SettingsRead::TooShort:
            ui::errorBox("VARO.SYS prior version 1.40!!", "You have to re-setup your VARO!");
            settings::runSetupEditor();
            break;
        case settings::SettingsRead::Missing:
            ui::errorBox("No VARO.SYS found!", "Let us do some SETUP...");
            settings::runSetupEditor();
            break;
    }
    checkSettingsFile();
    if (!settings::config().userlistPath.empty()) userlist::buildUserlistIndex();
    ui::Menu& bar = buildMainMenu();
    settings::applyInitialItemStates();
    ui::runMenu(bar);
    quitProgram();
}

}  // namespace app
