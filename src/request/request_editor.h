// The netmail request editor, Edit > Message: the file requests still
// waiting in the netmail directory, to delete one, or to load it back into
// the request buffer, change it and send it anew.
#pragma once

namespace request {

// Lists the waiting request messages (any writer's, as long as they carry
// the FileRequest bit). Del deletes the highlighted one; Enter loads it into
// the request buffer and runs the generate-request dialog, and the old
// message goes once every new one is written. Ends with the buffer cleared,
// except when the dialog ended without generating and without being declined.
void editWaitingRequests();

}  // namespace request
