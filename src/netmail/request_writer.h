// The netmail request writer: one file-request message per subject, in the
// stored-message format, as "<number>.msg" in the netmail directory.
#pragma once

#include <cstdint>
#include <string>

namespace netmail {

// The system a request goes to.
struct RequestTarget {
    std::string address;  // completed, as typed
    std::string sysop;    // the addressee of the messages
};

// The number after the highest "*.msg" (any case) in the netmail directory,
// at least 2, and above every number handed out in this run.
long nextMessageNumber();
long lastMessageNumber();

// The MSGID serial: the time in seconds since 1970, and above every serial
// handed out in this run, so that no two messages share one.
uint32_t nextMsgidSerial();

// Numbers and serials as at start: for the next test.
void resetMessageNumbers();

// Writes `subject` to the target as the next message, with the progress line
// at row 8 of the active window; then the Frontdoor semaphore. On success
// rescanPending is set. On failure an error box says why and no partial
// message is left.
bool writeRequestMessage(const std::string& subject, const RequestTarget& target);

}  // namespace netmail
