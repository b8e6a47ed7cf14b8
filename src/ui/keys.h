// Keys as the program sees them: one code per key. Codes 0..255 are CP437
// characters (and the control bytes below); the rest are BIOS-style codes.
#pragma once

#include <optional>

namespace ui {

using Key = int;

namespace key {
constexpr Key kNone = -1;
constexpr Key kBackspace = 8;
constexpr Key kTab = 9;
constexpr Key kCtrlEnter = 10;  // Ctrl-J, what many terminals send for Ctrl-Enter
constexpr Key kEnter = 13;
constexpr Key kEsc = 27;
constexpr Key kSpace = 32;
constexpr Key kShiftTab = 0x10F;
constexpr Key kF1 = 0x13B;
constexpr Key kF2 = 0x13C;
constexpr Key kF3 = 0x13D;
constexpr Key kF4 = 0x13E;
constexpr Key kF5 = 0x13F;
constexpr Key kF6 = 0x140;
constexpr Key kF7 = 0x141;
constexpr Key kF8 = 0x142;
constexpr Key kF9 = 0x143;
constexpr Key kF10 = 0x144;
constexpr Key kHome = 0x147;
constexpr Key kUp = 0x148;
constexpr Key kPgUp = 0x149;
constexpr Key kLeft = 0x14B;
constexpr Key kRight = 0x14D;
constexpr Key kEnd = 0x14F;
constexpr Key kDown = 0x150;
constexpr Key kPgDn = 0x151;
constexpr Key kIns = 0x152;
constexpr Key kDel = 0x153;
// Mouse events carry their position in lastMouse().
constexpr Key kMouseLeft = 0x200;
constexpr Key kMouseRight = 0x201;
constexpr Key kWheelUp = 0x202;
constexpr Key kWheelDown = 0x203;
// The terminal changed size; the screen has been redrawn.
constexpr Key kResize = 0x300;
// Alt and a character typed together (ESC and the character): one key of its
// own, kAltBase plus the character's code.
constexpr Key kAltBase = 0x400;
constexpr Key alt(char ch) { return kAltBase + static_cast<unsigned char>(ch); }
}  // namespace key

// Ctrl-Enter accepts a form; F10 does the same for terminals that cannot
// send it.
inline bool isAcceptKey(Key k) { return k == key::kCtrlEnter || k == key::kF10; }
inline bool isCharacter(Key k) { return k >= 32 && k <= 255 && k != 127; }

// Reads one key, presenting the screen first. Mouse events are translated
// by the mouse mode: off drops them; point and shoot passes left clicks;
// full also turns the wheel into Up/Down and the right button into Esc.
Key readKey();
// Reads one key or gives kNone after timeoutMs.
Key readKeyTimeout(int timeoutMs);
// "Press any key": the next key that is not a resize (a resize redraws the
// screen and goes on waiting).
Key waitForKey();
// The same, giving kNone once timeoutMs have passed, resizes or not.
Key waitForKeyTimeout(int timeoutMs);
// Looks at the first waiting key without taking it. Cheap enough for a loop
// to call once per line: the terminal is polled at most every few ms.
std::optional<Key> peekKey();
// Discards typed-ahead keys.
void flushKeys();

struct MousePosition {
    int row = -1;
    int col = -1;
};
MousePosition lastMouse();

enum class MouseMode { Off = 0, PointAndShoot = 2, Full = 3 };
// Resets the mouse driver: true when the terminal reports a mouse.
bool resetMouse();
void setMouseMode(MouseMode mode);
MouseMode mouseMode();

// Forgets waiting keys and the mouse state: for the next test.
void resetKeys();

}  // namespace ui
