// Whether a node takes file requests, by its nodelist entry: it must list a
// file-request flag (XA, XB, XC, XP, XR, XW, XX), not be Down, and not be
// Hold or Pvt unless it lists an internet flag (IBN, IFC, ITN, INA). When
// it does not, the question that lets the operator request anyway.
#pragma once

#include <string>
#include <string_view>

#include "fido/node_address.h"
#include "nodelist/nodelist_format.h"
#include "nodelist/nodelist_index.h"

namespace nodelist {

enum class RequestVerdict {
    Takes,
    NoRequestFlag,
    Down,
    Hold,     // on hold, no internet flag
    Private,  // no phone, no internet flag
    Missing,  // not in the nodelist
};

// The verdict for an entry's keyword and flags field ("CM,XA,IBN:24554").
RequestVerdict requestVerdict(Keyword keyword, std::string_view flags);

// What a verdict other than Takes says of the node, such as "2:240/17 lists
// no file-request flag"; empty for Takes.
std::string requestWarning(RequestVerdict verdict, const fido::NodeAddress& address);
// The question for a verdict other than Takes, such as "2:240/17 lists no
// file-request flag - request anyway? [y,N]"; empty for Takes.
std::string requestQuestion(RequestVerdict verdict, const fido::NodeAddress& address);

struct RequestCheck {
    RequestVerdict verdict = RequestVerdict::Takes;
    fido::NodeAddress node;  // the node looked at
    std::string question;    // empty when it takes requests
};

// The check of a target in the index. Points are not in the nodelist: a
// point's node is looked at, and the question names that node.
RequestCheck checkRequestTarget(const NodelistIndex& index, const fido::NodeAddress& target);

}  // namespace nodelist
