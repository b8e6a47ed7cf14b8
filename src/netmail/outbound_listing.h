// The requests waiting in a binkley-style outbound, as binkd and ifcico
// read it: every ".req" of the own zone, of the other zones' directories
// beside it and of the nodes' point directories, with the node each is for
// and the names in it. Passwords are never shown: the operator sees that
// one is there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fido/node_address.h"

namespace netmail {

// The extensions of a node's flow files, the poll of a request among them.
constexpr std::string_view kFlowExtensions[] = {"clo", "dlo", "flo", "hlo"};

struct WaitingName {
    std::string name;   // the first word of the line
    std::string shown;  // the whole line, every "!password" shown as "!***"
    bool operator==(const WaitingName&) const = default;
};

struct WaitingRequest {
    fido::NodeAddress node;
    std::string path;  // of the ".req"
    std::string flow;  // extension of a flow file beside it ("clo", ...), or empty
    std::vector<WaitingName> names;
};

// The lines of a ".req" as VARO and other programs write them: CR LF or LF
// alone, blank lines left out, blanks at either end trimmed.
std::vector<WaitingName> requestFileNames(std::string_view bytes);

// The names of the ".req" at `path` as they are now (at most
// kMaxRequestBytes of it); none when it cannot be read.
std::vector<WaitingName> readRequestFile(const std::string& path);

// How the mailer is to call for it, by the flow file beside it: "crash",
// "hold", "direct", "normal", or "no poll" without one.
std::string_view pollMode(std::string_view flow);

// One line for the operator and for scripts: the node, the poll mode and
// the names ("2:240/1 crash NODELIST NODEDIFF !***").
std::string waitingLine(const WaitingRequest& request);

// Every waiting request under `outbound` (the own zone's, `ownZone`),
// sorted by node. A name that binkd would not take as a node's ("*.req"
// without eight hex digits) is left out; a ".req" that cannot be read is
// listed without names. At most kMaxRequestBytes of a file are read.
std::vector<WaitingRequest> listWaitingRequests(std::string_view outbound, uint16_t ownZone);

constexpr std::size_t kMaxRequestBytes = 64 * 1024;

}  // namespace netmail
