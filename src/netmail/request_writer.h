// The netmail request writer: one file-request message per subject, in the
// stored-message format, as "<number>.msg" in the netmail directory. It takes
// everything it uses as parameters and returns what it did; the screens and
// the command line decide what to show of it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fido/file_request.h"
#include "settings/config.h"

namespace netmail {

using fido::RequestTarget;

// The message numbers and MSGID serials handed out in this run.
struct MessageNumbers {
    long last = 0;
    uint32_t lastSerial = 0;
};

// The number after the highest "*.msg" (any case) in the directory, at least
// 2, and above every number handed out in this run.
long nextMessageNumber(const std::string& netmailPath, MessageNumbers& numbers);

// The MSGID serial: the time in seconds since 1970, and above every serial
// handed out in this run, so that no two messages share one.
uint32_t nextMsgidSerial(MessageNumbers& numbers);

// The sending side of a request, from the settings, with the own address
// parsed once. The flags are those of this request: the command line may
// choose others than the settings hold.
struct Sender {
    const settings::Config& config;
    fido::NodeAddress address;
    fido::StatusFlags flags;
    std::string thanksTemplate;  // the template's path; empty: none
    MessageNumbers& numbers;
};

// The sender of the settings; nothing when the own address is not whole or
// no operator name is set, so that no request goes out from a node 0.
std::optional<Sender> senderOf(const settings::Config& config, std::string thanksTemplate,
                               MessageNumbers& numbers);

// What one write of a request came to: the files written, or the two lines
// of the error box that tell why nothing was.
struct WriteResult {
    std::vector<std::string> files;  // paths, in the order written
    std::string failure;             // empty when written: what went wrong
    std::string remedy;              // what follows or what to do
    bool rescanDue = false;          // the mailer is to be told
    std::vector<std::string> appended;  // of `files`, those that were there and got lines added
    bool written() const { return failure.empty(); }
};

// The error of a request whose sender or target is not whole.
WriteResult badRequestParameters();

// Told the number of each message as it is begun; the screens show it.
using MessageProgress = std::function<void(long number)>;

// Writes `subject` to the target as the next message, then the Frontdoor
// semaphore. On failure no partial message is left.
WriteResult storeRequestMessage(const Sender& from, const std::string& subject,
                                const RequestTarget& target, const MessageProgress& progress = {});

// With a mailer that reads its outbound, the thanks text goes as a netmail of
// its own for the tosser to pack. Nothing to write (thanks off, no template,
// no netmail directory) counts as done, with no files.
WriteResult storeThanksMessage(const Sender& from, const RequestTarget& target);

}  // namespace netmail
