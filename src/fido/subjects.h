// The subjects of file-request messages: the requested names, each followed
// by its own password, packed into lines that stay below 70 characters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fido/file_request.h"

namespace fido {

constexpr std::size_t kSubjectLimit = 70;  // a subject stays below it

struct Subject {
    std::string text;
    std::size_t nameCount = 0;  // how many of the names it carries
    bool operator==(const Subject&) const = default;
};

// Whole names in their order, separated by single blanks, each followed by
// " !" and its password when it has one. A name that alone does not fit gets
// a subject of its own.
std::vector<Subject> packSubjects(const std::vector<RequestedName>& names);

}  // namespace fido
