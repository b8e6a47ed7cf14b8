// The virtual text screen: 80 columns by 25, 43 or 50 rows of CP437 cells.
// It is composed of a background (what is written directly on the screen)
// and layers on top of it in z-order (windows), so that removing a layer in
// any order restores exactly what was under it. Only changed cells reach the
// backend.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/backend.h"
#include "ui/palette.h"

namespace ui {

constexpr int kScreenCols = 80;

// Binds the screen to a backend and clears it; 25 rows.
void initScreen(Backend& backend);
Backend& backend();

int screenRows();
// 25 always works; 43 and 50 only when the backend can show them.
bool setScreenRows(int rows);

// The composed screen, as the user sees it.
Cell cellAt(int row, int col);
// One row as CP437 bytes, 80 of them.
std::string rowText(int row);
// The whole screen as UTF-8 lines, for failure dumps.
std::string screenDump();

// Direct writes on the background, outside any window.
void putText(int row, int col, std::string_view text, uint8_t attr);
void clearScreen(uint8_t attr);

void setCursor(int row, int col);
void showCursor(bool visible);
bool cursorVisible();
int cursorRow();
int cursorCol();

// A rectangle of cells drawn above the background. A shadow darkens the two
// columns to its right and the row below it (kAttrShadow, characters kept).
struct Layer {
    int top = 0;
    int left = 0;
    int height = 0;
    int width = 0;
    bool shadow = false;
    bool visible = true;
    std::vector<Cell> cells;  // height * width, row by row

    Cell& at(int row, int col) { return cells[row * width + col]; }
    const Cell& at(int row, int col) const { return cells[row * width + col]; }
};
using LayerId = int;

LayerId addLayer(int top, int left, int height, int width, Cell fill);
// Access for writing marks the screen as changed.
Layer& editLayer(LayerId id);
const Layer& viewLayer(LayerId id);
void removeLayer(LayerId id);

// Everything on the screen, for leaving it and coming back exactly.
struct ScreenSnapshot;
std::shared_ptr<ScreenSnapshot> saveScreen();
void restoreScreen(const std::shared_ptr<ScreenSnapshot>& snapshot);

// Sends the changed cells and the cursor to the backend.
void present();
// As present(), at most about 30 times a second: for long loops.
void presentThrottled();
// The next present() sends every cell (after a resize or a child program).
void invalidate();

// Leaves the full screen for a child program and the plain terminal, and
// comes back to it with the screen as it was. Nothing is presented while the
// plain terminal is in use, so a key can be waited for below a message.
void suspendScreen();
void resumeScreen();
// Text on the plain terminal while the screen is suspended.
void writePlain(std::string_view cp437Text, uint8_t attr = kAttrNormal);
// Clears the plain terminal while the screen is suspended.
void clearPlain();

// Forgets all layers and the background: a fresh screen for the next test.
void resetScreen();

}  // namespace ui
