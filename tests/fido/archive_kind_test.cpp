/*
 * Checks which packer number fido::archivePackerOf gives for the first bytes of a file, or kNone
 * where they fit no known kind. A single table pairs each head with its expected number and one
 * loop runs it, so a new kind needs just a new row. ARC and PAK heads share the mark 0x1A and
 * differ in the method byte after it, so arcHead builds both.
 */
#include "fido/archive_kind.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kNone = -1;

// An ARC member header: the mark, the method, a 13-byte name ending in NUL,
// then sizes, date, CRC and length (left zero: only the head is looked at).
std::string arcHead(char method, const std::string& name) {
    // The method is added as a char, so a method of 0 keeps its place as a byte.
    std::string head = std::string("\x1A") + method + name;
    // Pads or cuts to 15 bytes: NODELIST.351 has 12 characters and gets one NUL, NODELIST.3510 has
    // 13 and leaves no room for any.
    head.resize(2 + 13, '\0');
    head.resize(29, '\0');
    return head;
}

TEST(ArchiveKind, EachKindIsToldByItsFirstBytes) {
    // The length is passed because the literal holds NULs: 17 characters, 0x1A and two NULs make
    // 20.
    const std::string zooText("ZOO 2.10 Archive.\x1A\0\0", 20);  // the tag follows at 20
    struct Case {
        const char* what;
        std::string head;
        int packer;
    };
    const Case cases[] = {
        {"ARC, crunched", arcHead('\x08', "NODELIST.351"), 0},
        {"ARC, stored", arcHead('\x02', "A"), 0},
        {"ARC, squashed", arcHead('\x09', "NODELIST.351"), 0},
        {"PAK, crushed", arcHead('\x0A', "NODELIST.351"), 4},
        {"PAK, distilled", arcHead('\x0B', "NODELIST.351"), 4},
        {"ARC mark, no method", arcHead('\x00', "NODELIST.351"), kNone},
        {"ARC mark, unknown method", arcHead('\x0C', "NODELIST.351"), kNone},
        {"ARC mark, no name", arcHead('\x08', ""), kNone},
        {"ARC mark, name without its end", arcHead('\x08', "NODELIST.3510"), kNone},
        {"ARC header cut short", arcHead('\x08', "NODELIST.351").substr(0, 20), kNone},
        {"ZIP", std::string("PK\x03\x04\x14\0\0\0\x08\0", 10), 1},
        {"ZIP, empty", std::string("PK\x05\x06", 4) + std::string(18, '\0'), 1},
        {"ZIP central directory first", std::string("PK\x01\x02", 4), kNone},
        {"ZOO", zooText + std::string("\xDC\xA7\xC4\xFD\x22\0\0\0", 8), 2},
        {"ZOO text without its tag", zooText + std::string(8, '\0'), kNone},
        {"ZOO text cut short", "ZOO 2.10 Archive.", kNone},
        {"LZH -lh5-", std::string("\x24\x5A-lh5-\x10\0\0\0", 11), 3},
        {"LZH -lz4-", std::string("\x24\x5A-lz4-\x10\0\0\0", 11), 3},
        {"LZH cut short", "\x24\x5A-lh5", kNone},
        {"ARJ", std::string("\x60\xEA\x2B\x00\x1E", 5), 5},
        {"a nodelist", ";A Friday, December 23, 2024 -- Day number 358 : 42169\r\n", kNone},
        {"a nodelist's end-of-file byte alone", "\x1A", kNone},
        {"nothing", "", kNone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fido::archivePackerOf(c.head), c.packer) << c.what;
    }
}

}  // namespace
