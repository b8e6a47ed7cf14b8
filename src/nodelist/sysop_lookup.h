// The lookups of the request target in the nodelist, giving what the user
// list gives: the lines that begin with a catchword, written as lines of
// FIDOUSER.LST ("Berg, Jan van der    2:240/17.0") so that the same pick
// list offers them, and the user-list name of the sysop at an address.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fido/node_address.h"
#include "nodelist/nodelist_index.h"

namespace nodelist {

constexpr std::size_t kMaxMatches = 60;
constexpr std::size_t kMatchChars = 99;  // a listed line is cut to this

struct CatchwordMatches {
    std::vector<std::string> lines;  // trimmed, sorted by name as a user list is
    bool tooMany = false;            // more than kMaxMatches lines matched
};

// The user-list lines whose first characters are the catchword (trimmed;
// ASCII letters in any case), the first kMaxMatches by name, equal names in
// list order.
CatchwordMatches matchCatchword(const NodelistIndex& index, std::string_view catchword);

// The sysop of the node at `address` as a user list names it, cut to its
// name columns; nothing when the node is not listed or names no sysop.
std::optional<std::string> listNameAt(const NodelistIndex& index, const fido::NodeAddress& address);

}  // namespace nodelist
