// The two sub-forms of the setup editor: the ten filelists and the six
// unpackers, each in a window of its own, accepted with Ctrl-Enter.
#pragma once

namespace settings {

void editFilelists();
void editPackers();

}  // namespace settings
