// The setup editor: one vertical menu whose items edit the settings in
// place, with the filelist and unpacker forms and the swapping menu. On
// leaving after any item was chosen it asks whether to save.
#pragma once

#include "nodelist/packed_list.h"
#include "platform/log.h"
#include "settings/settings_file.h"
#include "userlist/userlist_index.h"

namespace setup {

// The item function of "Setup" and of a first start without settings. The
// window active when it starts is active again when it returns. A save
// indexes the user list afresh (a line in `log`), a packed nodelist
// unpacked first with `unpack`.
void runSetupEditor(settings::Settings& settings, userlist::UserList& users, platform::Log& log,
                    const nodelist::Unpacker& unpack = {});

}  // namespace setup
