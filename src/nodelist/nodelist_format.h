// The lines of a distribution nodelist: comma fields (keyword, number,
// system name, place, sysop, phone, baud, flags), ';' comment lines, and
// the zone and net that the Zone, Region and Host lines put in force for
// the lines after them. Also what a list file is, told by its content.
// Pure: bytes and texts in, values out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fido/node_address.h"

namespace nodelist {

// The list's end-of-file byte; nothing after it counts.
constexpr char kEndOfFile = '\x1A';

enum class Keyword : uint8_t { Zone, Region, Host, Hub, Pvt, Hold, Down, Node };

// The fields of one nodelist line as they stand in it (underscores still
// underscores); views into the line.
struct NodeFields {
    Keyword keyword = Keyword::Node;
    uint16_t number = 0;
    std::string_view systemName;
    std::string_view place;
    std::string_view sysop;
    std::string_view phone;
    std::string_view baud;
    std::string_view flags;  // everything after the baud field, commas kept
};

// One line split into its fields; nothing for a comment, an empty line or
// anything that is no nodelist line (an unknown keyword, a number that is
// not 0 to 65535, a baud rate that is not digits, fewer than seven fields).
// A CR LF at the end is left out.
std::optional<NodeFields> splitNodelistLine(std::string_view line);
bool isNodelistLine(std::string_view line);

// Every line of a list up to its end-of-file byte, in order, for a reader
// of a whole list: `node` gets the offset of each nodelist line in the list
// and its fields (as splitNodelistLine gives them), and says whether it took
// the line. Returns the count of lines that were no nodelist lines or were
// not taken (comments and empty lines are none of these). Each byte is
// looked at about once, a block of them at a time.
std::size_t readNodelistLines(std::string_view list,
                              const std::function<bool(std::size_t, const NodeFields&)>& node);

// What an index keeps of a nodelist line.
struct NodeLine {
    std::size_t start = 0;   // its offset in the list
    std::size_t length = 0;  // without its line end
    uint16_t number = 0;
    Keyword keyword = Keyword::Node;
};

// The nodelist lines of a list as readNodelistLines reads them, for an
// index, which needs no more of them than this: `take` gets them a few
// hundred at a time, so that its work for each is a loop of its own.
// Returns the count of lines that were no nodelist lines.
std::size_t readNodeLines(std::string_view list, const std::function<void(std::span<const NodeLine>)>& take);

// Where the text goes on after `count` more lines from `from` (a last line
// without a line feed counts as a line); nothing when it has fewer lines
// left. Line feeds are counted a block of bytes at a time.
std::optional<std::size_t> afterLines(std::string_view text, std::size_t from, std::size_t count);
// The same in a list that ends at its first end-of-file byte, which is
// looked for only in the blocks of bytes the count goes through (the last
// ones whole): `end` is where the list is known to end (its length at
// first), and comes down to the end-of-file byte when one is met.
std::optional<std::size_t> afterListLines(std::string_view list, std::size_t& end, std::size_t from,
                                          std::size_t count);

// The zone and net in force while a list is read from the top.
struct NetContext {
    uint16_t zone = 0;
    uint16_t net = 0;
};

// The address of a line, which also moves the context: a Zone line is
// zone:zone/0, a Region or Host line node 0 of its net; the others are nodes
// of the current net.
inline fido::NodeAddress placeEntry(NetContext& context, Keyword keyword, uint16_t number) {
    switch (keyword) {
        case Keyword::Zone:
            context = {number, number};
            return {number, number, 0, 0};
        case Keyword::Region:
        case Keyword::Host:
            context.net = number;
            return {context.zone, number, 0, 0};
        default:
            return {context.zone, context.net, number, 0};
    }
}

// One node of the list, its texts with underscores read as blanks.
struct NodeEntry {
    Keyword keyword = Keyword::Node;
    fido::NodeAddress address;
    std::string systemName;
    std::string place;
    std::string sysop;
    std::string phone;
    uint32_t baud = 0;
    std::vector<std::string> flags;
    bool operator==(const NodeEntry&) const = default;
};

// The next line of a list read from the top, or nothing for a line that
// is no nodelist line (the context is then left as it was).
std::optional<NodeEntry> parseNodeEntry(std::string_view line, NetContext& context);

// The flags of a flags field: "CM,XA,IBN:24554" gives CM, XA and IBN:24554.
std::vector<std::string> splitFlags(std::string_view flags);

// Underscores in nodelist texts stand for blanks.
std::string blanksForUnderscores(std::string_view text);

// What a list file is, by its first lines (comments, empty lines and the
// end-of-file byte aside): a nodelist when they are all nodelist lines, a
// user list when each is a name followed by an address at its end.
enum class ListKind { Nodelist, Userlist, Unknown };
ListKind sniffListKind(std::string_view head);

}  // namespace nodelist
