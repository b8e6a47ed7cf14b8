// The main menu tree: the bar, its pull-downs, their tags, hot keys and help
// texts in one table, and the help line that describes the highlighted item.
#pragma once

#include <deque>
#include <string>

#include "app/menu_tags.h"
#include "settings/config.h"
#include "ui/menu.h"

namespace app {

struct Run;

// The bar and its pull-downs, registered with the engine while they live.
struct MainMenu {
    ui::Menu bar;
    std::deque<ui::Menu> pullDowns;
    bool built = false;

    MainMenu() = default;
    MainMenu(const MainMenu&) = delete;
    MainMenu& operator=(const MainMenu&) = delete;
    ~MainMenu() {
        if (built) ui::unregisterMenuTree(bar);
    }
};

// The help text of a tag with these settings; empty for a tag without one.
std::string helpText(MenuTag tag, const settings::Config& config);
// Writes the current item's help text on row 23, padded to 80 columns.
void writeHelpLine(const settings::Config& config);

// Builds the whole tree (once per run) in run.menu, each item bound to the
// run, and registers it with the engine.
ui::Menu& buildMainMenu(Run& run);

}  // namespace app
