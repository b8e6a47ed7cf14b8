// The request target as the operator enters it: the address (completed from
// the own one) and the sysop name, looked up in the user list when one is
// there; and the Magic item, which adds a well-known name.
#pragma once

#include "request/request_road.h"

namespace request {

// Where the address and sysop fields of the target form stand in the active
// window.
struct TargetFields {
    int addressRow = 0;
    int addressCol = 0;
    int addressWidth = 0;
    int sysopRow = 0;
    int sysopCol = 0;
    int sysopWidth = 0;
};

// The target form: edits the buffer's targetAddress (guarded by the address
// check) and targetSysop until the entry is settled. Esc leaves at once;
// otherwise both are trimmed, the address is completed from the own address
// and shown again.
void targetEntryLoop(RequestRoad& road, const TargetFields& fields);

// Request > Get From: the target form in a window of its own.
void enterRequestTarget(RequestRoad& road);

// Request > Magic: a pick list of the magic names; the chosen one is added
// with size 0 and no password. The generate-request dialog runs next in
// every case.
void pickMagicName(RequestRoad& road);

}  // namespace request
