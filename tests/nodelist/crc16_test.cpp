// The folded CRC gives XMODEM's CRC at every length around the sizes it
// folds by and from every alignment, and a text taken in pieces gives the
// CRC of the whole.
#include "nodelist/crc16.h"

#include <gtest/gtest.h>

#include <string>

namespace nodelist_test {
namespace {

// Every byte value, in no order that lines up with 16 or 64 bytes.
std::string patternBytes() {
    std::string bytes;
    for (unsigned i = 0; i < 1100; ++i) bytes += static_cast<char>((i * 37 + 11) & 0xFF);
    return bytes;
}

// The values are binascii.crc_hqx(bytes[offset:offset + length], 0) in
// Python, the bytes being (i * 37 + 11) & 0xFF for i in range(1100).
struct Span {
    std::size_t offset;
    std::size_t length;
    uint16_t crc;
};
constexpr Span kSpans[] = {
    {0, 0, 0},         {0, 1, 45419},     {0, 127, 8291},   {0, 128, 19202},   {0, 129, 56140},
    {0, 143, 21606},   {0, 144, 47980},   {0, 191, 46370},  {0, 192, 82},      {0, 193, 14887},
    {0, 255, 5616},    {0, 256, 12156},   {0, 257, 6374},   {1, 128, 10168},   {3, 200, 55960},
    {5, 511, 39650},   {7, 512, 14638},   {9, 513, 56003},  {13, 1000, 14656}, {15, 1085, 12874},
    {0, 1100, 11046},
};

TEST(Crc16Test, EveryLengthAndAlignmentGivesXmodemsCrc) {
    const std::string bytes = patternBytes();
    for (const Span& span : kSpans) {
        EXPECT_EQ(nodelist::crc16(std::string_view(bytes).substr(span.offset, span.length)), span.crc)
            << span.offset << "+" << span.length;
    }
}

TEST(Crc16Test, PiecesGiveTheCrcOfTheWhole) {
    const std::string bytes = patternBytes();
    const std::string_view whole(bytes);
    // Both pieces short, one long and one short, both long, and an empty one.
    for (const std::size_t split : {0u, 1u, 2u, 17u, 130u, 550u, 970u, 1099u, 1100u}) {
        const uint16_t first = nodelist::crc16(whole.substr(0, split));
        EXPECT_EQ(nodelist::crc16(whole.substr(split), first), 11046) << split;
    }
    // Three pieces, the middle one folded.
    const uint16_t head = nodelist::crc16(whole.substr(0, 3));
    const uint16_t middle = nodelist::crc16(whole.substr(3, 700), head);
    EXPECT_EQ(nodelist::crc16(whole.substr(703), middle), 11046);
}

}  // namespace
}  // namespace nodelist_test
