// The one small interface between the virtual screen and what presents it:
// the terminal, or the headless backend of the tests.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/keys.h"
#include "ui/palette.h"

namespace ui {

struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = kAttrNormal;
    bool operator==(const Cell&) const = default;
};

class Backend {
public:
    virtual ~Backend() = default;
    // Rows the terminal can show; the screen asks before it grows to 43/50.
    virtual int availableRows() const = 0;
    virtual void draw(int row, int col, const Cell* cells, int count) = 0;
    virtual void setCursor(int row, int col, bool visible) = 0;
    virtual void flush() = 0;
    // timeoutMs < 0 waits; kNone when nothing came in time. While suspended
    // it reads single keys from the plain terminal too, without echo.
    virtual Key readKey(int timeoutMs) = 0;
    // Drops the keys typed ahead.
    virtual void discardTypeahead() {
        while (readKey(0) != key::kNone) {
        }
    }
    // Leave the full screen for a child program, and come back to it.
    virtual void suspend() = 0;
    virtual void resume() = 0;
    // Text on the plain terminal while suspended, in a PC attribute.
    virtual void writePlain(std::string_view cp437Text, uint8_t attr) = 0;
    // Clears the plain terminal while suspended, cursor to the top left.
    virtual void clearPlain() = 0;
    virtual void bell() = 0;
    // Mouse reporting on or off; true when the terminal reports a mouse.
    virtual bool enableMouse(bool on) = 0;
    // Position of the last mouse event read.
    virtual void mousePosition(int& row, int& col) const = 0;
    // How often a long loop's look at the keyboard really asks the backend;
    // a terminal poll is a system call, so it is paced.
    virtual int pollIntervalMs() const { return 10; }
};

}  // namespace ui
