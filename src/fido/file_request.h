// A file request as the operator made it: the system it goes to and the
// names wanted from it, each with the password it was picked with. One value
// from where it is built (the viewer, Magic, the editor, the command line) to
// the writers, so nothing of one request can ride along with another.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fido/node_address.h"

namespace fido {

struct RequestedName {
    std::string name;
    std::string password;  // without the '!'; empty: none
    bool operator==(const RequestedName&) const = default;
};

struct RequestTarget {
    NodeAddress address;
    std::string sysop;  // the addressee of the messages
};

struct FileRequest {
    RequestTarget target;
    std::vector<RequestedName> names;
};

// The bytes no header field, subject or ".req" line may hold: below 0x20,
// and DEL.
bool isControlByte(char c);
// Whether a text holds a blank or a control byte: such a text is more than
// one word of a request.
bool holdsBlankOrControl(std::string_view text);

// A name as it may go into a subject or a ".req" line: trimmed, and ending
// at the first NUL or other control byte, which every reader would take for
// the end of the text or of the line.
std::string requestableName(std::string_view text);

// "NAME", or "NAME !password".
std::string requestWord(const RequestedName& name);

// The words of a typed or stored subject: each word a name, and a "!word"
// the password of the name before it (the first one only; one with no name
// before it is dropped).
std::vector<RequestedName> splitRequestWords(std::string_view text);

}  // namespace fido
