// Code page 437, the character set of the virtual screen and of every text
// the program keeps, and its Unicode glyphs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

// The glyph of a screen byte, control bytes 0x01-0x1F and 0x7F included
// (0x00 shows as a blank).
char32_t cp437ToUnicode(uint8_t byte);
// The CP437 byte of a character, or -1 when CP437 lacks it.
int unicodeToCp437(char32_t codePoint);

std::string cp437ToUtf8(std::string_view bytes);
// Characters CP437 lacks become '?'.
std::string utf8ToCp437(std::string_view utf8);

}  // namespace ui
