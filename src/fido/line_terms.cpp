/*
 * Reads a filelist line as two columns, the first 12 bytes for the name and the rest for the size,
 * each without asking about the other.
 */
#include "fido/line_terms.h"

#include <algorithm>
#include <climits>

#include "platform/text.h"

namespace fido {

namespace {

constexpr std::size_t kPickWidth = 12;

bool isSizeSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

std::string_view pickColumn(std::string_view line) { return line.substr(0, kPickWidth); }

bool isSelectable(std::string_view line) {
    return !line.empty() && static_cast<uint8_t>(line[0]) < 0x80 &&
           pickColumn(line).find('.') != std::string_view::npos;
}

// A short selectable line keeps its own length: "A.B" gives 3 characters, not 12.
std::string pickName(std::string_view line) {
    return isSelectable(line) ? std::string(pickColumn(line)) : std::string(kPickWidth, ' ');
}

int32_t sizeField(std::string_view line) {
    // substr throws when it starts past the end, so a line shorter than the name column gets an
    // empty size text instead.
    std::string_view rest = line.size() > kPickWidth ? line.substr(kPickWidth) : std::string_view();
    while (!rest.empty() && isSizeSpace(rest.front())) rest.remove_prefix(1);
    while (!rest.empty() && isSizeSpace(rest.back())) rest.remove_suffix(1);
    rest = rest.substr(0, rest.find(' '));
    const long value = platform::leadingNumber(rest);
    // Clamped before the cast, so a number beyond 32 bits stays at the limit and does not wrap.
    return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

}  // namespace fido
