// The lookups of the request target in FIDOUSER.LST: by catchword (the
// beginning of a surname), offering the matching lines in a pick list, and
// by address. Both read the list and the index that buildUserlistIndex left;
// when that was a nodelist, its index gives the same lines and names.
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
constexpr std::size_t kAddressBlockBytes = 256 * 1024;  // and the list in blocks of this

struct NameMatches {
    std::vector<std::string> lines;  // trimmed, in the order of the list
    bool tooMany = false;            // more than kMaxMatches lines matched
    int64_t bytesRead = 0;
};

// The lines that begin with the catchword (letters in any case, as
// platform::foldCase), read only within the run of its initial letter that
// the index gives; a letter without a run is searched from the start of the
// list up to the next run, and a catchword that does not begin with a letter
// in the whole list. The list being sorted by name (its bytes, with the
// ASCII or all CP437 letters folded to one case), the run is narrowed by
// halving first, and reading ends at a line that sorts above every line the
// catchword could match in any of those orders.
NameMatches matchNames(platform::BinaryFile& list, const IndexTable& index,
                       std::string_view catchword);

// The matches of the run's list: matchNames in FIDOUSER.LST, or the
// nodelist's sysops written as its lines (nodelist::matchCatchword).
NameMatches matchListNames(UserList& users, std::string_view catchword);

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

enum class AddressScan { Found, NotFound, Stopped };
struct AddressLine {
    AddressScan end = AddressScan::NotFound;
    std::string line;  // the piece found, as read
    int64_t next = 0;  // where the list goes on after it
};
// The first line of the list, read from `from` (a line start) in large
// blocks, whose address is the target (see lineHasAddress); the reading
// stops there. `stop`, asked before each block, ends the scan early when it
// says so.
AddressLine findAddressLine(platform::BinaryFile& list, std::string_view target,
                            std::string_view ownAddress, const std::function<bool()>& stop = {},
                            int64_t from = 0);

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
