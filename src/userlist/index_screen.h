// The user-list index built on the screens: a notice while the list is read,
// an error box for each failure, and a line in the run's log for a rebuild.
#pragma once

#include "platform/log.h"
#include "userlist/userlist_index.h"

namespace userlist {

void buildUserlistIndexOnScreen(settings::Settings& settings, UserList& users, platform::Log& log);

}  // namespace userlist
