// The generate-request dialog: shows what the request buffer holds and how
// long it takes to fetch, makes sure the target is set, lets the operator
// review the names, packs them into subjects and has one message written per
// subject (or, for binkd, the request put into the outbound).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "request/request_road.h"

namespace request {

// How the dialog was entered; its caller knows.
enum class DialogEntry {
    SendMsg,      // Request > Send msg: with nothing held, the names are typed
    EditBuffer,   // Edit > Buffer: the target is asked for again
    EditMessage,  // a waiting request loaded by the editor: the same
    Other,        // after Magic and the viewer
};

// What the netmail request editor needs to know afterwards.
enum class DialogOutcome {
    Generated,  // every message was written and the buffer emptied
    Declined,   // the operator said no at "Generate request msg"
    Neither,    // nothing to send, no sysop, or a message could not be written
};

// A failed message stops the run: the messages already written stay, the
// buffer keeps names and target.
DialogOutcome generateRequestDialog(RequestRoad& road, DialogEntry entry);

// Transfer seconds of totalBytes at baudRate, cut toward zero; none without
// a baud rate.
std::optional<int64_t> estimateTransferTime(int64_t totalBytes, int baudRate);
// " 55.33 min" (minutes and seconds), or a notice when no baud rate is set.
std::string transferTimeText(int64_t totalBytes, int baudRate);

}  // namespace request
