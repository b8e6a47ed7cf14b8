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
#include "ui/screen.h"

namespace app {

namespace {

constexpr uint8_t kAttrMainWindow = 0x0A;
constexpr uint8_t kAttrMainLines = 0x01;
constexpr uint8_t kAttrShade = 0x07;
constexpr uint8_t kAttrBanner = 0x70;
constexpr uint8_t kShade = 0xB1;
constexpr int64_t kMinimumSettingsSize = 1000;

const char* const kBanner = " VARO 1.40; ";
const char* const kSecondLine = " File requests for FidoNet nodes and points ";

void drawMainScreen() {
    ui::openWindow(1, 0, 22, 78, {ui::FrameStyle::None, kAttrMainWindow, kAttrMainWindow, false});
    ui::horizontalLine(0, 0, 79, true, kAttrMainLines);
    ui::horizontalLine(21, 0, 79, false, kAttrMainLines);
    ui::fillRect(1, 0, 20, 78, kShade, kAttrShade);
    showLogo();
    ui::printCentred(9, kAttrBanner, kBanner);
    ui::printCentred(11, kAttrBanner, kSecondLine);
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
    ui::clearScreen(0x07);
    ui::showCursor(false);
    settings::resetConfig();
    settings::setSettingsPath(
        settings::deriveSettingsPath(platform::getEnv("VARO_SYS"), platform::executablePath()));
    int readResult = settings::readSettings();
    drawMainScreen();
    if (readResult != 1) {
        if (readResult == 3) {
            ui::errorBox("VARO.SYS prior version 1.40!!", "You have to re-setup your VARO!");
        } else {
            ui::errorBox("No VARO.SYS found!", "Let us do some SETUP...");
        }
        settings::runSetupEditor();
    }
    checkSettingsFile();
    ui::Menu& bar = buildMainMenu();
    settings::applyInitialItemStates();
    ui::runMenu(bar);
    quitProgram();
}

}  // namespace app
