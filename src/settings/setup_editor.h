// The setup editor: one vertical menu whose items edit config() in place,
// with the filelist and unpacker forms and the swapping menu. On leaving
// after any item was chosen it asks whether to save.
#pragma once

namespace settings {

// The item function of "Setup" and of a first start without settings. The
// window active when it starts is active again when it returns.
void runSetupEditor();

}  // namespace settings
