// Program start, the main screen and the hand-over to the menu engine.
#pragma once

#include <optional>
#include <string>

#include "app/run.h"
#include "settings/settings_location.h"

namespace app {

// Where this process looks for its settings: the option, VARO_SYS,
// XDG_CONFIG_HOME, the home directory and the program's own path.
settings::SettingsFacts settingsFactsOfRun(const std::optional<std::string>& option);

// Places the run's settings where `facts` lead (settings/settings_location.h)
// and its log: the file `logOption` names, else VARO.LOG beside the settings
// file saved. A log in the user's directory, beside a system-wide settings
// file, gets that directory made.
void placeRun(Run& run, const settings::SettingsFacts& facts,
              const std::optional<std::string>& logOption);

// The start-up steps on the screen already bound to a backend: settings,
// setup editor on a first start, main screen, menu. With `viewList` the
// list is viewed first, as Request List would view it, and the menu follows.
// Ends in quitProgram. A run not yet placed is placed by the environment.
[[noreturn]] void startVaro(Run& run, const std::string& viewList = {});

}  // namespace app
