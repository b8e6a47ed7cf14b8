// How a filelist line is understood where the rest of the program relies on
// it: the 12-character name column the page selection offers with its size,
// and the file entries that the sort, the comparison and the multi-list scan
// match by base name. Pure functions over one line as read (its line end
// included).
#pragma once

#include <cstdint>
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

// A letter or digit first, a blank as the 13th character and a '.' among the
// first 13.
bool isFileEntry(std::string_view line);
// The first 13 characters (the name padded to 12, and its blank).
std::string_view nameColumn(std::string_view line);
// The characters before the first '.', blank or end.
std::string_view baseName(std::string_view text);

}  // namespace fido
