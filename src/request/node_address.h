// FidoNet addresses as the operator types them: zone:net/node or
// zone:net/node.point. The check guards every address field; completion fills
// in a short target from the operator's own address; parsing gives the
// numbers the message writer needs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace request {

struct NodeAddress {
    int16_t zone = 0;
    int16_t net = 0;
    int16_t node = 0;
    int16_t point = 0;
    std::string text3d;  // the text up to the first '.', as typed (INTL line)
};

// Trims the field text in place. Refuses characters other than digits, ':',
// '/' and '.', and a separator that occurs more than once, with the message
// box "Invalid Adress!". The order of the separators and the size of the
// numbers are not tested; an empty text is accepted.
bool checkAddress(std::string& text);

// Puts the zone:net (and then the zone) of the operator's own address in
// front of a target that lacks them: with 2:240/5, "17" becomes "2:240/17"
// and "250/17" becomes "2:250/17".
void completeAddress(std::string& target);

// Each part is the leading number of its piece of text. A number outside the
// signed 16-bit range is held at the nearest end of it (32767 or -32768).
NodeAddress parseNodeAddress(std::string_view text);

}  // namespace request
