#include "app/about_shell.h"

#include <string>

#include "platform/process.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/start_failure.h"
#include "ui/window.h"

namespace app {

namespace {

constexpr uint8_t kAttrAbout = 0x70;
constexpr uint8_t kAttrLetters = 0x07;
constexpr uint8_t kAttrTitle = 0x1E;
constexpr uint8_t kAttrShellNotice = 0x0C;
constexpr int kSplashWaitMs = 91 * 55;  // 91 clock ticks

// VARO in nine rows of dark shade, each letter seven columns wide.
const char* const kLetters[4][9] = {
    {"##   ##", "##   ##", "##   ##", "##   ##", "##   ##", " ## ## ", " ## ## ", "  ###  ",
     "   #   "},
    {"  ###  ", " ## ## ", "##   ##", "##   ##", "#######", "##   ##", "##   ##", "##   ##",
     "##   ##"},
    {"###### ", "##   ##", "##   ##", "##   ##", "###### ", "## ##  ", "##  ## ", "##   ##",
     "##   ##"},
    {" ##### ", "##   ##", "##   ##", "##   ##", "##   ##", "##   ##", "##   ##", "##   ##",
     " ##### "},
};

std::string letterRow(int row) {
    std::string text;
    for (const auto& letter : kLetters) {
        if (!text.empty()) text += ' ';
        for (const char* p = letter[row]; *p; ++p) text += *p == '#' ? '\xB2' : ' ';
    }
    return text;
}

void printInitialsInRed(const std::string& words) {
    bool wordStart = true;
    for (char ch : words) {
        std::string code = wordStart && ch != ' ' ? "\x1b"
                                                    "F4"
                                                  : "\x1b"
                                                    "F0";
        ui::print(code + ch);
        wordStart = ch == ' ';
    }
}

const char* const kCredits[5] = {
    "Written for the sysops and points of FidoNet",
    "who would rather read filelists than type requests.",
    "Runs beside Frontdoor and Binkley style mailers,",
    "writes *.msg netmail that every tosser understands.",
    "Bug reports and ideas: netmail to the author's node.",
};

}  // namespace

void showLogo() {
    ui::WindowId logo =
        ui::openExploding(3, 17, 15, 61, {ui::FrameStyle::DoubleTop, kAttrAbout, kAttrAbout, true});
    for (int row = 0; row < 9; ++row) ui::printAt(row, 5, kAttrLetters, letterRow(row));
    ui::gotoRC(10, 6);
    ui::setTextAttr(kAttrAbout);
    printInitialsInRed("Versatile Automatic Request Operator");
    ui::showCursor(false);
    ui::flushKeys();
    ui::readKeyTimeout(kSplashWaitMs);
    ui::closeImploding(logo);
}

void showAbout() {
    ui::WindowId about =
        ui::openExploding(5, 10, 16, 68, {ui::FrameStyle::DoubleTop, kAttrAbout, kAttrAbout, true});
    ui::setTitle("[ About VARO ]", ui::Align::Right, kAttrTitle);
    ui::printCentred(1, kAttrAbout, "VARO 1.40; Still in development!!");
    ui::printCentred(2, kAttrAbout, "The ultimate Frontdoor file request tool!!");
    for (int i = 0; i < 5; ++i) ui::printCentred(4 + i, kAttrAbout, kCredits[i]);
    ui::showCursor(false);
    ui::flushKeys();
    ui::readKey();
    ui::flushKeys();
    ui::closeImploding(about);
}

void dosShell() {
    ui::suspendScreen();
    ui::writePlain("\nEnter EXIT to return to VARO 1.40", kAttrShellNotice);
    ui::writePlain("\n");
    platform::RunResult result = platform::runInteractiveShell();
    if (result.status != platform::RunStatus::Ok) ui::reportStartFailure(result, "COMMAND.COM");
    ui::resumeScreen();
    ui::showCursor(false);
}

}  // namespace app
