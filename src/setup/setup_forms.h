// The sub-forms of the setup editor: the ten filelists and the six
// unpackers, each in a window of its own, accepted with Ctrl-Enter; and the
// one-line prompt for the rescan command, which the MsGstatus menu asks too.
#pragma once

#include "settings/config.h"

namespace setup {

void editFilelists(settings::Config& config);
void editPackers(settings::Config& config);

// Beeps and edits the rescan command in its own window.
void promptRescanCommand(settings::Config& config);

}  // namespace setup
