/*
 * Draws the start-up splash and the about box, and starts the interactive shell. The block letters
 * are kept as plain ASCII pictures and turned into CP437 characters one row at a time while the
 * splash is drawn. Both boxes share one frame, and each is closed by the function that opened it
 * once a key arrives or, for the splash alone, the time runs out.
 */
#include "app/about_shell.h"

#include <string>

#include "platform/process.h"
#include "ui/child_run.h"
#include "ui/keys.h"
#include "ui/palette.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace app {

namespace {

// That is 5005 milliseconds, at a rounded 55 for each tick.
constexpr int kSplashWaitMs = 91 * 55;  // 91 clock ticks

// VARO in nine rows of box-drawing outlines filled with the dark shade, each
// letter seven columns wide: '#' is the fill (0xB2), '-' and '|' the single
// lines, 'F', '7', 'L' and 'J' the corners they look like.
const char* const kLetters[4][9] = {
    {"F-7 F-7", "|#| |#|", "|#| |#|", "|#| |#|", "|#| |#|", "|#L-J#|", "L7###FJ", " L7#FJ ",
     "  L-J  "},
    {"F-----7", "|#####|", "|#F-7#|", "|#L-J#|", "|#####|", "|#F-7#|", "|#| |#|", "|#| |#|",
     "L-J L-J"},
    {"F----7 ", "|####L7", "|#F-7#|", "|#L-J#|", "|####FJ", "|#F7#L7", "|#|L7#|", "|#| |#|",
     "L-J L-J"},
    {"F-----7", "|#####|", "|#F-7#|", "|#| |#|", "|#| |#|", "|#| |#|", "|#L-J#|", "|#####|",
     "L-----J"},
};

// The CP437 character of one picture character of kLetters.
char letterCell(char picture) {
    // A blank in a picture takes the default and stays a blank, which keeps every letter at its
    // full width.
    switch (picture) {
        case '#':
            return '\xB2';
        case '-':
            return '\xC4';
        case '|':
            return '\xB3';
        case 'F':
            return '\xDA';
        case '7':
            return '\xBF';
        case 'L':
            return '\xC0';
        case 'J':
            return '\xD9';
        default:
            return ' ';
    }
}

// Joins one row of the four letters with a blank between neighbours: 4 * 7 + 3 = 31 columns. `row`
// must lie in 0 to 8, the bounds of kLetters.
std::string letterRow(int row) {
    std::string text;
    for (const auto& letter : kLetters) {
        if (!text.empty()) text += ' ';
        for (const char* p = letter[row]; *p; ++p) text += letterCell(*p);
    }
    return text;
}

void printInitialsInRed(const std::string& words) {
    bool wordStart = true;
    for (char ch : words) {
        // The escape character has a literal of its own because F is a hex digit: written
        // together, the F4 would be read as part of the \x escape. "Ab Cd" gets the codes F4, F0,
        // F0, F4, F0.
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

// The frame of the splash and the about box.
constexpr ui::WindowFrame kAboutFrame{.style = ui::FrameStyle::DoubleTop,
                                      .frameAttr = ui::kAttrAboutBox,
                                      .textAttr = ui::kAttrAboutBox,
                                      .shadow = true};

void showLogo() {
    ui::WindowId logo = ui::openExploding(3, 17, 15, 61, kAboutFrame);
    for (int row = 0; row < 9; ++row) ui::printAt(row, 5, ui::kAttrLogoLetters, letterRow(row));
    ui::gotoRC(10, 6);
    ui::setTextAttr(ui::kAttrAboutBox);
    printInitialsInRed("Versatile Automatic Request Operator");
    ui::showCursor(false);
    // A key typed before the splash was up would otherwise end the wait at once.
    ui::flushKeys();
    ui::waitForKeyTimeout(kSplashWaitMs);
    ui::closeImploding(logo);
}

void showAbout() {
    ui::WindowId about = ui::openExploding(5, 10, 16, 68, kAboutFrame);
    ui::setTitle("[ About VARO ]", ui::Align::Right, ui::kAttrTitle);
    ui::printCentred(1, ui::kAttrAboutBox, "VARO 1.40; Still in development!!");
    ui::printCentred(2, ui::kAttrAboutBox, "The ultimate Frontdoor file request tool!!");
    for (int i = 0; i < 5; ++i) ui::printCentred(4 + i, ui::kAttrAboutBox, kCredits[i]);
    ui::showCursor(false);
    ui::flushKeys();
    ui::waitForKey();
    // Drops what was typed beyond the key that ended the wait, before the screen below reads keys
    // again.
    ui::flushKeys();
    ui::closeImploding(about);
}

void dosShell() {
    // The notice on the cleared terminal's second row; the interpreter starts below it.
    ui::runChild(
        {.start = platform::runInteractiveShell,
         .banner = {{.text = "\nEnter EXIT to return to VARO 1.40", .attr = ui::kAttrShellNotice},
                    {.text = "\n"}}});
}

}  // namespace app
