#include "app/quit.h"

#include <cstdlib>

#include "ui/palette.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace app {

namespace {
std::function<void()> quitHandler;
}

void setQuitHandler(std::function<void()> handler) { quitHandler = std::move(handler); }

void quitProgram() {
    ui::closeAllWindows();
    ui::clearScreen(ui::kAttrNormal);
    ui::setCursor(0, 0);
    ui::showCursor(true);
    ui::present();
    if (quitHandler) quitHandler();
    std::exit(1);
}

}  // namespace app
