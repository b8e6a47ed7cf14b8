// All process-wide state of the program in one reset: the kit's, and that of
// every feature module. Test fixtures call it so that each case starts as a
// fresh run would.
#pragma once

namespace ui {
class Backend;
}

namespace app {

void resetProgramState(ui::Backend& backend);

}  // namespace app
