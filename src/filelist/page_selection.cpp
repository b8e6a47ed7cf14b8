/*
 * Lets the operator pick files from the page of a filelist in view and adds them to the request
 * buffer. The page's lines are turned once into entries of name and size, and the pick list is
 * then run over them again and again until it ends without a choice or the buffer is full. Each
 * chosen name may first be looked up in the other configured lists, whose answer decides whether
 * it is taken. Names taken go both to the buffer and to a window of selected files, which the pick
 * list is told to keep clear of.
 */
#include "filelist/page_selection.h"

#include <algorithm>
#include <string>
#include <vector>

#include "fido/line_terms.h"
#include "filelist/list_scan.h"
#include "filelist/viewer.h"
#include "platform/charset.h"
#include "platform/text.h"
#include "request/request_buffer.h"
#include "ui/boxes.h"
#include "ui/palette.h"
#include "ui/picklist.h"
#include "ui/window.h"

namespace filelist {

namespace {

// The pick list's frame spans rows 0 to 21, which leaves these 20 rows inside it.
constexpr int kPageRows = 20;
constexpr int kNameWidth = 12;
// Used both to open the window and as the home row told to the pick list, so the two agree.
constexpr int kSelectedHomeTop = 11;
constexpr int kSelectedAltTop = 0;

struct PageEntry {
    std::string name;  // the pick name: 12 blanks for a line that offers none
    int32_t size = 0;
    bool held = true;  // every character of the name is the one in the list
};

// CP437's letters beyond ASCII (Ç to Ñ), which a UTF-8 list's name may start with.
bool isCp437Letter(char c) {
    // Where char is signed, byte 0x87 would compare as -121 and fail the range test without this
    // cast.
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 && byte <= 0xA5;
}

// A UTF-8 line in CP437, as the viewer shows it, with its pick name.
PageEntry utf8Entry(const std::string& line) {
    const platform::ShownText shown = platform::toCp437Shown(line);
    std::string probe = shown.text;
    // The letter stands in only while the name is parsed and tested; the real first byte is put
    // back below.
    if (!probe.empty() && isCp437Letter(probe[0])) probe[0] = 'A';
    PageEntry entry{fido::pickName(probe), fido::sizeField(shown.text)};
    if (fido::isSelectable(probe)) {
        entry.name[0] = shown.text[0];
        // Only the part that would be requested must be exact: a character replaced in the
        // description does no harm.
        entry.held = shown.holds(0, fido::requestableName(entry.name).size());
    }
    return entry;
}

std::vector<PageEntry> pageEntries(const LineIndex& index, int64_t topLine, int pageHeight,
                                   bool utf8) {
    std::vector<PageEntry> entries;
    // Entry k belongs to line topLine + k, so a line without a name still gets an entry and the
    // picked index needs no translation.
    for (int k = 0; k < std::min(kPageRows, pageHeight); ++k) {
        // The rest of a long line offers no name, whatever its first bytes are.
        const std::string line =
            continuesLine(index, topLine + k) ? std::string() : readIndexedLine(index, topLine + k);
        entries.push_back(utf8 ? utf8Entry(line)
                               : PageEntry{fido::pickName(line), fido::sizeField(line)});
    }
    return entries;
}

// A short line's pick name holds its line end: shown as blanks.
std::string shownName(const std::string& name) {
    std::string shown = name;
    std::replace_if(
        shown.begin(), shown.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    // Pads or cuts to the column width; the entry's own name stays as it was for the request.
    shown.resize(kNameWidth, ' ');
    return shown;
}

// The numbers are columns: ENTER fills 0 to 4, so its meaning starts at 5. A longer text needs the
// items after it moved.
void drawSelectionKeyBar(SelectionMode mode) {
    constexpr uint8_t key = ui::kAttrHelpKey;
    constexpr uint8_t meaning = ui::kAttrHelpText;
    constexpr uint8_t shown = ui::kAttrSelectionMode;
    switch (mode) {
        case SelectionMode::Normal:
            drawKeyBar({{0, "ENTER", key},
                        {5, "-Select", meaning},
                        {14, "ESC", key},
                        {17, "-Exit", meaning}});
            break;
        case SelectionMode::Scan:
            drawKeyBar({{0, "ENTER", key},
                        {5, "-Select", meaning},
                        {14, "SCAN MODE", shown},
                        {25, "ESC", key},
                        {28, "-Exit", meaning}});
            break;
        case SelectionMode::FullScan:
            drawKeyBar({{0, "ENTER", key},
                        {5, "-Select", meaning},
                        {14, "FULL-SCAN MODE", shown},
                        {31, "SPACE", key},
                        {36, "-Skip list", meaning},
                        {49, "ESC", key},
                        {52, "-Abort", meaning}});
            break;
    }
}

// The names the buffer holds, each with a blank, wrapping at the edge.
class SelectedFiles {
public:
    void open() {
        window_ = ui::openWindow(kSelectedHomeTop, 20, 21, 77,
                                 ui::WindowFrame{.style = ui::FrameStyle::DoubleTop,
                                                 .frameAttr = ui::kAttrFrame,
                                                 .textAttr = ui::kAttrSelectedFiles,
                                                 .shadow = true});
        ui::setTitle("[ Selected files ]", ui::Align::Right, ui::kAttrTitle);
    }
    void close() {
        // Belongs at the very end: window_ keeps its id, so isOpen() still answers true
        // afterwards.
        if (isOpen()) ui::closeWindow(window_);
    }
    bool isOpen() const { return window_ != ui::kNoWindow; }
    ui::WindowId window() const { return window_; }

    void add(std::string_view name) {
        // print() names no window, and the pick list or a box may have been active since the last
        // name.
        ui::activateWindow(window_);
        ui::print(std::string(name) + " ");
    }

    void showTotals(const request::RequestBuffer& buffer) {
        ui::activateWindow(window_);
        ui::setBottomText("[ Files: " + std::to_string(buffer.count()) +
                              "  Size: " + std::to_string(buffer.totalBytes) + " ]",
                          2, ui::kAttrTitle);
    }

private:
    ui::WindowId window_ = ui::kNoWindow;
};

ui::PickList pagePickList(const std::vector<PageEntry>& entries, const SelectedFiles& selected,
                          int start) {
    ui::PickList list;
    for (const PageEntry& entry : entries) list.entries.push_back(shownName(entry.name));
    list.top = 0;
    list.left = 0;
    list.bottom = 21;
    list.frame = ui::kDialogFrame;
    // After the last of 20 rows is picked, start arrives as 20 and becomes 19. The inner max keeps
    // the upper bound at 0 for an empty page, as clamp needs bounds in order.
    list.start = std::clamp(start, 0, std::max(0, static_cast<int>(entries.size()) - 1));
    list.keepClear = selected.window();
    list.keepClearHomeTop = kSelectedHomeTop;
    list.keepClearAltTop = kSelectedAltTop;
    return list;
}

// The other lists' answer for the chosen name; a blank name needs none.
bool wanted(const Browsing& browsing, SelectionMode mode, const std::string& name) {
    if (mode == SelectionMode::Normal || name.empty()) return true;
    return scanOtherLists(mode == SelectionMode::Scan ? ScanMode::Scan : ScanMode::FullScan, name,
                          browsing.road.settings.config, browsing.chosen.listPath);
}

}  // namespace

// Names already in the buffer are shown from the start, and each name added here is stored with
// `password`.
void selectFromPage(Browsing& browsing, SelectionMode mode, const LineIndex& index, int64_t topLine,
                    int pageHeight, const std::string& password, bool utf8) {
    const std::vector<PageEntry> entries = pageEntries(index, topLine, pageHeight, utf8);
    drawSelectionKeyBar(mode);
    request::RequestBuffer& buffer = browsing.road.buffer;
    SelectedFiles selected;
    if (buffer.count() > 0) {
        selected.open();
        for (const fido::RequestedName& held : buffer.entries) selected.add(held.name);
    }
    int nextPick = 0;
    for (;;) {
        if (selected.isOpen()) selected.showTotals(buffer);
        // Built anew each round, because the window to keep clear of may have been opened by the
        // pick before.
        const ui::PickResult picked = ui::runPickList(pagePickList(entries, selected, nextPick));
        if (picked.end != ui::PickEnd::Chosen) break;
        // Checked before the scan, so that no lists are searched for a name that has no room.
        if (request::requestBufferFull(buffer)) {
            ui::errorBox("Too many files requested!", "Generate request first!");
            break;
        }
        const PageEntry& entry = entries[static_cast<std::size_t>(picked.index)];
        if (!entry.held) {
            ui::errorBox("This name cannot be requested!",
                         "The DOS code page lacks one of its characters");
            nextPick = picked.index;
            continue;
        }
        const std::string name = fido::requestableName(entry.name);
        const bool take = wanted(browsing, mode, name);
        request::cheerIfVaro(entry.name);
        // Refused after the scan: nextPick is unchanged, so the bar starts where the last accepted
        // pick left it, not on the refused row.
        if (!take) continue;
        nextPick = picked.index + 1;
        // A line without a name only moves the bar on.
        if (name.empty()) continue;
        // The window lists a name only once the buffer has accepted it, so the two stay in step.
        if (!request::appendRequestEntry(buffer, {name, password}, entry.size)) continue;
        if (!selected.isOpen()) selected.open();
        selected.add(name);
    }
    selected.close();
}

}  // namespace filelist
