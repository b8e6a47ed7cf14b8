// The one way the program ends.
#pragma once

#include <functional>

namespace app {

// Closes every window, shows the cursor, clears the screen, runs `handler`
// (when set) and ends the process with exit code 1.
[[noreturn]] void quitProgram(const std::function<void()>& handler);

}  // namespace app
