/*
 * Runs a modal list in a window of its own and reports how the operator left it. runPickList wraps
 * a PickRun between opening and closing the help line. The geometry and the entry count are fixed
 * before the window opens, and the list is held by reference, so its entries must not change while
 * it runs. Each pass of the loop scrolls, moves the keep-clear window and draws, in that order
 * because the later steps use firstRow_, and then waits for a key.
 */
#include "ui/picklist.h"

#include <algorithm>

#include "platform/text.h"
#include "ui/help_line.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace ui {

namespace {

constexpr int kHelpBottom = kHelpRow + 1;

int longestEntry(const std::vector<std::string>& entries) {
    std::size_t longest = 0;
    for (const std::string& e : entries) longest = std::max(longest, e.size());
    return static_cast<int>(longest);
}

// The first character that is not a blank, or 0.
char initial(std::string_view text) {
    std::size_t at = text.find_first_not_of(' ');
    return at == std::string_view::npos ? 0 : text[at];
}

// Where the window stands and how its inside is divided.
struct Geometry {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    int border = 0;
    int perRow = 1;
    int cellWidth = 0;  // the bar's width
    int visibleRows = 1;
};

// An explicit bottom or right wins over the fitted one, then both are clamped to the screen. The
// lower bounds keep at least one row and one column inside the frame; top and left must leave room
// for that.
Geometry layout(const PickList& list) {
    Geometry g;
    int count = static_cast<int>(list.entries.size());
    g.border = list.frame.style == FrameStyle::None ? 0 : 1;
    g.perRow = std::max(1, list.perRow);
    // Rounds up: 7 entries at 3 per row give (7 + 2) / 3 = 3 rows. An empty list still gets one
    // row.
    int rows = std::max(1, (count + g.perRow - 1) / g.perRow);
    g.top = list.top;
    g.left = list.left;
    g.bottom = list.bottom >= 0 ? list.bottom
                                : std::min(list.top + rows - 1 + 2 * g.border, list.maxBottom);
    g.bottom = std::clamp(g.bottom, g.top + 2 * g.border, screenRows() - 1);
    int longest = std::max(1, longestEntry(list.entries));
    int content = longest;
    if (g.perRow > 1) {
        // The extra column keeps neighbouring entries apart. With fewer entries than perRow the
        // grid shrinks: 2 entries in cells of 10 need 20 columns.
        g.cellWidth = list.cellWidth > 0 ? list.cellWidth : longest + 1;
        content = g.cellWidth * std::clamp(count, 1, g.perRow);
    }
    g.right = list.right >= 0 ? list.right : g.left + content - 1 + 2 * g.border;
    g.right = std::clamp(g.right, g.left + 2 * g.border, kScreenCols - 1);
    // In a single column the bar fills the inside, so its width has to wait until right is
    // clamped.
    if (g.perRow == 1) g.cellWidth = g.right - g.left + 1 - 2 * g.border;
    g.visibleRows = g.bottom - g.top + 1 - 2 * g.border;
    return g;
}

class PickRun {
public:
    explicit PickRun(const PickList& list)
        : list_(list),
          geo_(layout(list)),
          count_(static_cast<int>(list.entries.size())),
          current_(count_ > 0 ? std::clamp(list.start, 0, count_ - 1) : 0) {}

    PickResult run() {
        window_ = openWindow(geo_.top, geo_.left, geo_.bottom, geo_.right, list_.frame);
        if (!list_.title.empty()) setTitle(list_.title, list_.titleAlign, list_.titleAttr);
        showCursor(false);
        PickResult result = loop();
        closeWindow(window_);
        return result;
    }

private:
    int rowOf(int index) const { return index / geo_.perRow; }
    int lastRow() const { return rowOf(std::max(0, count_ - 1)); }

    // Scrolls no further than needed: with 5 visible rows from row 0, a bar on row 7 gives
    // firstRow_ = 7 - 5 + 1 = 3 and stands on the bottom row.
    void scrollToCurrent() {
        int row = rowOf(current_);
        if (row < firstRow_) firstRow_ = row;
        if (row >= firstRow_ + geo_.visibleRows) firstRow_ = row - geo_.visibleRows + 1;
    }

    void draw() {
        activateWindow(window_);
        uint8_t attr = list_.frame.textAttr;
        fillRect(0, 0, geo_.visibleRows - 1, insideCols() - 1, ' ', attr);
        int first = firstRow_ * geo_.perRow;
        int end = std::min(count_, first + geo_.visibleRows * geo_.perRow);
        for (int i = first; i < end; ++i) {
            // Cut and padded to exactly one cell, so that the bar keeps its width on short entries
            // and long ones do not run into their neighbour.
            std::string text = list_.entries[i].substr(0, geo_.cellWidth);
            text.resize(geo_.cellWidth, ' ');
            printAt(rowOf(i) - firstRow_, (i % geo_.perRow) * geo_.cellWidth,
                    i == current_ ? list_.barAttr : attr, text);
        }
    }

    // Moves the window that must not hide the bar.
    void keepClear() {
        if (!windowIsOpen(list_.keepClear)) return;
        WindowRect rect = windowRect(list_.keepClear);
        // Measured from the home position, not from where the window stands now; otherwise it
        // would look clear at its other place and jump back onto the bar. With home row 10 and 3
        // rows it covers 10 to 12, so a bar on row 11 moves it.
        int homeBottom = list_.keepClearHomeTop + rect.bottom - rect.top;
        int barRow = geo_.top + geo_.border + rowOf(current_) - firstRow_;
        bool covered = barRow >= list_.keepClearHomeTop && barRow <= homeBottom;
        int top = covered ? list_.keepClearAltTop : list_.keepClearHomeTop;
        if (top != rect.top) moveWindow(list_.keepClear, top, rect.left);
    }

    // The entry under a click, or -1.
    int entryAt(MousePosition at) const {
        int row = at.row - geo_.top - geo_.border;
        int col = at.col - geo_.left - geo_.border;
        int inside = geo_.right - geo_.left + 1 - 2 * geo_.border;
        // Negative offsets must be turned away before the division, which rounds toward zero: col
        // -1 would count as cell 0.
        if (row < 0 || row >= geo_.visibleRows || col < 0 || col >= inside) return -1;
        int inRow = col / geo_.cellWidth;
        if (inRow >= geo_.perRow) return -1;
        // With firstRow_ 2 and 3 per row, row 1 and cell 1 give (2 + 1) * 3 + 1 = 10. The unfilled
        // end of the last row gives -1.
        int index = (firstRow_ + row) * geo_.perRow + inRow;
        return index < count_ ? index : -1;
    }

    void jumpToInitial(char letter) {
        // Starts behind the bar and wraps round, so pressing the letter again finds the next
        // match. With 5 entries and the bar on 3 the order is 4, 0, 1, 2, 3.
        for (int step = 1; step <= count_; ++step) {
            int i = (current_ + step) % count_;
            char first = initial(list_.entries[i]);
            if (first != 0 && platform::equalsNoCase({&first, 1}, {&letter, 1})) {
                current_ = i;
                return;
            }
        }
    }

    PickResult loop() {
        int page = geo_.visibleRows * geo_.perRow;
        bool grid = geo_.perRow > 1;
        for (;;) {
            scrollToCurrent();
            keepClear();
            draw();
            Key k = readKey();
            if (k == key::kEsc) return PickResult{PickEnd::Escaped, -1};
            // Tested before the switch, so a return key loses its usual meaning in the list, even
            // Enter or Del. Esc is tested earlier still and keeps index -1 and key 0 even when it
            // is listed here.
            if (std::find(list_.returnKeys.begin(), list_.returnKeys.end(), k) !=
                list_.returnKeys.end()) {
                return PickResult{PickEnd::Escaped, count_ == 0 ? -1 : current_, k};
            }
            // An empty list can only be left by the keys above; the code below relies on current_
            // being a real entry.
            if (count_ == 0) continue;
            switch (k) {
                case key::kEnter:
                    return PickResult{PickEnd::Chosen, current_};
                case key::kDel:
                    if (list_.allowDelete) return PickResult{PickEnd::Deleted, current_};
                    break;
                case key::kMouseLeft:
                    if (int index = entryAt(lastMouse()); index >= 0) {
                        return PickResult{PickEnd::Chosen, index};
                    }
                    break;
                case key::kUp:
                    if (current_ >= geo_.perRow) current_ -= geo_.perRow;
                    break;
                case key::kDown:
                    if (rowOf(current_) < lastRow()) {
                        // The last row may be shorter: with 7 entries at 3 per row, Down from
                        // entry 5 aims at 8 and lands on 6.
                        current_ = std::min(current_ + geo_.perRow, count_ - 1);
                    }
                    break;
                case key::kLeft:
                    if (grid && current_ > 0) --current_;
                    break;
                case key::kRight:
                    if (grid && current_ < count_ - 1) ++current_;
                    break;
                case key::kPgUp:
                    current_ = std::max(0, current_ - page);
                    break;
                case key::kPgDn:
                    current_ = std::min(count_ - 1, current_ + page);
                    break;
                case key::kHome:
                    current_ = 0;
                    break;
                case key::kEnd:
                    current_ = count_ - 1;
                    break;
                default:
                    if (isCharacter(k) && k != key::kSpace) jumpToInitial(static_cast<char>(k));
                    break;
            }
        }
    }

    const PickList& list_;
    Geometry geo_;
    // Must stay declared after list_ and before current_: members are initialised in this order,
    // and current_ is computed from count_.
    int count_;
    int current_;
    int firstRow_ = 0;
    WindowId window_ = kNoWindow;
};

}  // namespace

WindowId openHelpLine(const std::vector<HelpSegment>& segments) {
    WindowId id = openWindow(
        kHelpRow, 0, kHelpBottom, kScreenCols - 1,
        WindowFrame{
            .style = FrameStyle::None, .frameAttr = kAttrHelpText, .textAttr = kAttrHelpText});
    int col = 0;
    for (const HelpSegment& s : segments) {
        printAt(0, col, s.attr, s.text);
        col += static_cast<int>(s.text.size());
    }
    return id;
}

const std::vector<HelpSegment>& selectDeleteExitHelp() {
    static const std::vector<HelpSegment> help = {
        {"ENTER", kAttrHelpKey},        {"-Select   ", kAttrHelpText}, {"DEL", kAttrHelpKey},
        {"-Delete    ", kAttrHelpText}, {"ESC", kAttrHelpKey},         {"-Exit", kAttrHelpText}};
    return help;
}

PickResult runPickList(const PickList& list) {
    // Noted before the help line opens and takes over as the window being printed to. The caller's
    // window is activated again only if it is still open.
    WindowId caller = activeWindow();
    WindowId help = list.help.empty() ? kNoWindow : openHelpLine(list.help);
    PickResult result = PickRun(list).run();
    if (help != kNoWindow) closeWindow(help);
    if (windowIsOpen(caller)) activateWindow(caller);
    return result;
}

}  // namespace ui
