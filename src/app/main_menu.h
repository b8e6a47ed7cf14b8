// The main menu tree: the bar, its pull-downs, their tags, hot keys and help
// texts in one table, and the help line that describes the highlighted item.
#pragma once

#include <string>

#include "ui/menu.h"

namespace app {

constexpr int kHelpRow = 23;
constexpr uint8_t kAttrHelpLine = 0x07;

// The help text of a tag; empty for a tag without one.
std::string helpText(int tag);
// Writes the current item's help text on row 23, padded to 80 columns.
void writeHelpLine();
// Writes any text on the help line, padded to `width` columns.
void showOnHelpLine(const std::string& text, int width = 80);

// Builds the whole tree (once per run) and registers it with the engine.
ui::Menu& buildMainMenu();
void resetMainMenu();

}  // namespace app
