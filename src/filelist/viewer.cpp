#include "filelist/viewer.h"

#include <algorithm>

#include "fido/file_request.h"
#include "filelist/chosen_list.h"
#include "filelist/line_index.h"
#include "filelist/page_selection.h"
#include "platform/charset.h"
#include "platform/text.h"
#include "request/generate_dialog.h"
#include "request/request_buffer.h"
#include "ui/boxes.h"
#include "ui/cp437.h"
#include "ui/form.h"
#include "ui/help_line.h"
#include "ui/keys.h"
#include "ui/palette.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace filelist {

namespace {

constexpr int kPageRows = 20;
constexpr int kTextCols = 77;
constexpr std::size_t kShownBytes = 74;
// A highlighted line gets this many blanks, less the search text's length.
constexpr int kHighlightBlanks = 69;

// The scroll bar in the right border, rows counted from the top border.
constexpr int kScrollCol = 78;
constexpr int kUpArrowRow = 1;
constexpr int kThumbFirstRow = 2;
constexpr int kThumbLastRow = 19;
constexpr int kDownArrowRow = 20;
constexpr uint8_t kUpArrow = 0x18;
constexpr uint8_t kDownArrow = 0x19;
constexpr uint8_t kTrack = 0xB0;
constexpr uint8_t kThumb = 0xB2;

constexpr int kSearchWidth = 35;
constexpr int kPasswordWidth = 21;
constexpr ui::WindowFrame kEntryFrame{.style = ui::FrameStyle::Single,
                                      .frameAttr = ui::kAttrFrame,
                                      .textAttr = ui::kAttrNormal,
                                      .shadow = true};
constexpr ui::FormColours kEntryColours{.field = ui::kAttrNormal, .active = ui::kAttrFieldActive};

// What a key did to the window: the next page is drawn on a cleared one,
// or on the window as the key left it; Esc ends the viewing.
enum class Handled { ClearPage, KeepWindow, Leave };

struct Viewer {
    Browsing& browsing;
    LineIndex index;
    ui::WindowId window = ui::kNoWindow;
    ui::LayerId scrollBar = 0;
    int64_t currentLine = 0;  // the next line to draw
    int64_t topLine = 0;      // the page's first line
    int pageHeight = 0;
    int rowsDrawn = 0;
    int screenRow = 0;
    int64_t thumbStep = 1;
    int thumbRow = kThumbFirstRow;
    int searchLength = 0;
    bool foundPending = false;  // the next line drawn is the one a search found
    std::string password;  // the one names picked now are requested with
    bool utf8 = false;     // the list is UTF-8 text: shown and searched as such
};

// Whether the loaded list is UTF-8 text rather than CP437.
bool isUtf8List(const LineIndex& index) {
    int64_t at = 0;
    return platform::isUtf8Text([&index, &at](char* into, std::size_t room) {
        const std::size_t got = index.stream.readAt(at, into, room);
        at += static_cast<int64_t>(got);
        return got;
    });
}

// A line as the screen holds it: a UTF-8 list's characters in CP437.
std::string screenLine(const Viewer& v, const std::string& line) {
    return v.utf8 ? platform::toCp437Shown(line).text : line;
}

// The right border is not the window's inside: the bar lies above it.
void openScrollBar(Viewer& v) {
    const int rows = kDownArrowRow - kUpArrowRow + 1;
    v.scrollBar =
        ui::addLayer(kUpArrowRow, kScrollCol, rows, 1, ui::Cell{kTrack, ui::kAttrScrollTrack});
    ui::Layer& bar = ui::editLayer(v.scrollBar);
    bar.at(0, 0) = ui::Cell{kUpArrow, ui::kAttrScrollArrow};
    bar.at(rows - 1, 0) = ui::Cell{kDownArrow, ui::kAttrScrollArrow};
    bar.at(v.thumbRow - kUpArrowRow, 0) = ui::Cell{kThumb, ui::kAttrScrollThumb};
}

void moveThumb(Viewer& v, int64_t line, uint8_t attr) {
    ui::Layer& bar = ui::editLayer(v.scrollBar);
    bar.at(v.thumbRow - kUpArrowRow, 0) = ui::Cell{kTrack, ui::kAttrScrollTrack};
    const int64_t steps = std::min<int64_t>(kThumbLastRow - kThumbFirstRow, line / v.thumbStep);
    v.thumbRow = line < kPageRows ? kThumbFirstRow : kThumbFirstRow + static_cast<int>(steps);
    bar.at(v.thumbRow - kUpArrowRow, 0) = ui::Cell{kThumb, attr};
}

bool isLineSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The first 74 bytes without the white space at their end; every other byte
// is shown as its glyph.
std::string shownText(const std::string& line) {
    std::string text = line.substr(0, kShownBytes);
    while (!text.empty() && isLineSpace(text.back())) text.pop_back();
    return text;
}

void drawLine(Viewer& v, int64_t line) {
    std::string text = shownText(screenLine(v, readIndexedLine(v.index, line)));
    const bool found =
        v.foundPending || (v.searchLength > 0 && platform::containsNoCase(text, v.browsing.searchText));
    // A row left from a page drawn before must not show through.
    ui::fillRect(v.screenRow, 0, v.screenRow, kTextCols - 1, ' ', ui::kAttrNormal);
    if (found) {
        text.append(static_cast<std::size_t>(kHighlightBlanks - v.searchLength), ' ');
        v.foundPending = false;
    }
    ui::printAt(v.screenRow, 0, found ? ui::kAttrListFound : ui::kAttrListLine, text);
    moveThumb(v, line, ui::kAttrScrollThumb);
}

void restartPage(Viewer& v, int64_t first) {
    v.currentLine = first;
    v.rowsDrawn = 0;
    v.screenRow = 0;
}

Handled lineUp(Viewer& v) {
    v.topLine -= 1;
    v.currentLine = v.topLine;
    if (v.topLine < 0) {
        ui::messageBox("Top of file", "");
        restartPage(v, 0);
        return Handled::KeepWindow;
    }
    ui::scrollDown(1);
    v.rowsDrawn = v.pageHeight - 1;  // only the new first line is drawn
    return Handled::KeepWindow;
}

Handled lineDown(Viewer& v) {
    // At the end "End of file" follows.
    if (v.currentLine >= v.index.lineCount - 1) return Handled::KeepWindow;
    v.topLine += 1;
    v.currentLine = v.topLine + v.pageHeight - 1;
    ui::scrollUp(1);
    v.rowsDrawn = v.pageHeight - 1;
    v.screenRow = v.pageHeight - 1;
    return Handled::KeepWindow;
}

// The bytes a UTF-8 list holds of the (CP437) search text that are the same
// in either case: its longest ASCII run, else the lead byte of its first
// character, which upper and lower case share in the Latin range.
std::string utf8Probe(std::string_view searchText) {
    const std::string utf8 = ui::cp437ToUtf8(searchText);
    std::string longest;
    std::string run;
    for (char c : utf8 + '\x80') {
        if (static_cast<unsigned char>(c) < 0x80) {
            run += c;
            continue;
        }
        if (run.size() > longest.size()) longest = run;
        run.clear();
    }
    return longest.empty() ? utf8.substr(0, 1) : longest;
}

// The first line after the page's top that holds the search text. In a
// UTF-8 list the fast search finds the lines that may hold it, and each is
// then matched as the screen shows it.
int64_t findSearchText(Viewer& v, const std::string& searchText) {
    const auto reached = [&v](int64_t line) {
        moveThumb(v, line, ui::kAttrSearchThumb);
        ui::presentThrottled();
    };
    if (!v.utf8) return findLineWith(v.index, v.topLine + 1, searchText, reached);
    const std::string probe = utf8Probe(searchText);
    for (int64_t found = findLineWith(v.index, v.topLine + 1, probe, reached); found >= 0;
         found = findLineWith(v.index, found + 1, probe, reached)) {
        if (platform::containsNoCase(screenLine(v, readIndexedLine(v.index, found)), searchText)) {
            return found;
        }
    }
    return -1;
}

// Edits the kept search text in a window of its own; trimmed afterwards.
// False after Esc, which leaves the text as it was.
bool enterSearchText(std::string& searchText) {
    const ui::WindowId window = ui::openWindow(10, 8, 12, 60, kEntryFrame);
    ui::print(" Search string:");
    const ui::FormEnd end = ui::editField(ui::Field{.row = 0,
                            .col = 16,
                            .value = &searchText,
                            .width = kSearchWidth,
                            .upperCase = true,
                            .validate = {}},
                  kEntryColours);
    platform::trim(searchText);
    ui::closeWindow(window);
    ui::showCursor(false);
    return end == ui::FormEnd::Accepted;
}

Handled search(Viewer& v) {
    std::string& searchText = v.browsing.searchText;
    if (!enterSearchText(searchText)) {
        // Esc cancels: the page stays where it was.
        ui::activateWindow(v.window);
        restartPage(v, v.topLine);
        ui::clearWindow();
        return Handled::KeepWindow;
    }
    ui::activateWindow(v.window);
    v.searchLength = static_cast<int>(searchText.size());
    if (v.searchLength == 0) {
        restartPage(v, v.topLine);
        v.foundPending = false;
    } else {
        const int64_t found = findSearchText(v, searchText);
        if (found >= 0) {
            restartPage(v, found);
            v.foundPending = true;
        } else {
            ui::errorBox("String not found in file!", "");
            restartPage(v, v.topLine);
        }
    }
    ui::activateWindow(v.window);
    ui::clearWindow();
    return Handled::KeepWindow;
}

// One word of printable characters: a blank would end the password and make
// its rest a file name of its own.
bool checkPassword(std::string& text) {
    platform::trim(text);
    if (!fido::holdsBlankOrControl(text)) return true;
    ui::errorBox("A password is one word!", "No blanks or control characters in it");
    return false;
}

Handled enterPassword(Viewer& v) {
    restartPage(v, v.topLine);
    v.password.clear();
    const ui::WindowId window = ui::openWindow(10, 8, 12, 42, kEntryFrame);
    ui::print(" Password:");
    std::string password;
    ui::editField(ui::Field{.row = 0,
                            .col = 11,
                            .value = &password,
                            .width = kPasswordWidth,
                            .upperCase = true,
                            .validate = checkPassword},
                  kEntryColours);
    platform::trim(password);
    if (checkPassword(password)) v.password = password;
    drawViewerKeyBar(static_cast<int>(v.password.size()));
    ui::closeWindow(window);
    ui::showCursor(false);
    ui::activateWindow(v.window);
    return Handled::ClearPage;
}

Handled select(Viewer& v, SelectionMode mode) {
    selectFromPage(v.browsing, mode, v.index, v.topLine, v.pageHeight, v.password, v.utf8);
    drawViewerKeyBar(static_cast<int>(v.password.size()));
    ui::activateWindow(v.window);
    ui::clearWindow();
    restartPage(v, v.topLine);
    return Handled::KeepWindow;
}

Handled handleKey(Viewer& v, ui::Key k) {
    // Paging goes on after the page's last line, also after Up, which leaves
    // the next line to draw just below the new first line.
    v.currentLine = v.topLine + v.pageHeight;
    switch (k) {
        case ui::key::kHome:
            ui::clearWindow();
            v.currentLine = 0;
            break;
        case ui::key::kEnd:
            ui::clearWindow();
            v.currentLine = std::max<int64_t>(0, v.index.lineCount - v.pageHeight - 1);
            break;
        case ui::key::kPgUp:
            ui::clearWindow();
            v.currentLine = std::max<int64_t>(0, v.topLine - v.pageHeight);
            break;
        case ui::key::kUp:
            return lineUp(v);
        case ui::key::kDown:
            return lineDown(v);
        case ui::key::kF1:
            return select(v, SelectionMode::Normal);
        case ui::key::kF4:
            return select(v, SelectionMode::Scan);
        case ui::key::kF5:
            return select(v, SelectionMode::FullScan);
        case ui::key::kF2:
            return search(v);
        case ui::key::kF3:
            return enterPassword(v);
        case ui::key::kEsc:
            ui::clearWindow();
            return Handled::Leave;
        default:  // every key that shows the next page
            ui::clearWindow();
            break;
    }
    return Handled::ClearPage;
}

// At the end of the list: the last full page is drawn again.
void endOfList(Viewer& v) {
    ui::fillRect(v.screenRow, 0, kPageRows - 1, kTextCols - 1, ' ', ui::kAttrNormal);
    v.currentLine -= v.pageHeight;
    v.rowsDrawn = 0;
    v.screenRow = 0;
    ui::messageBox("End of file", "");
    ui::activateWindow(v.window);
}

// A resize has redrawn the screen already; it turns no page.
ui::Key readViewerKey() {
    ui::Key k = ui::readKey();
    while (k == ui::key::kResize) k = ui::readKey();
    return k;
}

void showPages(Viewer& v) {
    for (;;) {
        if (v.rowsDrawn == 1) v.topLine = v.currentLine - 1;
        if (v.rowsDrawn == v.pageHeight) {
            const ui::Key key = readViewerKey();
            v.rowsDrawn = 0;
            v.screenRow = 0;
            const Handled handled = handleKey(v, key);
            if (handled == Handled::Leave) return;
            if (handled == Handled::ClearPage) ui::clearWindow();
        }
        if (v.currentLine < v.index.lineCount - 1) {
            drawLine(v, v.currentLine);
            ++v.rowsDrawn;
            ++v.currentLine;
            ++v.screenRow;
        } else {
            endOfList(v);
        }
    }
}

void startPages(Viewer& v) {
    request::RequestBuffer& buffer = v.browsing.road.buffer;
    // The file name as the UTF-8 it is on Linux.
    buffer.listTitle =
        "[ Filelist: " + platform::toCp437Shown(v.browsing.chosen.listName).text + " ]";
    ui::setBottomText(buffer.listTitle, 2, ui::kAttrTitle);
    openScrollBar(v);
    drawViewerKeyBar(0);
    v.pageHeight = static_cast<int>(std::min<int64_t>(kPageRows, v.index.viewableLines()));
    v.thumbStep = std::max<int64_t>(1, v.index.lineCount / (kThumbLastRow - kThumbFirstRow + 1));
}

void endViewing(Viewer& v, UnpackDirs& unpacked) {
    ui::closeWindow(v.window);
    ui::removeLayer(v.scrollBar);
    v.index.stream.close();
    removeUnpackDirs(unpacked);
    ui::showHelpText("Edit and send request message");
    request::generateRequestDialog(v.browsing.road, request::DialogEntry::Other);
    ui::showHelpText("View and request from specified filelist");
}

}  // namespace

void viewFilelist(Browsing& browsing, UnpackDirs& unpacked) {
    Viewer v{browsing};
    if (!loadLineIndex(browsing.chosen.listPath, v.index, v.window)) return;
    v.utf8 = isUtf8List(v.index);
    startPages(v);
    showPages(v);
    endViewing(v, unpacked);
}

void drawKeyBar(std::initializer_list<KeyBarText> texts) {
    for (const KeyBarText& t : texts) {
        std::string text(t.text);
        text.resize(static_cast<std::size_t>(std::max(0, ui::kScreenCols - t.col)), ' ');
        ui::putText(ui::kHelpRow, t.col, text, t.attr);
    }
}

void drawViewerKeyBar(int passwordLength) {
    constexpr uint8_t key = ui::kAttrHelpKey;
    constexpr uint8_t meaning = ui::kAttrHelpText;
    if (passwordLength == 0) {
        drawKeyBar({{0, "F1", key},
                    {2, "-Request", meaning},
                    {11, "F2", key},
                    {13, "-Search", meaning},
                    {21, "F3", key},
                    {23, "-Password", meaning},
                    {33, "F4", key},
                    {35, "-Req/Scan", meaning},
                    {45, "F5", key},
                    {47, "-Req/FullScan", meaning},
                    {61, "ESC", key},
                    {64, "-Exit", meaning}});
        return;
    }
    drawKeyBar({{0, "F1", key},
                {2, "-Request", meaning},
                {11, "F2", key},
                {13, "-Search", meaning},
                {21, "F3", key},
                {23, "-Password (ACTIVE)", meaning},
                {42, "F4", key},
                {44, "-Req/Scan", meaning},
                {54, "F5", key},
                {56, "-Req/FullScan", meaning},
                {70, "ESC", key},
                {73, "-Exit", meaning}});
}

}  // namespace filelist
