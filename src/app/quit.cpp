/*
 * Presents the cleared screen before the handler runs, because std::exit never returns to do it
 * later.
 */
#include "app/quit.h"

#include <cstdlib>

#include "ui/palette.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace app {

void quitProgram(const std::function<void()>& handler) {
    ui::closeAllWindows();
    ui::clearScreen(ui::kAttrNormal);
    ui::setCursor(0, 0);
    ui::showCursor(true);
    ui::present();
    if (handler) handler();
    std::exit(1);
}

}  // namespace app
