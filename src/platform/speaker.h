// The PC speaker carried over: a beep is the terminal bell, tones are silent,
// delays keep visible effects visible. Tests switch every delay off.
#pragma once

#include <functional>

namespace platform {

// The screen layer installs the bell (the terminal's); counted for tests.
void setBellHandler(std::function<void()> bell);
void beep();
int beepCount();
void resetBeepCount();

// A tone of one timer divisor held for `ticks` clock ticks (55 ms each):
// silent here, only the delay remains.
void tone(int divisor, int ticks);
void delayMs(int ms);
void setDelaysEnabled(bool enabled);

}  // namespace platform
