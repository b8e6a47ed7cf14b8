// The user-list index built on the screens: a notice while the list is read,
// and an error box for each failure.
#pragma once

#include "userlist/userlist_index.h"

namespace userlist {

void buildUserlistIndexOnScreen(settings::Settings& settings, UserList& users);

}  // namespace userlist
