// Program start, the main screen and the orderly end.
#pragma once

namespace app {

// Runs VARO on the terminal until the operator quits; the exit code is 1.
int runVaro();

}  // namespace app
