// Program start, the main screen and the hand-over to the menu engine.
#pragma once

namespace app {

// The start-up steps on the screen already bound to a backend: settings,
// setup editor on a first start, main screen, menu. Ends in quitProgram.
[[noreturn]] void startVaro();

}  // namespace app
