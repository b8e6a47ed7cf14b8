/*
 * Builds a stored request message as bytes and reads such bytes back. A message is a header of
 * fixed size, with texts and 16-bit words at set offsets, followed by the text, in which lines
 * starting with 0x01 carry what the header words do not: zones and points. encodeRequestMessage
 * fills the header and then appends those lines; decodeStoredMessage takes the header apart and
 * then searches the text for them. destinationAddress joins both sources into one address.
 */
#include "fido/stored_message.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string_view>

#include "fido/file_request.h"
#include "fido/node_address.h"
#include "platform/text.h"
#include "platform/words.h"

namespace fido {

namespace {

// Byte offsets from the start of the header. Writer and reader share them, so a change here moves
// a field for both.
constexpr std::size_t kFromOffset = 0;
constexpr std::size_t kToOffset = 36;
constexpr std::size_t kSubjectOffset = 72;
constexpr std::size_t kDateOffset = 144;
constexpr std::size_t kDateSize = 20;
constexpr std::size_t kDestNodeOffset = 166;
constexpr std::size_t kOrigNodeOffset = 168;
constexpr std::size_t kOrigNetOffset = 172;
constexpr std::size_t kDestNetOffset = 174;
constexpr std::size_t kDosDateOffset = 176;
constexpr std::size_t kDosTimeOffset = 178;
constexpr std::size_t kAttributeOffset = 186;

constexpr const char* kCrLf = "\r\n";

// Control bytes are dropped before the length is cut, so a zero inside the text cannot end the
// field early. The bytes must still be zero from the header's creation, since no terminator is
// written, and `size` must be at least 1.
void putText(std::vector<uint8_t>& bytes, std::size_t offset, std::size_t size,
             std::string_view text) {
    std::string shown;
    std::copy_if(text.begin(), text.end(), std::back_inserter(shown),
                 [](char c) { return !isControlByte(c); });
    const std::size_t length = std::min(shown.size(), size - 1);  // the zero byte stays
    std::copy_n(shown.begin(), length, bytes.begin() + offset);
}

void appendLine(std::vector<uint8_t>& bytes, std::string_view line) {
    bytes.insert(bytes.end(), line.begin(), line.end());
    bytes.insert(bytes.end(), kCrLf, kCrLf + 2);
}

// The values go straight to snprintf, so they must fit the pattern's conversions: C strings for
// %s, unsigned for %u and %x. A text over 159 characters is cut.
std::string kludge(const char* pattern, auto... values) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, values...);
    return std::string("\x01") + text;
}

// Up to the zero byte, and never the field's last byte: that one is the
// zero of a full field. What follows the zero is another program's leftovers.
std::string textAt(const std::vector<uint8_t>& bytes, std::size_t offset, std::size_t size) {
    const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(offset);
    // With no zero among the first size - 1 bytes, find returns the end of that range and all of
    // them are taken. The caller has to make sure that the field lies within the bytes.
    const auto end = std::find(begin, begin + static_cast<std::ptrdiff_t>(size - 1), 0);
    return std::string(begin, end);
}

// What follows 0x01 and `name` at the start of the line, if it is that kludge.
std::optional<std::string_view> kludgeValue(std::string_view line, std::string_view name) {
    // The line must hold 0x01 and the whole name. The names passed in end with a blank, so a
    // longer word that merely starts with TOPT is not taken for it.
    if (line.size() <= name.size() || line[0] != '\x01') return std::nullopt;
    if (!platform::equalsNoCase(line.substr(1, name.size()), name)) return std::nullopt;
    return line.substr(1 + name.size());
}

// Unlike parseFullAddress, this lets a zone of 0 through; text that is no full address gives
// nothing rather than an address of zeros.
std::optional<NodeAddress> wholeAddress(std::string_view text) {
    if (!isFullAddress(text)) return std::nullopt;
    return parseNodeAddress(text);
}

uint16_t pointValue(std::string_view text) {
    return static_cast<uint16_t>(std::clamp(platform::leadingNumber(text), 0L, 65535L));
}

// A later line of the same kind replaces the value of an earlier one. A later INTL with an
// unreadable destination therefore clears a destination already found.
void readKludge(std::string_view line, StoredMessage& m) {
    if (const auto intl = kludgeValue(line, "INTL ")) {
        const std::string words = platform::trimmed(*intl);
        const std::size_t blank = words.find(' ');
        // The destination comes first and the origin second. With no blank, the whole text is the
        // destination and the origin is left as it was.
        m.intlDestination = wholeAddress(std::string_view(words).substr(0, blank));
        if (blank != std::string::npos) {
            m.intlOrigin = wholeAddress(platform::trimmed(words.substr(blank + 1)));
        }
    } else if (const auto topt = kludgeValue(line, "TOPT ")) {
        m.toPoint = pointValue(*topt);
    } else if (const auto fmpt = kludgeValue(line, "FMPT ")) {
        m.fromPoint = pointValue(*fmpt);
    }
}

// Every line of the text, whichever line end its writer used.
void readKludges(std::string_view text, StoredMessage& m) {
    while (!text.empty()) {
        const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
        readKludge(text.substr(0, end), m);
        std::size_t next = end;
        // Takes CR, LF or CR LF as one line end. Each pass removes at least one character, a
        // line's or its end's, so the loop comes to an end.
        if (next < text.size() && text[next] == '\r') ++next;
        if (next < text.size() && text[next] == '\n') ++next;
        text.remove_prefix(next);
    }
}

}  // namespace

std::string messageDateText(const platform::ClockTime& t) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Keeps the index within the table: month 0 gives "Jan" and month 13 gives "Dec".
    const int month = std::clamp(t.month, 1, 12);
    char text[48];
    // The day has two digits, a leading zero for days 1 to 9.
    std::snprintf(text, sizeof text, "%02d %s %02d  %02d:%02d:%02d", t.day, kMonths[month - 1],
                  t.year % 100, t.hour, t.minute, t.second);
    return text;
}

std::vector<uint8_t> encodeRequestMessage(const RequestMessage& m) {
    const NodeAddress& target = m.target;
    const NodeAddress& own = m.own;

    // All zero at first: putText relies on it for its terminators, and header bytes that are not
    // written below stay 0.
    std::vector<uint8_t> bytes(kHeaderSize, 0);
    putText(bytes, kFromOffset, kNameSize, m.fromName);
    putText(bytes, kToOffset, kNameSize, m.toName);
    putText(bytes, kSubjectOffset, kSubjectSize, m.subject);
    putText(bytes, kDateOffset, kDateSize, messageDateText(m.written));
    platform::putWord(bytes, kDestNodeOffset, target.node);
    platform::putWord(bytes, kOrigNodeOffset, own.node);
    platform::putWord(bytes, kOrigNetOffset, own.net);
    platform::putWord(bytes, kDestNetOffset, target.net);
    platform::putWord(bytes, kDosDateOffset, platform::dosDate(m.written));
    platform::putWord(bytes, kDosTimeOffset, platform::dosTime(m.written));
    platform::putWord(bytes, kAttributeOffset, m.attributes);

    // The header words hold net and node but no zone, so both zones are written out only when they
    // differ. The points are set to 0 here because TOPT and FMPT carry them.
    if (target.zone != own.zone) {
        const std::string to = formatAddress(NodeAddress{target.zone, target.net, target.node, 0});
        const std::string from = formatAddress(NodeAddress{own.zone, own.net, own.node, 0});
        appendLine(bytes, kludge("INTL %s %s", to.c_str(), from.c_str()));
    }
    if (target.point > 0) appendLine(bytes, kludge("TOPT %u", unsigned{target.point}));
    if (own.point > 0) appendLine(bytes, kludge("FMPT %u", unsigned{own.point}));
    appendLine(bytes, kludge("MSGID: %s %08x", formatAddress(own).c_str(), unsigned{m.msgidSerial}));
    appendLine(bytes, kludge("Sucking done by %s", kProgramVersion));
    bytes.insert(bytes.end(), m.thanksText.begin(), m.thanksText.end());
    appendLine(bytes, "");
    return bytes;
}

std::optional<StoredMessage> decodeStoredMessage(const std::vector<uint8_t>& bytes) {
    // This one check covers the fixed offsets below, which are read without a further test.
    if (bytes.size() < kHeaderSize) return std::nullopt;
    StoredMessage m;
    m.fromName = textAt(bytes, kFromOffset, kNameSize);
    m.toName = textAt(bytes, kToOffset, kNameSize);
    m.subject = textAt(bytes, kSubjectOffset, kSubjectSize);
    m.dateText = textAt(bytes, kDateOffset, kDateSize);
    m.destNode = platform::wordAt(&bytes[kDestNodeOffset]);
    m.origNode = platform::wordAt(&bytes[kOrigNodeOffset]);
    m.origNet = platform::wordAt(&bytes[kOrigNetOffset]);
    m.destNet = platform::wordAt(&bytes[kDestNetOffset]);
    m.attributes = platform::wordAt(&bytes[kAttributeOffset]);
    const auto textBegin = bytes.begin() + kHeaderSize;
    // The text ends at its first zero byte, or at the end of the bytes when there is none, as with
    // a message encoded above whose thanks text holds no zero.
    m.text.assign(textBegin, std::find(textBegin, bytes.end(), 0));
    readKludges(m.text, m);
    return m;
}

NodeAddress destinationAddress(const StoredMessage& m, uint16_t ownZone) {
    // INTL, when it was readable, replaces zone, net and node together. Without it the zone is
    // taken to be the reader's own, which matches the writer leaving INTL out within one zone.
    NodeAddress address = m.intlDestination.value_or(NodeAddress{ownZone, m.destNet, m.destNode});
    // The point comes from TOPT even when the INTL address had one, which is overwritten here.
    address.point = m.toPoint;
    return address;
}

}  // namespace fido
