// The netmail request editor, Edit > Message: the file requests still
// waiting in the netmail directory (and, for binkd, in its outbound), to
// delete one, or to load a message back into the request buffer, change it
// and send it anew.
#pragma once

#include "request/request_road.h"

namespace request {

// Lists the waiting request messages in the order of their numbers (any
// writer's, as long as they carry the FileRequest bit and not the Sent bit:
// a sent one no longer waits). Del deletes the highlighted one; Enter loads
// it into the request buffer, each name with the password that followed it
// in the subject, and runs the generate-request dialog, and the old message
// goes once every new one is written. Ends with the buffer emptied, except
// when the dialog ended without generating and without being declined.
// With mailer type binkd the ".req" files of the outbound follow the
// messages (node, poll mode, names, passwords as "!***"); Del removes one
// under the node's busy flag, with the empty poll made for it; Enter on one
// does nothing, as it is in the outbound already.
void editWaitingRequests(RequestRoad& road);

}  // namespace request
