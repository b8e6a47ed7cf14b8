// Program start, the main screen and the hand-over to the menu engine.
#pragma once

#include <string>

#include "app/run.h"

namespace app {

// The settings file of a run: VARO_SYS, else the program's path with .SYS.
std::string settingsPathOfRun();

// The start-up steps on the screen already bound to a backend: settings,
// setup editor on a first start, main screen, menu. Ends in quitProgram.
[[noreturn]] void startVaro(Run& run);

}  // namespace app
