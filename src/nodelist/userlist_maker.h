// FIDOUSER.LST made from the nodelist: one line for every node that names a
// sysop (Zone, Region and Host lines as node 0 of their nets), sorted by the
// name in lower case, equal names in list order.
#pragma once

#include <string>

#include "nodelist/list_name.h"
#include "nodelist/nodelist_index.h"
#include "nodelist/outcome.h"

namespace nodelist {

std::string userlistBytes(const NodelistIndex& index, UserlistLayout layout);

// Writes the list to `path` in full beside it and then renames it over it,
// so that a failure leaves an old list as it was.
Outcome writeUserlistFile(const NodelistIndex& index, const std::string& path,
                          UserlistLayout layout);

}  // namespace nodelist
