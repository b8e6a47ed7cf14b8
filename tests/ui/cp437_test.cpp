/*
 * Checks the conversion between CP437 bytes and Unicode in both directions, against fixed glyphs
 * and by sending bytes there and back. Where a character has no CP437 byte, the single-character
 * function gives -1 and the string function puts '?'.
 */
#include "ui/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace ui {
namespace {

// Both ends are included. Counting in int lets the loop end after 0xFF, where an 8-bit counter
// would wrap.
std::string bytesFrom(int first, int last) {
    std::string bytes;
    for (int b = first; b <= last; ++b) bytes += static_cast<char>(b);
    return bytes;
}

TEST(Cp437, ControlBytesShowTheirPictures) {
    EXPECT_EQ(cp437ToUtf8(bytesFrom(0x01, 0x1F)), "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼");
    EXPECT_EQ(cp437ToUnicode(0x00), U' ');
    EXPECT_EQ(cp437ToUnicode(0x7F), U'⌂');
}

TEST(Cp437, UpperHalfGlyphs) {
    EXPECT_EQ(cp437ToUtf8(bytesFrom(0xB0, 0xDF)),
              "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀");
    EXPECT_EQ(cp437ToUtf8("\x80\x81\x9e\x9f\xe0\xe1\xfe"), "Çü₧ƒαß■");
    EXPECT_EQ(cp437ToUnicode(0xFF), U'\u00A0');
    EXPECT_EQ(cp437ToUtf8("VARO 1.40"), "VARO 1.40");
}

// Every glyph appears once, so each byte comes back from its glyph.
TEST(Cp437, EveryByteRoundTrips) {
    // Starts at 1 because byte 0x00 reads as a space, which comes back as 0x20.
    for (int b = 1; b < 256; ++b) {
        EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<uint8_t>(b))), b) << b;
    }
    std::string all = bytesFrom(0x01, 0xFF);
    EXPECT_EQ(utf8ToCp437(cp437ToUtf8(all)), all);
}

TEST(Cp437, CharactersOutsideTheCodePage) {
    EXPECT_EQ(unicodeToCp437(U'€'), -1);
    EXPECT_EQ(unicodeToCp437(U'\U0001F600'), -1);
    EXPECT_EQ(unicodeToCp437(U'\u03B2'), 0xE1);  // beta, drawn as sharp s
    EXPECT_EQ(utf8ToCp437("Grüße € ╔═╗"),
              "Gr\x81\xe1"
              "e ? \xc9\xcd\xbb");
    // The literal is split because a hex escape swallows following hex digits, and 'b' is one.
    EXPECT_EQ(utf8ToCp437("a\xff"
                          "b"),
              "a?b");
    // 0xC3 opens a two-byte sequence that the string cuts short.
    EXPECT_EQ(utf8ToCp437("a\xc3"), "a?");
}

}  // namespace
}  // namespace ui
