// File requests for binkd: instead of a stored message, the request goes
// into the binkley-style outbound as a ".req" file of the node, with an empty
// flow file as the poll. The names are pure; the writer respects the busy
// flag of the node and replaces the ".req" only when its new content is
// complete.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fido/file_request.h"
#include "fido/node_address.h"
#include "fido/stored_message.h"
#include "netmail/outbound_listing.h"
#include "netmail/request_writer.h"

namespace netmail {

// Where the files of one node lie: <outbound>, <outbound>.zzz for another
// zone, and inside <NNNNnnnn>.pnt for a point; names in lower-case hex, as
// binkd looks them up.
struct OutboundNode {
    std::string directory;
    std::string stem;  // "NNNNnnnn", or "0000pppp" for a point
    std::string file(std::string_view extension) const;
};
OutboundNode outboundNode(std::string_view outbound, const fido::NodeAddress& address,
                          uint16_t ownZone);

// The flow file's extension for the status flags: Crash "clo", Hold "hlo"
// (Direct beside them changes nothing: they already say when to call),
// Direct alone "dlo", none "flo".
std::string_view flowExtension(fido::StatusFlags flags);

// One ".req" line: the name, and " !password" when it has one. Control
// bytes are left out, so that one name is always one line.
std::string requestLine(const fido::RequestedName& name);
// The lines of a request, one per name.
std::vector<std::string> requestLines(const std::vector<fido::RequestedName>& names);

// A ".req" file's bytes with `lines` appended: every byte that was there
// stays, a last line without its end gets one, then each line and CR LF.
std::vector<uint8_t> appendRequestLines(std::vector<uint8_t> bytes,
                                        const std::vector<std::string>& lines);

struct OutboundRequest {
    std::string outbound;  // of the own zone
    uint16_t ownZone = 0;
    fido::NodeAddress target;
    fido::StatusFlags flags = fido::kDefaultStatusFlags;
    bool poll = true;  // make the flow file
    std::vector<std::string> lines;
    std::function<void()> waiting;  // told once when the node is busy and the wait begins
};

enum class OutboundResult {
    Written,
    NoOutbound,  // the outbound directory is missing
    Busy,        // the node's busy flag stayed for the whole wait
    Failed,      // a file could not be made or written
};

// Takes the node's ".bsy" (waiting while another one or a ".csy" is there;
// a ".bsy" of ours whose process has gone is removed), makes the poll,
// appends the lines to the ".req" through a temporary file renamed over it,
// and removes the ".bsy" again. Our ".bsy" holds "varo <pid>". Unless the
// result is Written the outbound stays as it was: a poll or a directory made
// for the request is removed again. Nothing is written through a symbolic
// link; a signal that ends the program removes the ".bsy", the temporary
// file and a poll not yet kept.
OutboundResult writeOutboundRequest(const OutboundRequest& request,
                                    std::chrono::milliseconds busyWait);

enum class RemovalResult {
    Removed,
    Changed,  // it holds other names than listed, or went: left as it is
    Busy,     // the node's busy flag stayed for the whole wait
    Failed,   // could not be removed
};

// Removes a listed ".req" while holding the node's busy flag, as the writer
// does, and only while it still holds the names listed. An empty flow file
// beside it (the poll made for it) goes too; one that lists files to send
// stays. `removed` gets the paths removed.
RemovalResult removeWaitingRequest(const WaitingRequest& listed, std::chrono::milliseconds busyWait,
                                   std::vector<std::string>& removed);

// How long a request waits for a busy node.
constexpr std::chrono::milliseconds kBusyWait{5000};

// The generate-request step for binkd: the request into the outbound of the
// settings. On success a rescan is due (the rescan command still runs), and
// the files are the ".req" and, with rescan on, the flow file. `waiting` is
// told once when the node is busy and the wait begins.
WriteResult storeRequestInOutbound(const Sender& from, const fido::FileRequest& request,
                                   std::chrono::milliseconds busyWait = kBusyWait,
                                   const std::function<void()>& waiting = {});

}  // namespace netmail
