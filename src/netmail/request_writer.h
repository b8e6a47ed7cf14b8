// The netmail request writer: one file-request message per subject, in the
// stored-message format of FTS-0001, as "<number>.msg" in the netmail
// directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "settings/config.h"

namespace netmail {

constexpr const char* kProgramVersion = "VARO 1.40+";
constexpr std::size_t kHeaderSize = 190;

// Everything one message is made of, read at the time of writing.
struct RequestMessage {
    std::string fromName;       // the operator
    std::string toName;         // the target sysop
    std::string subject;        // the names of this batch
    std::string ownAddress;     // trimmed, as typed
    std::string targetAddress;  // trimmed and completed
    settings::StatusFlags attributes = settings::kDefaultStatusFlags;
    platform::ClockTime written;
    std::string thanksText;  // expanded template lines with their own line ends
};

// "05 Mar 91  14:05:09": always 19 characters.
std::string messageDateText(const platform::ClockTime& t);

// The whole file: the 190-byte header, the kludge lines (INTL, TOPT, FMPT,
// MSGID, "Sucking done by"), the thanks text and a closing CR LF. Texts
// longer than their header field keep what fits before the zero byte.
std::vector<uint8_t> encodeRequestMessage(const RequestMessage& message);

// The number after the highest "*.msg" (any case) in the netmail directory,
// at least 2, and above every number handed out in this run.
long nextMessageNumber();
long lastMessageNumber();
void resetMessageNumbers();

// Writes the buffer's filesText to the target as the next message, with the
// progress line at row 8 of the active window; then the Frontdoor semaphore.
// On success rescanPending is set and filesText emptied. On failure an error
// box says why, no partial message is left, and the buffer is unchanged.
bool writeRequestMessage();

}  // namespace netmail
