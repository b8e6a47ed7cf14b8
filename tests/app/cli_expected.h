// What the commands for scripts are expected to write, laid out by hand:
// the request message of the screens on the fixture's clock, and filelist
// entries.
#pragma once

#include <cstdint>
#include <string>

#include "message_bytes.h"

namespace varo_test {

// The message the screens would write at 9:05:07 on 5 March 1991 from
// "Ann Operator", 2:240/5.
struct Expected {
    std::string to;
    std::string subject;
    uint16_t destNet;
    uint16_t destNode;
    uint16_t attributes;
    std::string kludges;  // before the MSGID
};

inline std::string expectedMessage(const Expected& e) {
    MessageHeader h;
    h.text(0, "Ann Operator");
    h.text(36, e.to);
    h.text(72, e.subject);
    h.text(144, "05 Mar 91  09:05:07");
    h.word(166, e.destNode);
    h.word(168, 5);
    h.word(172, 240);
    h.word(174, e.destNet);
    h.word(176, 0x1665);  // (1991 - 1980) * 512 + 3 * 32 + 5
    h.word(178, 0x48A3);  // 9 * 2048 + 5 * 32 + 7 / 2
    h.word(186, e.attributes);
    // 9:05:07 on 5 March 1991 is 0x27d35f43 seconds after 1970.
    return h.bytes + e.kludges + kludge("MSGID: 2:240/5 27d35f43") +
           kludge("Sucking done by VARO 1.40+") + "\r\n";
}

// A file entry: the name in 12 columns, a blank, the rest.
inline std::string entry(const std::string& name, const std::string& rest) {
    return name + std::string(12 - name.size(), ' ') + " " + rest;
}

}  // namespace varo_test
