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
// are inlined where they are used, and look at eight bytes at a time where
// eight are there: a branch per byte would be guessed wrong at the end of
// every name of its own length.

namespace line_bytes {

// 0x80 in each byte of `word` that is zero; nothing when none is. Where the
// first byte in memory is the lowest, a short form serves: its false marks
// lie only above a true one, which is found first.
inline uint64_t zeroBytes(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    constexpr uint64_t kLow7 = ~kHigh;
    if constexpr (std::endian::native == std::endian::little) return (word - kOnes) & ~word & kHigh;
    return ~(((word & kLow7) + kLow7) | word | kLow7);
}
// 0x80 in each byte of `word` that is `byte` (as zeroBytes).
inline uint64_t bytesOf(uint64_t word, char byte) {
    return zeroBytes(word ^ (0x0101010101010101ull * static_cast<unsigned char>(byte)));
}
// The place of the first byte marked (0x80), counted in bytes.
inline std::size_t firstMarked(uint64_t marks) {
    return static_cast<std::size_t>(std::endian::native == std::endian::little
                                        ? std::countr_zero(marks)
                                        : std::countl_zero(marks)) /
           8;
}
inline uint64_t load(const char* bytes) {
    uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

}  // namespace line_bytes

// The first 13 characters (the name padded to 12, and its blank).
inline std::string_view nameColumn(std::string_view line) { return line.substr(0, 13); }

// A letter or digit first, a blank as the 13th character and a '.' among the
// first 13 (so among the first 12, the 13th being the blank).
inline bool isFileEntry(std::string_view line) {
    using namespace line_bytes;
    if (line.size() < 13 || line[12] != ' ') return false;
    // A letter of either case (its bit 0x20 set), or a digit, and a '.':
    // told together, without a branch for each. Bytes 8 to 11 are looked at
    // as bytes 4 to 11, twice for four of them.
    const auto first = static_cast<unsigned char>(line[0]);
    const bool alnum = (static_cast<unsigned char>((first | 0x20) - 'a') < 26) |
                       (static_cast<unsigned char>(first - '0') < 10);
    const bool dot = (bytesOf(load(line.data()), '.') | bytesOf(load(line.data() + 4), '.')) != 0;
    return alnum & dot;
}

// The characters before the first '.', blank or end.
inline std::string_view baseName(std::string_view text) {
    using namespace line_bytes;
    std::size_t end = 0;
    for (; end + 8 <= text.size(); end += 8) {
        const uint64_t word = load(text.data() + end);
        const uint64_t stops = bytesOf(word, '.') | bytesOf(word, ' ');
        if (stops != 0) return text.substr(0, end + firstMarked(stops));
    }
    while (end < text.size() && text[end] != '.' && text[end] != ' ') ++end;
    return text.substr(0, end);
}

}  // namespace fido
