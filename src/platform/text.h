// Text helpers shared by every module. They live once, here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Removes blanks, tabs, CR and LF at both ends, in place.
void trim(std::string& text);
std::string trimmed(std::string_view text);
// The same without a copy: a view into `text`.
std::string_view trimmedView(std::string_view text);

// Position of needle in haystack, letters compared without regard to case
// (see foldCase); std::string::npos when absent. An empty needle is found at 0.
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

// The letters of code page 437, the character set of every text the
// program keeps, in their two cases: the ASCII letters and the pairs
// \x80/\x87 (C cedilla), \x8E/\x84 (A umlaut), \x8F/\x86 (A ring),
// \x90/\x82 (E acute), \x92/\x91 (AE), \x99/\x94 (O umlaut),
// \x9A/\x81 (U umlaut) and \xA5/\xA4 (N tilde). The accented letters
// without a partner (a circumflex, a grave, ...) have one case only.
struct CaseTable {
    unsigned char lower[256];
    unsigned char upper[256];
};
extern const CaseTable kCp437Case;

// One byte to the lower case of its letter (the compare form of every
// case-insensitive search); other bytes unchanged.
inline char foldCase(char c) {
    return static_cast<char>(kCp437Case.lower[static_cast<unsigned char>(c)]);
}
// One byte to the upper case of its letter, as fields turn what is typed.
inline char upperCase(char c) {
    return static_cast<char>(kCp437Case.upper[static_cast<unsigned char>(c)]);
}

}  // namespace platform
