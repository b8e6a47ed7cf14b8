// The generate-request dialog: shows what the request buffer holds and how
// long it takes to fetch, makes sure the target is set, lets the operator
// review the names, packs them into subjects and has one message written per
// subject.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace request {

// What the netmail request editor needs to know afterwards.
enum class DialogOutcome {
    Generated,  // every message was written and the buffer cleared
    Declined,   // the operator said no at "Generate request msg"
    Neither,    // nothing to send, no sysop, or a message could not be written
};

// Request > Send msg, Edit > Buffer, and the step after Magic, the viewer
// and the editor's load. A failed message stops the run: the messages
// already written stay, the buffer keeps names and target.
DialogOutcome generateRequestDialog();

// Set when the operator declined the last generation; the editor reads it.
bool requestDeclined();
void resetRequestDeclined();

// Transfer seconds of totalBytes at baudRate, cut toward zero; none without
// a baud rate.
std::optional<int64_t> estimateTransferTime(int64_t totalBytes, int baudRate);
// " 55.33 min" (minutes and seconds), or a notice when no baud rate is set.
std::string transferTimeText(int64_t totalBytes, int baudRate);

}  // namespace request
