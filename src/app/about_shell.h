// The block-letter splash, the about box and the shell.
#pragma once

namespace app {

void showLogo();
void showAbout();
void dosShell();

}  // namespace app
