// The user-list index built on the screens: a notice while the list is read,
// and an error box for each failure, and a line in the run's log for a
// rebuild. At start-up a nodelist is first brought up to date with the
// nodediffs beside it, each told in a box; a packed one is unpacked.
#pragma once

#include "nodelist/packed_list.h"
#include "platform/log.h"
#include "userlist/userlist_index.h"

namespace userlist {

// A packed nodelist is unpacked first with `unpack` (without one it is
// passed over): a failure shows its error box, a copy kept for this run
// only a message box that says so.
void buildUserlistIndexOnScreen(settings::Settings& settings, UserList& users, platform::Log& log,
                                const nodelist::Unpacker& unpack = {});

// The start-up's build: the packed lists unpacked and the nodediffs applied
// first (a message box names each new list; a refused diff shows its error
// box and changes nothing), then the index of the newest list.
void startUserlistOnScreen(settings::Settings& settings, UserList& users, platform::Log& log,
                           const nodelist::Unpacker& unpack = {});

}  // namespace userlist
