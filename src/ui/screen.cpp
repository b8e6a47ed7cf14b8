/*
 * Keeps the character screen in memory and sends the backend only the cells that changed. Text
 * goes to a background, and layers are stacked over it; compose merges them into one grid, which
 * present compares with what it last sent. All of this lives in one state object that initScreen
 * resets, so it has to come before any drawing. A change to the background or the layers must set
 * dirty, or compose keeps the old grid, and it becomes visible only with the next present.
 */
#include "ui/screen.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/speaker.h"
#include "ui/cp437.h"

namespace ui {

namespace {

struct LayerEntry {
    LayerId id;
    Layer layer;
};

struct ScreenState {
    Backend* backend = nullptr;
    int rows = 25;
    std::vector<Cell> background;
    std::vector<LayerEntry> layers;  // bottom to top
    // restoreScreen leaves this counter alone, so until the next resetScreen a new layer cannot
    // get the id of one that a snapshot brought back.
    LayerId nextId = 1;
    std::vector<Cell> composed;
    std::vector<Cell> presented;
    bool dirty = true;
    bool fullRedraw = true;
    int cursorRow = 0;
    int cursorCol = 0;
    bool cursorVisible = false;
    bool suspended = false;  // a child program has the plain terminal
    int64_t lastPresentMs = 0;
};

ScreenState state;

std::size_t cellCount() { return static_cast<std::size_t>(state.rows) * kScreenCols; }

void blankAll(std::vector<Cell>& cells, Cell fill) { cells.assign(cellCount(), fill); }

bool onScreen(int row, int col) {
    return row >= 0 && row < state.rows && col >= 0 && col < kScreenCols;
}

// Changes the colour only, so the characters under a shadow stay readable.
void darken(int row, int col) {
    if (onScreen(row, col)) state.composed[row * kScreenCols + col].attr = kAttrShadow;
}

void composeLayer(const Layer& layer) {
    for (int r = 0; r < layer.height; ++r) {
        for (int c = 0; c < layer.width; ++c) {
            int row = layer.top + r;
            int col = layer.left + c;
            if (onScreen(row, col)) state.composed[row * kScreenCols + col] = layer.at(r, c);
        }
    }
    if (!layer.shadow) return;
    // The shadow is two columns wide and one row high, shifted down and right. A layer at row 2,
    // column 10, 20 wide and 5 high, darkens columns 30 and 31 on rows 3 to 7, and columns 12 to
    // 29 on row 7.
    int right = layer.left + layer.width;
    int below = layer.top + layer.height;
    for (int row = layer.top + 1; row <= below; ++row) {
        darken(row, right);
        darken(row, right + 1);
    }
    for (int col = layer.left + 2; col < right; ++col) darken(below, col);
}

void compose() {
    if (!state.dirty) return;
    state.composed = state.background;
    for (const LayerEntry& entry : state.layers) {
        if (entry.layer.visible) composeLayer(entry.layer);
    }
    state.dirty = false;
}

LayerEntry* findLayer(LayerId id) {
    for (LayerEntry& entry : state.layers) {
        if (entry.id == id) return &entry;
    }
    return nullptr;
}

void ringBell() {
    // resetScreen drops the backend but leaves this handler installed, so the bell may ring
    // without one.
    if (state.backend) state.backend->bell();
}

}  // namespace

struct ScreenSnapshot {
    std::vector<Cell> background;
    std::vector<LayerEntry> layers;
    int cursorRow;
    int cursorCol;
    bool cursorVisible;
};

void initScreen(Backend& backend) {
    // Has to come first, since it clears the backend pointer too. The backend is not owned and
    // must outlive its use here.
    resetScreen();
    state.backend = &backend;
    platform::setBellHandler(ringBell);
}

Backend& backend() { return *state.backend; }

int screenRows() { return state.rows; }

// Taller modes need a backend that offers that many rows; 25 is accepted even without one. On
// false nothing has changed. Rows that both heights share keep their background, and new ones
// start blank.
bool setScreenRows(int rows) {
    if (rows != 25 && rows != 43 && rows != 50) return false;
    if (rows != 25 && (!state.backend || state.backend->availableRows() < rows)) return false;
    std::vector<Cell> grown(static_cast<std::size_t>(rows) * kScreenCols, Cell{});
    int kept = std::min(rows, state.rows);
    std::copy_n(state.background.begin(), kept * kScreenCols, grown.begin());
    state.rows = rows;
    state.background = std::move(grown);
    state.cursorRow = std::min(state.cursorRow, rows - 1);
    invalidate();
    return true;
}

Cell cellAt(int row, int col) {
    if (!onScreen(row, col)) return Cell{};
    // Composes on demand, so that readers see the latest changes, layers included, without a
    // present.
    compose();
    return state.composed[row * kScreenCols + col];
}

std::string rowText(int row) {
    std::string text;
    for (int col = 0; col < kScreenCols; ++col) text += static_cast<char>(cellAt(row, col).ch);
    return text;
}

std::string screenDump() {
    std::string dump;
    for (int row = 0; row < state.rows; ++row) dump += cp437ToUtf8(rowText(row)) + "\n";
    return dump;
}

// Writes under the layers, without wrapping. The column advances off the screen too, so "menu" at
// column -2 shows "nu" in columns 0 and 1.
void putText(int row, int col, std::string_view text, uint8_t attr) {
    for (char ch : text) {
        if (onScreen(row, col)) {
            state.background[row * kScreenCols + col] = Cell{static_cast<uint8_t>(ch), attr};
        }
        ++col;
    }
    state.dirty = true;
}

void clearScreen(uint8_t attr) {
    blankAll(state.background, Cell{' ', attr});
    state.cursorRow = 0;
    state.cursorCol = 0;
    state.dirty = true;
}

// Does not set dirty: present sends the cursor each time, whether or not a cell changed.
void setCursor(int row, int col) {
    state.cursorRow = row;
    state.cursorCol = col;
}
void showCursor(bool visible) { state.cursorVisible = visible; }
bool cursorVisible() { return state.cursorVisible; }
int cursorRow() { return state.cursorRow; }
int cursorCol() { return state.cursorCol; }

LayerId addLayer(int top, int left, int height, int width, Cell fill) {
    LayerEntry entry{state.nextId++, Layer{}};
    entry.layer.top = top;
    entry.layer.left = left;
    entry.layer.height = std::max(height, 0);
    entry.layer.width = std::max(width, 0);
    entry.layer.cells.assign(static_cast<std::size_t>(entry.layer.height) * entry.layer.width,
                             fill);
    state.layers.push_back(std::move(entry));
    state.dirty = true;
    return state.layers.back().id;
}

// Marks the grid dirty before the caller writes, so finish the edit before anything composes
// again. The id must name an existing layer, and the reference must not be kept across adding,
// removing or restoring layers.
Layer& editLayer(LayerId id) {
    state.dirty = true;
    return findLayer(id)->layer;
}

const Layer& viewLayer(LayerId id) { return findLayer(id)->layer; }

void removeLayer(LayerId id) {
    std::erase_if(state.layers, [id](const LayerEntry& entry) { return entry.id == id; });
    state.dirty = true;
}

std::shared_ptr<ScreenSnapshot> saveScreen() {
    return std::make_shared<ScreenSnapshot>(ScreenSnapshot{
        state.background, state.layers, state.cursorRow, state.cursorCol, state.cursorVisible});
}

void restoreScreen(const std::shared_ptr<ScreenSnapshot>& snapshot) {
    if (!snapshot) return;
    state.background = snapshot->background;
    // The snapshot may come from another screen height, while the grid code counts on exactly
    // cellCount() cells.
    state.background.resize(cellCount());
    state.layers = snapshot->layers;
    state.cursorRow = snapshot->cursorRow;
    state.cursorCol = snapshot->cursorCol;
    state.cursorVisible = snapshot->cursorVisible;
    state.dirty = true;
}

void present() {
    if (!state.backend || state.suspended) return;
    compose();
    if (state.fullRedraw || state.presented.size() != state.composed.size()) {
        // The filler differs from ordinary text cells, so the comparison below sends the whole
        // screen. A change in the number of rows comes through here as well.
        state.presented.assign(state.composed.size(), Cell{0, 0xFF});
        state.fullRedraw = false;
    }
    for (int row = 0; row < state.rows; ++row) {
        const Cell* now = &state.composed[row * kScreenCols];
        Cell* shown = &state.presented[row * kScreenCols];
        int col = 0;
        while (col < kScreenCols) {
            if (now[col] == shown[col]) {
                ++col;
                continue;
            }
            // Neighbouring changes go out in one call: if cells 3, 4 and 9 differ, the backend
            // gets a run of 2 at column 3 and a run of 1 at column 9.
            int start = col;
            while (col < kScreenCols && !(now[col] == shown[col])) ++col;
            state.backend->draw(row, start, now + start, col - start);
            std::copy(now + start, now + col, shown + start);
        }
    }
    state.backend->setCursor(state.cursorRow, state.cursorCol, state.cursorVisible);
    state.backend->flush();
    state.lastPresentMs = platform::monotonicMs();
}

void presentThrottled() {
    // Gives at most about 30 updates a second. A skipped call is not made up for later, so a
    // progress display should end with a plain present.
    if (platform::monotonicMs() - state.lastPresentMs >= 33) present();
}

void invalidate() {
    state.fullRedraw = true;
    state.dirty = true;
}

void suspendScreen() {
    if (!state.backend) return;
    state.backend->suspend();
    state.suspended = true;
}

void resumeScreen() {
    if (!state.backend) return;
    state.backend->resume();
    // Must be cleared before present, which does nothing while it is set. The full redraw is
    // needed because the terminal may no longer show what was last sent.
    state.suspended = false;
    invalidate();
    present();
}

void writePlain(std::string_view cp437Text, uint8_t attr) {
    if (state.backend) state.backend->writePlain(cp437Text, attr);
}

void clearPlain() {
    if (state.backend) state.backend->clearPlain();
}

void resetScreen() {
    state = ScreenState{};
    // A fresh state has an empty background, but the drawing code indexes it without checking its
    // size.
    blankAll(state.background, Cell{});
}

}  // namespace ui
