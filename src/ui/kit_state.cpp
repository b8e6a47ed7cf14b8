/*
 * Resets the kit's parts one after another and only then starts the screen on the backend.
 */
#include "ui/kit_state.h"

#include "ui/boxes.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace ui {

void resetKit(Backend& backend) {
    resetMenus();
    setErrorBoxObserver({});
    resetWindows();
    resetKeys();
    resetScreen();
    initScreen(backend);
}

}  // namespace ui
