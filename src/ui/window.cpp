/*
 * Keeps a table of text windows, each backed by one layer of the virtual screen, and turns
 * printing calls into cell writes on the active window's layer. The drawing functions look up the
 * active window first and do nothing when there is none. Inside positions pass through put(),
 * which clips them and adds the border; titles and bottom text write to the layer directly.
 * Opening a window makes it active, and closing the active one hands over to the latest opened
 * that remains. Only the exploding and imploding animations call present(); the rest just change
 * layers.
 */
#include "ui/window.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/speaker.h"
#include "ui/screen.h"

namespace ui {

namespace {

// A copy of this record names the same layer; closeWindow() removes the layer along with the map
// entry.
struct Window {
    LayerId layer = 0;
    WindowFrame frame;
    int border = 0;  // 1 with a frame, 0 without
    int row = 0;     // text cursor, inside coordinates
    int col = 0;
    uint8_t attr = kAttrNormal;
};

// An id stands in both windows and openOrder or in neither: openWindow() adds to both and
// closeWindow() erases from both. Ids count up and are not reused until resetWindows().
struct WindowState {
    std::map<WindowId, Window> windows;
    std::vector<WindowId> openOrder;
    WindowId active = kNoWindow;
    WindowId nextId = 1;
};

WindowState state;

// The pointer stays good while other windows open and close, since std::map does not move its
// entries, but dangles once its own window is closed.
Window* find(WindowId id) {
    auto it = state.windows.find(id);
    return it == state.windows.end() ? nullptr : &it->second;
}

Window* activeWin() { return find(state.active); }

// The border counts on both sides: a framed layer 3 rows high has 1 row inside.
int rowsOf(const Window& w) { return viewLayer(w.layer).height - 2 * w.border; }
int colsOf(const Window& w) { return viewLayer(w.layer).width - 2 * w.border; }

// Below 2 rows or columns opposite corners would fall on the same cell, so nothing is drawn. The
// edge loops leave out the corners, which are set last.
void drawFrame(Layer& layer, const WindowFrame& frame) {
    if (frame.style == FrameStyle::None || layer.height < 2 || layer.width < 2) return;
    FrameChars f = frameChars(frame.style);
    uint8_t a = frame.frameAttr;
    int last = layer.width - 1;
    int bottom = layer.height - 1;
    for (int c = 1; c < last; ++c) {
        layer.at(0, c) = Cell{f.top, a};
        layer.at(bottom, c) = Cell{f.bottom, a};
    }
    for (int r = 1; r < bottom; ++r) {
        layer.at(r, 0) = Cell{f.left, a};
        layer.at(r, last) = Cell{f.right, a};
    }
    layer.at(0, 0) = Cell{f.tl, a};
    layer.at(0, last) = Cell{f.tr, a};
    layer.at(bottom, 0) = Cell{f.bl, a};
    layer.at(bottom, last) = Cell{f.br, a};
}

// Writes a cell inside the active window, clipped.
void put(Window& w, int row, int col, uint8_t ch, uint8_t attr) {
    // The check is against the inside size, so text cannot overwrite the frame; the border is
    // added only when indexing the layer.
    if (row < 0 || col < 0 || row >= rowsOf(w) || col >= colsOf(w)) return;
    editLayer(w.layer).at(row + w.border, col + w.border) = Cell{ch, attr};
}

void scrollRows(Window& w, int lines, bool up) {
    int rows = rowsOf(w);
    int cols = colsOf(w);
    Layer& layer = editLayer(w.layer);
    // A count above the height blanks the whole inside; a negative one becomes 0 and changes
    // nothing.
    lines = std::clamp(lines, 0, rows);
    for (int i = 0; i < rows; ++i) {
        // Rows are copied within one layer, so the walk starts at the end the text moves towards,
        // and each source row is read before it is overwritten. With 5 rows and 2 lines up, row 0
        // takes row 2, and rows 3 and 4 find no source and become blanks in the current attribute.
        int r = up ? i : rows - 1 - i;
        int from = up ? r + lines : r - lines;
        for (int c = 0; c < cols; ++c) {
            Cell cell{' ', w.attr};
            if (from >= 0 && from < rows) cell = layer.at(from + w.border, c + w.border);
            layer.at(r + w.border, c + w.border) = cell;
        }
    }
}

void newLine(Window& w) {
    w.col = 0;
    // On the last row the text moves up instead and the cursor row stays.
    if (w.row + 1 >= rowsOf(w)) {
        scrollRows(w, 1, true);
    } else {
        ++w.row;
    }
}

// Letters are tested before the mask because it would misread them: 'A' is 0x41 and would give 1
// instead of 10.
uint8_t colourCode(char code) {
    if (code >= '0' && code <= '9') return code - '0';
    if (code >= 'A' && code <= 'F') return code - 'A' + 10;
    if (code >= 'a' && code <= 'f') return code - 'a' + 10;
    return static_cast<uint8_t>(code) & 0x0F;
}

// Acts on an inline code at text[i] (the byte after ESC); returns the bytes used.
std::size_t inlineCode(Window& w, std::string_view text, std::size_t i) {
    if (i >= text.size()) return 0;
    switch (text[i]) {
        // With the operand missing at the end of the text the attribute stays, and the 2 returned
        // just ends the loop in print().
        case 'A':
            if (i + 1 < text.size()) w.attr = static_cast<uint8_t>(text[i + 1]);
            return 2;
        case 'I':
            w.attr ^= 0x08;
            return 1;
        case 'X':
            // Bits 7 and 3 stay in place and only the two 3-bit colours change sides: 0x1E becomes
            // 0x69.
            w.attr = static_cast<uint8_t>((w.attr & 0x88) | ((w.attr & 0x07) << 4) |
                                          ((w.attr >> 4) & 0x07));
            return 1;
        case 'F':
            if (i + 1 < text.size()) w.attr = (w.attr & 0xF0) | colourCode(text[i + 1]);
            return 2;
        // An unknown code is swallowed together with its ESC and prints nothing.
        default:
            return 1;
    }
}

struct Rect {
    int top, left, bottom, right;
};

// The growing steps from the centre out to the full window, one per row pair.
std::vector<Rect> explodingSteps(int top, int left, int bottom, int right) {
    // The full rectangle is left out, as the callers show or remove it themselves. Rows 5 to 14
    // and columns 10 to 49 give count 5; the first step is 2 by 8 cells, at rows 9 to 10 and
    // columns 26 to 33. A height of 1 or 2 gives no steps. The minimum of 2 leaves room for a
    // frame: height 3 would otherwise give a step of 1 row.
    std::vector<Rect> steps;
    int height = bottom - top + 1;
    int width = right - left + 1;
    int count = std::max(1, (height + 1) / 2);
    for (int i = 1; i < count; ++i) {
        int h = std::max(2, height * i / count);
        int wdt = std::max(2, width * i / count);
        int t = top + (height - h) / 2;
        int l = left + (width - wdt) / 2;
        steps.push_back(Rect{t, l, t + h - 1, l + wdt - 1});
    }
    return steps;
}

}  // namespace

FrameChars frameChars(FrameStyle style) {
    switch (style) {
        case FrameStyle::Single:
            return {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xC4, 0xB3, 0xB3};
        case FrameStyle::Double:
            return {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xCD, 0xBA, 0xBA};
        case FrameStyle::DoubleSides:
            return {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xC4, 0xBA, 0xBA};
        case FrameStyle::DoubleTop:
            return {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xCD, 0xB3, 0xB3};
        case FrameStyle::Blocks:
            return {0xDC, 0xDC, 0xDF, 0xDF, 0xDC, 0xDF, 0xDB, 0xDB};
        default:
            return {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    }
}

// Both corners are inclusive, hence the + 1 in the sizes. The blanks and the window's starting
// attribute both come from frame.textAttr.
WindowId openWindow(int top, int left, int bottom, int right, const WindowFrame& frame) {
    Window w;
    w.frame = frame;
    w.border = frame.style == FrameStyle::None ? 0 : 1;
    w.attr = frame.textAttr;
    w.layer = addLayer(top, left, bottom - top + 1, right - left + 1, Cell{' ', frame.textAttr});
    Layer& layer = editLayer(w.layer);
    layer.shadow = frame.shadow;
    drawFrame(layer, frame);
    WindowId id = state.nextId++;
    state.windows[id] = w;
    state.openOrder.push_back(id);
    state.active = id;
    return id;
}

WindowId openExploding(int top, int left, int bottom, int right, const WindowFrame& frame) {
    WindowFrame stepFrame = frame;
    stepFrame.shadow = false;
    int divisor = 600;
    std::vector<WindowId> steps;
    for (const Rect& r : explodingSteps(top, left, bottom, right)) {
        steps.push_back(openWindow(r.top, r.left, r.bottom, r.right, stepFrame));
        present();
        platform::tone(divisor, 1);
        divisor += 100;
    }
    // The steps stay open over one another while growing and are closed before the real window
    // opens, so none is left in openOrder.
    for (WindowId id : steps) closeWindow(id);
    return openWindow(top, left, bottom, right, frame);
}

void closeImploding(WindowId id) {
    Window* w = find(id);
    if (!w) return;
    // The rectangle comes from the layer, so a moved window shrinks where it now stands. It and
    // the frame are copied out before closeWindow(), which ends both w and layer.
    const Layer& layer = viewLayer(w->layer);
    int top = layer.top;
    int left = layer.left;
    WindowFrame stepFrame = w->frame;
    stepFrame.shadow = false;
    std::vector<Rect> steps =
        explodingSteps(top, left, top + layer.height - 1, left + layer.width - 1);
    closeWindow(id);
    int divisor = 600 + 100 * static_cast<int>(steps.size());
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        // Only one step is open at a time, so each smaller one uncovers what lay under the last.
        // The final present() shows the screen without any.
        WindowId step = openWindow(it->top, it->left, it->bottom, it->right, stepFrame);
        present();
        platform::tone(divisor, 1);
        divisor -= 100;
        closeWindow(step);
    }
    present();
}

void closeWindow(WindowId id) {
    Window* w = find(id);
    if (!w) return;
    removeLayer(w->layer);
    state.windows.erase(id);
    std::erase(state.openOrder, id);
    // The order of opening decides the successor, not which window was active before.
    if (state.active == id) {
        state.active = state.openOrder.empty() ? kNoWindow : state.openOrder.back();
    }
}

// Each closeWindow() shortens openOrder, which ends the loop; an id there without an entry in
// windows would keep it running.
void closeAllWindows() {
    while (!state.openOrder.empty()) closeWindow(state.openOrder.back());
}

WindowId activeWindow() { return state.active; }

void activateWindow(WindowId id) {
    if (find(id)) state.active = id;
}

bool windowIsOpen(WindowId id) { return find(id) != nullptr; }

// Contents and text cursor count from the window and move along, but the terminal cursor was set
// in screen positions and needs a new placeCursor().
void moveWindow(WindowId id, int top, int left) {
    Window* w = find(id);
    if (!w) return;
    Layer& layer = editLayer(w->layer);
    layer.top = top;
    layer.left = left;
}

// An unknown id gives all zeros, which also describes a single cell at 0,0; windowIsOpen() tells
// them apart.
WindowRect windowRect(WindowId id) {
    Window* w = find(id);
    if (!w) return {};
    const Layer& layer = viewLayer(w->layer);
    return {layer.top, layer.left, layer.top + layer.height - 1, layer.left + layer.width - 1};
}

WindowRect insideRect(WindowId id) {
    Window* w = find(id);
    if (!w) return {};
    WindowRect rect = windowRect(id);
    return {rect.top + w->border, rect.left + w->border, rect.bottom - w->border,
            rect.right - w->border};
}

void setTitle(std::string_view title, Align align, uint8_t attr) {
    Window* w = activeWin();
    if (!w) return;
    Layer& layer = editLayer(w->layer);
    int len = static_cast<int>(title.size());
    // Left and right keep clear of the corners. Centring 6 characters on a width of 20 starts at
    // column 7; a title too long may start below 0 and is clipped per character.
    int col = 1;
    if (align == Align::Centre) col = (layer.width - len) / 2;
    if (align == Align::Right) col = layer.width - 1 - len;
    for (int i = 0; i < len; ++i) {
        int c = col + i;
        if (c >= 0 && c < layer.width) layer.at(0, c) = Cell{static_cast<uint8_t>(title[i]), attr};
    }
}

// Here col counts from the layer's edge, frame included, unlike the inside positions.
void setBottomText(std::string_view text, int col, uint8_t attr) {
    Window* w = activeWin();
    if (!w) return;
    Layer& layer = editLayer(w->layer);
    int row = layer.height - 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        int c = col + static_cast<int>(i);
        if (c >= 0 && c < layer.width) {
            layer.at(row, c) = Cell{static_cast<uint8_t>(text[i]), attr};
        }
    }
}

int insideRows() {
    Window* w = activeWin();
    return w ? rowsOf(*w) : screenRows();
}

int insideCols() {
    Window* w = activeWin();
    return w ? colsOf(*w) : kScreenCols;
}

void gotoRC(int row, int col) {
    if (Window* w = activeWin()) {
        w->row = std::clamp(row, 0, std::max(0, rowsOf(*w) - 1));
        // The column may be one past the last, the state print() leaves after filling a row.
        w->col = std::clamp(col, 0, colsOf(*w));
    }
}

int cursorRowIn() {
    Window* w = activeWin();
    return w ? w->row : 0;
}

int cursorColIn() {
    Window* w = activeWin();
    return w ? w->col : 0;
}

uint8_t textAttr() {
    Window* w = activeWin();
    return w ? w->attr : kAttrNormal;
}

void setTextAttr(uint8_t attr) {
    if (Window* w = activeWin()) w->attr = attr;
}

void placeCursor() {
    Window* w = activeWin();
    if (!w) return;
    const Layer& layer = viewLayer(w->layer);
    setCursor(layer.top + w->border + w->row, layer.left + w->border + w->col);
    showCursor(true);
}

// Bytes go out as they are, so '\n' and ESC are drawn as characters, and the window's own
// attribute is neither used nor changed.
void printAt(int row, int col, uint8_t attr, std::string_view text) {
    Window* w = activeWin();
    if (!w) return;
    for (char ch : text) put(*w, row, col++, static_cast<uint8_t>(ch), attr);
    w->row = std::clamp(row, 0, std::max(0, rowsOf(*w) - 1));
    w->col = std::clamp(col, 0, colsOf(*w));
}

void printCentred(int row, uint8_t attr, std::string_view text) {
    // Text wider than the window starts at column 0 and loses its right end.
    int col = std::max(0, (insideCols() - static_cast<int>(text.size())) / 2);
    printAt(row, col, attr, text);
}

void print(std::string_view text) {
    Window* w = activeWin();
    if (!w) return;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        if (ch == '\n') {
            newLine(*w);
        } else if (ch == '\r') {
            w->col = 0;
        } else if (ch == kCodeEsc) {
            // The count covers the bytes after ESC, and the loop's own ++i steps over ESC itself.
            i += inlineCode(*w, text, i + 1);
        } else {
            // Wrapping waits for the next character, so text that exactly fills the bottom row
            // does not scroll it.
            if (w->col >= colsOf(*w)) newLine(*w);
            put(*w, w->row, w->col++, static_cast<uint8_t>(ch), w->attr);
        }
    }
}

void clearWindow() {
    Window* w = activeWin();
    if (!w) return;
    fillRect(0, 0, rowsOf(*w) - 1, colsOf(*w) - 1, ' ', w->attr);
    w->row = 0;
    w->col = 0;
}

// The cursor stays where it is, and a column past the edge clears nothing.
void clearToEol() {
    Window* w = activeWin();
    if (!w) return;
    for (int c = w->col; c < colsOf(*w); ++c) put(*w, w->row, c, ' ', w->attr);
}

void fillRect(int top, int left, int bottom, int right, uint8_t ch, uint8_t attr) {
    Window* w = activeWin();
    if (!w) return;
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) put(*w, r, c, ch, attr);
    }
}

void horizontalLine(int row, int col, int length, bool doubleLine, uint8_t attr) {
    Window* w = activeWin();
    if (!w) return;
    uint8_t ch = doubleLine ? 0xCD : 0xC4;
    for (int i = 0; i < length; ++i) put(*w, row, col + i, ch, attr);
}

void scrollUp(int lines) {
    if (Window* w = activeWin()) scrollRows(*w, lines, true);
}

void scrollDown(int lines) {
    if (Window* w = activeWin()) scrollRows(*w, lines, false);
}

void putCell(int row, int col, uint8_t ch, uint8_t attr) {
    if (Window* w = activeWin()) put(*w, row, col, ch, attr);
}

// Only the records are dropped: removeLayer() is not called, and ids start at 1 again, so an old
// id may match a new window.
void resetWindows() { state = WindowState{}; }

}  // namespace ui
