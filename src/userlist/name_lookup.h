// The lookups of the request target in FIDOUSER.LST: by catchword (the
// beginning of a surname), offering the matching lines in a pick list, and
// by address. Both read the list and the index that buildUserlistIndex left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "userlist/userlist_index.h"

namespace userlist {

constexpr std::size_t kMaxMatches = 60;
constexpr std::size_t kMatchChars = 99;         // a listed line is cut to this
constexpr std::size_t kNameColumns = 40;        // the name; the address follows
constexpr std::size_t kTargetAddressCap = 25;   // what the request target holds
constexpr std::size_t kAddressPieceBytes = 99;  // the address search reads lines of this

struct NameMatches {
    std::vector<std::string> lines;  // trimmed, in the order of the list
    bool tooMany = false;            // more than kMaxMatches lines matched
    int64_t bytesRead = 0;
};

// The lines that begin with the catchword (ASCII letters in any case), read
// only within the run of its initial letter that the index gives; a letter
// without a run is searched from the start of the list up to the next run,
// and a catchword that does not begin with a letter in the whole list. The
// list being sorted by name, the run is narrowed by halving first.
NameMatches matchNames(platform::BinaryFile& list, const IndexTable& index,
                       std::string_view catchword);

// The name of a list line given names first: "Smith, John Paul" gives
// "John Paul Smith"; a name without a comma stays as it is.
std::string sysopOfLine(std::string_view line);
// The address of a list line; one without a zone lies in the own zone.
std::string addressOfLine(std::string_view line, std::string_view ownAddress);
// Whether the address of a list line is the target: the same zone (a list
// address without one is in the own zone), net, node and point (".0" or
// none both are point 0).
bool sameAddress(std::string_view listAddress, std::string_view target,
                 std::string_view ownAddress);
// Whether a line of the list, as read for the address search, has the target
// as its address.
bool lineHasAddress(std::string_view line, std::string_view target, std::string_view ownAddress);

// The first line of the list, trimmed, whose address is `address`; nothing
// when none is. `stop` is asked before each line: true ends the search.
std::optional<std::string> firstLineOfAddress(platform::BinaryFile& list,
                                              std::string_view address,
                                              std::string_view ownAddress,
                                              const std::function<bool()>& stop = {});

// The catchword in `sysop` is looked up and the operator picks a line; the
// line's name and address become the target. True when the entry is settled
// (no name to look up, a line chosen, or Esc, which empties both); false
// when nothing matched (the name is emptied for the operator to type again).
// When the name came from the line of the typed `address` (`confirming`),
// the bar starts on that line, and choosing it keeps the address as typed.
bool findSysopByName(UserList& users, std::string_view ownAddress, std::string& sysop,
                     std::string& address, bool confirming = false);
// Scans the list for the target address; on success `sysop` holds the name
// as the list writes it. False when not found (with a message) or after Esc
// (without one; typed-ahead keys are dropped).
bool findSysopByAddress(UserList& users, std::string_view ownAddress, const std::string& address,
                        std::string& sysop);

}  // namespace userlist
