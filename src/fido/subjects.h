// The subjects of file-request messages: the requested names, each followed
// by the request password, packed into lines that stay below 70 characters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fido {

constexpr std::size_t kSubjectLimit = 70;  // a subject stays below it

struct Subject {
    std::string text;
    std::size_t nameCount = 0;  // how many of the names it carries
    bool operator==(const Subject&) const = default;
};

// Whole names in their order, separated by single blanks, each followed by
// the password. `pending` (a subject typed or loaded earlier) starts the
// first subject and is sent as it is. A name that alone does not fit gets a
// subject of its own.
std::vector<Subject> packSubjects(std::string_view pending, const std::vector<std::string>& names,
                                  std::string_view password);

}  // namespace fido
