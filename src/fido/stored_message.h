// The stored-message format of FTS-0001 (*.msg) as file requests use it: a
// 190-byte header, kludge lines and the text. Encoding and decoding are pure
// functions over bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fido/node_address.h"
#include "platform/clock.h"

namespace fido {

// The attribute word of the header, carried by every request message.
using StatusFlags = uint16_t;
constexpr StatusFlags kFlagPrivate = 0x0001;
constexpr StatusFlags kFlagCrash = 0x0002;
constexpr StatusFlags kFlagSent = 0x0008;  // the mailer has sent it
constexpr StatusFlags kFlagKillSent = 0x0080;
constexpr StatusFlags kFlagLocal = 0x0100;
constexpr StatusFlags kFlagHold = 0x0200;
constexpr StatusFlags kFlagDirect = 0x0400;
constexpr StatusFlags kFlagFileRequest = 0x0800;
constexpr StatusFlags kDefaultStatusFlags = 0x0983;

constexpr const char* kProgramVersion = "VARO 1.40+";
constexpr std::size_t kHeaderSize = 190;
constexpr std::size_t kNameSize = 36;
constexpr std::size_t kSubjectSize = 72;

// Everything one request message is made of, read at the time of writing.
struct RequestMessage {
    std::string fromName;       // the operator
    std::string toName;         // the target sysop
    std::string subject;        // the names of this batch
    NodeAddress own;
    NodeAddress target;
    StatusFlags attributes = kDefaultStatusFlags;
    platform::ClockTime written;
    uint32_t msgidSerial = 0;  // unique among the messages of this system
    std::string thanksText;    // expanded template lines, each ended by CR LF
};

// "05 Mar 91  14:05:09": always 19 characters.
std::string messageDateText(const platform::ClockTime& t);

// The whole file: the header, the kludge lines (INTL, TOPT, FMPT, MSGID,
// "Sucking done by"), the thanks text and a closing CR LF. Texts longer
// than their header field keep what fits before the zero byte; a control
// byte in a header text is left out, as a reader would end the field there.
std::vector<uint8_t> encodeRequestMessage(const RequestMessage& message);

// A stored message as read back, whoever wrote it: the header fields, the
// kludges that carry zones and points, and the text.
struct StoredMessage {
    std::string fromName;
    std::string toName;
    std::string subject;
    std::string dateText;
    uint16_t destNode = 0;
    uint16_t origNode = 0;
    uint16_t origNet = 0;
    uint16_t destNet = 0;
    StatusFlags attributes = 0;
    // The two addresses of the INTL kludge; none when it is missing or does
    // not hold a whole address.
    std::optional<NodeAddress> intlDestination;
    std::optional<NodeAddress> intlOrigin;
    uint16_t toPoint = 0;    // TOPT
    uint16_t fromPoint = 0;  // FMPT
    std::string text;        // from the end of the header up to its zero byte

    bool isFileRequest() const { return (attributes & kFlagFileRequest) != 0; }
};

// None when the bytes are shorter than the header. A text field ends at its
// zero byte or one byte before the end of the field; lines may end in CR LF,
// CR or LF; kludge names match in any case.
std::optional<StoredMessage> decodeStoredMessage(const std::vector<uint8_t>& bytes);

// Where the message goes: the zone, net and node of its INTL kludge, else
// `ownZone` with the header's net and node; the point of its TOPT kludge.
NodeAddress destinationAddress(const StoredMessage& message, uint16_t ownZone);

}  // namespace fido
