// VARO on the terminal: bind the screen to it, make every way out restore
// it, and start. Always ends with exit code 1.
#include "app/quit.h"
#include "app/startup.h"
#include "platform/rundir.h"
#include "ui/screen.h"
#include "ui/terminal/terminal_backend.h"

int main() {
    std::unique_ptr<ui::TerminalBackend> terminal = ui::TerminalBackend::create();
    if (!terminal) return 1;
    ui::initScreen(*terminal);
    platform::installExitHandlers(ui::restoreTerminal, 1);
    app::setQuitHandler([] {
        ui::restoreTerminal();
        platform::removeRunDirectory();
    });
    app::startVaro();
}
