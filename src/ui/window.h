// Windows over the virtual screen: frame, title, shadow, a text cursor and
// printing with the kit's inline codes. Positions inside a window count from
// its inside; the active window receives all output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/palette.h"

namespace ui {

using WindowId = int;
constexpr WindowId kNoWindow = -1;

// Inline codes in printed text.
constexpr char kCodeEsc = 0x1B;
// ESC 'A' attr: set the attribute; ESC 'I': switch the intensity bit;
// ESC 'X': exchange foreground and background; ESC 'F' c: set the foreground
// to colour c (a hex digit '0'-'F', or a byte whose low nibble is taken).

enum class Align { Left, Centre, Right };

// Opens a window on screen rows top..bottom, columns left..right (inclusive,
// frame included) and makes it active; its cursor is at 0,0.
WindowId openWindow(int top, int left, int bottom, int right, const WindowFrame& frame);
// The same, growing from the centre outwards step by step, each step with a
// short tone; closeImploding shrinks it back.
WindowId openExploding(int top, int left, int bottom, int right, const WindowFrame& frame);
void closeImploding(WindowId id);

void closeWindow(WindowId id);
void closeAllWindows();
WindowId activeWindow();
void activateWindow(WindowId id);
bool windowIsOpen(WindowId id);
void moveWindow(WindowId id, int top, int left);

// Screen rectangle of a window, frame included.
struct WindowRect {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};
WindowRect windowRect(WindowId id);
// Screen rectangle of a window's inside, where its row 0, column 0 lies.
WindowRect insideRect(WindowId id);

// On the active window's frame.
void setTitle(std::string_view title, Align align, uint8_t attr);
void setBottomText(std::string_view text, int col, uint8_t attr);

// Inside the active window.
int insideRows();
int insideCols();
void gotoRC(int row, int col);
int cursorRowIn();
int cursorColIn();
uint8_t textAttr();
void setTextAttr(uint8_t attr);
// Shows the terminal cursor at the window's text cursor.
void placeCursor();

// Plain text at a position, clipped at the edge; moves the window cursor
// past it.
void printAt(int row, int col, uint8_t attr, std::string_view text);
void printCentred(int row, uint8_t attr, std::string_view text);
// At the cursor in the current text attribute: '\n' starts the next row,
// text wraps at the right edge and scrolls at the bottom, inline codes act.
void print(std::string_view text);
void clearWindow();
void clearToEol();
void fillRect(int top, int left, int bottom, int right, uint8_t ch, uint8_t attr);
// A line of 0xC4 (single) or 0xCD (double) characters.
void horizontalLine(int row, int col, int length, bool doubleLine, uint8_t attr);
void scrollUp(int lines);
void scrollDown(int lines);
// The cell of the active window at an inside position.
void putCell(int row, int col, uint8_t ch, uint8_t attr);

// The frame characters of a style: corners, then the top/bottom and side
// pieces, as CP437 bytes: tl, tr, bl, br, top, bottom, left, right.
struct FrameChars {
    uint8_t tl, tr, bl, br, top, bottom, left, right;
};
FrameChars frameChars(FrameStyle style);

// Forgets every window: for the next test.
void resetWindows();

}  // namespace ui
