// The one way the program ends.
#pragma once

#include <functional>

namespace app {

// Closes every window, shows the cursor, clears the screen and ends the
// process with exit code 1.
[[noreturn]] void quitProgram();

// What ends the process after the screen is cleared: the terminal run
// restores the terminal first; tests unwind instead of exiting.
void setQuitHandler(std::function<void()> handler);

}  // namespace app
