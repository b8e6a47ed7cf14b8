// What the road of a request needs for the whole run: the settings, the
// request being built, the message numbers handed out, the user list and
// the log.
// The run owns each of them; the request's screens get this view of them.
#pragma once

#include <chrono>

#include "netmail/outbound.h"
#include "netmail/request_writer.h"
#include "platform/log.h"
#include "request/request_buffer.h"
#include "settings/settings_file.h"
#include "userlist/userlist_index.h"

namespace request {

struct RequestRoad {
    settings::Settings& settings;
    RequestBuffer& buffer;
    netmail::MessageNumbers& numbers;
    userlist::UserList& users;
    platform::Log& log;  // every request written is noted in it
    std::chrono::milliseconds busyWait = netmail::kBusyWait;
};

}  // namespace request
