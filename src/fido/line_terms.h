// How a filelist line is understood where the rest of the program relies on
// it: the 12-character name column the page selection offers with its size,
// and the file entries that the sort, the comparison and the multi-list scan
// match by base name. Pure functions over one line as read (its line end
// included).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace fido {

// The first 12 bytes of the line; the whole line when it is shorter.
std::string_view pickColumn(std::string_view line);
// First byte below 0x80 and a '.' in the pick column.
bool isSelectable(std::string_view line);
// The pick column of a selectable line; 12 blanks for any other.
std::string pickName(std::string_view line);
// The number at the head of the size column (after the first 12 bytes,
// trimmed, cut at the first blank); no digits give 0.
int32_t sizeField(std::string_view line);

// The three below are asked of every line of a list of millions, so they
// are inlined where they are used.

// The first 13 characters (the name padded to 12, and its blank).
inline std::string_view nameColumn(std::string_view line) { return line.substr(0, 13); }

// A letter or digit first, a blank as the 13th character and a '.' among the
// first 13.
inline bool isFileEntry(std::string_view line) {
    if (line.size() < 13 || line[12] != ' ') return false;
    const char c = line[0];
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    return alnum && nameColumn(line).find('.') != std::string_view::npos;
}

// The characters before the first '.', blank or end. Eight bytes at a time
// where eight are there, the bytes that end a name told apart by arithmetic
// (a branch per byte would be guessed wrong at the end of every name of its
// own length); the last few one at a time.
inline std::string_view baseName(std::string_view text) {
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    // 0x80 in each byte of `word` that is zero, nothing elsewhere.
    const auto zeroBytes = [](uint64_t word) { return ~(((word & kLow7) + kLow7) | word | kLow7); };
    std::size_t end = 0;
    for (; end + 8 <= text.size(); end += 8) {
        uint64_t word = 0;
        std::memcpy(&word, text.data() + end, sizeof word);
        const uint64_t stops = zeroBytes(word ^ 0x2E2E2E2E2E2E2E2Eull) | zeroBytes(word ^ 0x2020202020202020ull);
        if (stops == 0) continue;
        const int firstStop = std::endian::native == std::endian::little ? std::countr_zero(stops)
                                                                         : std::countl_zero(stops);
        return text.substr(0, end + static_cast<std::size_t>(firstStop) / 8);
    }
    while (end < text.size() && text[end] != '.' && text[end] != ' ') ++end;
    return text.substr(0, end);
}

}  // namespace fido
