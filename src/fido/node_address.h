// FidoNet node addresses as text and as the numbers of the stored-message
// header: zone:net/node or zone:net/node.point. Pure: the callers read the
// own address from the settings and show the operator their boxes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fido {

struct NodeAddress {
    uint16_t zone = 0;
    uint16_t net = 0;
    uint16_t node = 0;
    uint16_t point = 0;
    bool operator==(const NodeAddress&) const = default;
};

// What may be typed into an address field: digits and the separators ':',
// '/' and '.', each at most once and in that order (zone ':' net '/' node
// '.' point), every number 0 to 65535. Short forms ("17", "240/17") and the
// empty text pass; blanks do not (callers trim first).
bool isAddressText(std::string_view text);

// A whole address: zone:net/node with an optional .point, no part empty.
bool isFullAddress(std::string_view text);

// Puts the zone:net (and then the zone) of `own` in front of a target that
// lacks them: with 2:240/5, "17" becomes "2:240/17" and "250/17" "2:250/17".
void completeAddress(std::string& target, std::string_view own);

// The numbers of an address text: each part is the leading number of its
// piece; a missing part is 0. Meant for texts that passed isAddressText.
NodeAddress parseNodeAddress(std::string_view text);

// A whole address that a message header can carry: zone:net/node with an
// optional .point, no part empty, and a zone from 1 on. Nothing otherwise.
// The one way from a typed or stored text to the value the writers take.
std::optional<NodeAddress> parseFullAddress(std::string_view text);

// "2:240/17", or "2:240/17.4" with a point.
std::string formatAddress(const NodeAddress& address);

}  // namespace fido
