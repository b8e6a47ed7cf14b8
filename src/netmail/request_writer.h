// The netmail request writer: one file-request message per subject, in the
// stored-message format, as "<number>.msg" in the netmail directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// What one write of a request came to: the files written, or the two lines
// of the error box that tell why nothing was.
struct WriteResult {
    std::vector<std::string> files;  // paths, in the order written
    std::string failure;             // empty when written: what went wrong
    std::string remedy;              // what follows or what to do
    bool written() const { return failure.empty(); }
};

// Writes `subject` to the target as the next message, with the progress line
// at row 8 of the active window when one is open; then the Frontdoor
// semaphore. On success rescanPending is set. On failure no partial message
// is left. Opens no box: the command line prints what the screens show.
WriteResult storeRequestMessage(const std::string& subject, const RequestTarget& target);
// The same, a failure shown in an error box.
bool writeRequestMessage(const std::string& subject, const RequestTarget& target);

// With a mailer that reads its outbound, the thanks text goes as a netmail of
// its own for the tosser to pack. Nothing to write (thanks off, no template,
// no netmail directory) counts as done, with no files.
WriteResult storeThanksMessage(const RequestTarget& target);
// The same, a failure shown in an error box.
bool writeThanksMessage(const RequestTarget& target);

}  // namespace netmail
