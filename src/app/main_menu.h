// The main menu tree: the bar, its pull-downs, their tags, hot keys and help
// texts in one table, and the help line that describes the highlighted item.
#pragma once

#include <string>

#include "app/menu_tags.h"
#include "ui/menu.h"

namespace app {

// The help text of a tag; empty for a tag without one.
std::string helpText(MenuTag tag);
// Writes the current item's help text on row 23, padded to 80 columns.
void writeHelpLine();

// Builds the whole tree (once per run) and registers it with the engine.
ui::Menu& buildMainMenu();
void resetMainMenu();

}  // namespace app
