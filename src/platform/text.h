// Text helpers shared by every module. They live once, here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Removes blanks, tabs, CR and LF at both ends, in place.
void trim(std::string& text);
std::string trimmed(std::string_view text);

// Position of needle in haystack, ASCII letters compared without regard to
// case; std::string::npos when absent. An empty needle is found at 0.
std::size_t findNoCase(std::string_view haystack, std::string_view needle);
bool containsNoCase(std::string_view haystack, std::string_view needle);
bool equalsNoCase(std::string_view a, std::string_view b);

// Replaces every case-insensitive occurrence of `from` by `to`; the text put
// in is not searched again. Returns the number of replacements.
int replaceAllNoCase(std::string& text, std::string_view from, std::string_view to);

// The leading number: blanks skipped, an optional sign, the digits that
// follow; no digits give 0. Saturates instead of overflowing. Tabs, CR, LF,
// vertical tabs and form feeds count as blanks here, as for atol.
long leadingNumber(std::string_view text);
// The number a text is made of: decimal digits only, at most 18 of them;
// anything else (a sign, a blank, an empty text) gives 0.
long digitsNumber(std::string_view text);

std::string toUpperAscii(std::string_view text);

// One character: ASCII letters to lower case, every other byte unchanged.
inline char toLowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace platform
