// How a nodelist sysop stands in FIDOUSER.LST: the last word first, a
// comma, the given names ("Jan van der Berg" is "Berg, Jan van der"), and
// the lines of the two layouts user lists come in. Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fido/node_address.h"

namespace nodelist {

// The name columns of a user-list line, as the lookups read them.
constexpr std::size_t kListNameColumns = 40;

// The sysop (blanks for underscores already) in user-list form; a one-word
// name stays as it is; runs of blanks count as one.
std::string listName(std::string_view sysop);

// What user lists are sorted by: the name in lower case (ASCII letters).
std::string sortKey(std::string_view name);

// The first eight characters of the user-list line of the sysop (the name,
// blanks after a shorter one), ASCII letters in lower case, as one number,
// the first character highest: what a name search orders its candidates by.
uint64_t nameKey(std::string_view sysop);

enum class UserlistLayout {
    Ulc,       // 60 characters and CR LF: the name in 40 columns, then the
               // address zone:net/node.point right-aligned in 20
    Goldnode,  // 36 columns of name, 24 of address without ".0", LF
};
std::optional<UserlistLayout> layoutNamed(std::string_view name);  // "ulc", "goldnode"

// One user-list line, its line end included.
std::string userlistLine(std::string_view name, const fido::NodeAddress& address,
                         UserlistLayout layout);

}  // namespace nodelist
