// The quick ways through a list (the CRC eight bytes a step, lines found a
// block at a time, the common node line parsed without branches, names
// ordered by their first eight characters) give what reading it a byte and
// a line at a time gives, on lists made here of lines of every shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "nodelist/list_name.h"
#include "nodelist/nodelist_diff.h"
#include "nodelist/nodelist_format.h"
#include "nodelist/nodelist_index.h"
#include "nodelist/sysop_lookup.h"
#include "platform/text.h"

namespace nodelist_test {
namespace {

TEST(ListReadingTest, TheCrcOfEveryLengthIsTheOneOfXmodem) {
    // The values are binascii.crc_hqx(line[:n], 0) in Python.
    const std::string line = "Zone,2,Europe,Amsterdam_NL,Ward_Dijkstra,31-20-555-0100,33600,CM,XA,IBN\r\n";
    const struct {
        std::size_t length;
        uint16_t crc;
    } cases[] = {{1, 64447},  {2, 31805},  {3, 3955},   {7, 50591},  {8, 3720},   {9, 18428},
                 {15, 36181}, {16, 43054}, {17, 21526}, {23, 44026}, {24, 21915}, {25, 14426},
                 {31, 22890}, {33, 28426}, {63, 28946}, {64, 58847}, {65, 38757}, {73, 43026}};
    for (const auto& c : cases) EXPECT_EQ(nodelist::crc16(line.substr(0, c.length)), c.crc) << c.length;
}

std::string pick(std::mt19937& random, const std::vector<std::string>& choices) {
    return choices[random() % choices.size()];
}

std::string textField(std::mt19937& random, std::size_t most) {
    static const std::string kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ__ -";
    std::string text;
    const std::size_t length = random() % (most + 1);
    for (std::size_t i = 0; i < length; ++i) text += kLetters[random() % kLetters.size()];
    return text;
}

// A line of any shape: mostly node lines with fields of every length (so
// that their commas fall on both sides of 64 and 128 bytes), some with odd
// keywords, numbers or baud rates, too few fields, comments, empty lines,
// and every kind of line end.
std::string anyLine(std::mt19937& random) {
    const unsigned kind = random() % 20;
    if (kind == 0) return ";S " + textField(random, 80);
    if (kind == 1) return "";
    if (kind == 2) return ",7,too,few,fields";
    const std::string keyword =
        kind < 12 ? "" : pick(random, {"Hub", "Pvt", "Host", "Zone", "Region", "Hold", "Down", "hub", "Boss", "Hubs"});
    const std::string number = pick(random, {"1", "17", "240", "2400", "65535", "65536", "00007", "", "12a",
                                             "123456", std::to_string(random() % 999)});
    const std::string baud = pick(random, {"300", "9600", "33600", "12345678", "123456789", "", "96O0",
                                           "2400 "});
    std::string line = keyword + "," + number + "," + textField(random, 30) + "," + textField(random, 30) +
                       "," + textField(random, 30) + "," + textField(random, 20) + "," + baud;
    if (random() % 8 != 0) line += "," + pick(random, {"", "CM,XA", "XA,V34,IBN:24554", std::string(150, 'F')});
    return line;
}

std::string anyList(std::mt19937& random, std::size_t lines) {
    std::string list;
    for (std::size_t i = 0; i < lines; ++i) {
        list += anyLine(random) + pick(random, {"\r\n", "\r\n", "\r\n", "\n", "\r\r\n", "\r\n\r\n"});
    }
    return list;
}

struct Expected {
    std::vector<nodelist::NodeEntry> entries;
    std::size_t skipped = 0;
};

// The list read a line at a time, as its lines are defined.
Expected readSlowly(std::string list) {
    list = list.substr(0, list.find(nodelist::kEndOfFile));
    Expected expected;
    nodelist::NetContext context;
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t end = std::min(list.find('\n', at), list.size());
        const std::string line = list.substr(at, end - at);
        at = end + 1;
        if (line.empty() || line == "\r" || line.front() == ';') continue;
        const std::optional<nodelist::NodeEntry> entry = nodelist::parseNodeEntry(line, context);
        if (entry) {
            expected.entries.push_back(*entry);
        } else {
            ++expected.skipped;
        }
    }
    return expected;
}

void expectSameIndex(const std::string& list) {
    const nodelist::NodelistIndex index(list);
    const Expected expected = readSlowly(list);
    ASSERT_EQ(index.size(), expected.entries.size());
    EXPECT_EQ(index.skippedLines(), expected.skipped);
    for (std::size_t at = 0; at < index.size(); ++at) {
        const nodelist::NodeEntry& entry = expected.entries[at];
        ASSERT_EQ(index.entry(at), entry) << at;
        EXPECT_EQ(index.address(at), entry.address);
        EXPECT_EQ(index.keyword(at), entry.keyword);
        EXPECT_EQ(index.sysop(at), entry.sysop);
        EXPECT_EQ(nodelist::splitFlags(index.flags(at)), entry.flags);
        std::size_t first = 0;
        while (!(expected.entries[first].address == entry.address)) ++first;
        EXPECT_EQ(index.find(entry.address), first);
    }
}

TEST(ListReadingTest, AnIndexHoldsWhatReadingTheListLineByLineGives) {
    std::mt19937 random(358);
    for (int round = 0; round < 20; ++round) {
        const std::string list = anyList(random, 200);
        SCOPED_TRACE(round);
        expectSameIndex(list);
        expectSameIndex(list + "\x1A" + anyList(random, 3));
        // The end-of-file byte anywhere: in a line, just before a line feed,
        // in the last bytes, where a quick look would read past it.
        for (const std::size_t cut : {list.size() / 2, list.find('\n', list.size() / 3), list.size() - 5}) {
            std::string ended = list;
            ended.insert(cut, 1, nodelist::kEndOfFile);
            expectSameIndex(ended);
        }
        expectSameIndex(list.substr(0, list.size() - 2));  // no line end at the end
    }
}

TEST(ListReadingTest, ALongListIsReadAlikeAcrossTheChunksItIsReadIn) {
    // Lists read 16 KiB at a time: lines across the chunks' edges, a line
    // longer than a chunk, and the end-of-file byte in a late chunk.
    std::mt19937 random(5000);
    const std::string head = anyList(random, 1200);
    const std::string tail = anyList(random, 1500);
    const std::string longLine = ",9,Long,Flags,A_Sysop,1-2-3,9600," + std::string(20000, 'F') + "\r\n";
    const std::string list = head + longLine + tail;
    expectSameIndex(list);
    std::string ended = list;
    ended.insert(head.size() + longLine.size() + tail.size() * 3 / 4, 1, nodelist::kEndOfFile);
    expectSameIndex(ended);
}

TEST(ListReadingTest, SearchesAndNameLookupsFindWhatALookAtEveryEntryFinds) {
    std::mt19937 random(365);
    std::string list;
    std::vector<std::string> surnames;
    for (int node = 1; node <= 400; ++node) {
        const std::string surname = pick(random, {"Smith", "Smithers", "Sm", "Berg", "Bergmann", "Ng"}) +
                                    (random() % 2 ? "" : textField(random, 3));
        surnames.push_back(surname);
        const std::string given = pick(random, {"Jan", "Jan_van_der", "Anna", "", "J"});
        const std::string sysop = given.empty() ? surname : given + pick(random, {"_", "__", " "}) + surname;
        list += "," + std::to_string(node) + ",The_" + textField(random, 12) + "_BBS," + textField(random, 12) +
                "," + sysop + ",-Unpublished-,300,XA\r\n";
        if (node % 50 == 0) list += "Host," + std::to_string(node) + ",Net,Kiel,,-Unpublished-,300\r\n";
    }
    const nodelist::NodelistIndex index(list);
    const Expected expected = readSlowly(list);
    ASSERT_EQ(index.size(), expected.entries.size());

    for (const std::string word : {"smi", "SMITH", "van der", "an_", "Jan  van", "bbs", "_", "e"}) {
        std::vector<std::size_t> sysops;
        std::vector<std::size_t> places;
        for (std::size_t at = 0; at < expected.entries.size(); ++at) {
            if (platform::containsNoCase(expected.entries[at].sysop, word)) sysops.push_back(at);
            if (platform::containsNoCase(expected.entries[at].place, word)) places.push_back(at);
        }
        EXPECT_EQ(index.search(nodelist::SearchField::Sysop, word), sysops) << word;
        EXPECT_EQ(index.search(nodelist::SearchField::Place, word), places) << word;
    }

    for (const std::string catchword : {"s", "Sm", "smith", "Smith, J", "Smith, Jan van d", "smithers, anna",
                                        "berg", "Bergmann, J", "Ng", "ng, ", "x"}) {
        struct Line {
            std::string key;
            std::string text;
        };
        std::vector<Line> lines;
        for (const nodelist::NodeEntry& entry : expected.entries) {
            const std::string name = nodelist::listName(entry.sysop);
            if (name.empty()) continue;
            std::string line = nodelist::userlistLine(name, entry.address, nodelist::UserlistLayout::Ulc);
            if (!platform::equalsNoCase(line.substr(0, catchword.size()), catchword)) continue;
            platform::trim(line);
            lines.push_back({nodelist::sortKey(name), line.substr(0, nodelist::kMatchChars)});
        }
        std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.key < b.key; });
        std::vector<std::string> wanted;
        for (std::size_t i = 0; i < std::min(lines.size(), nodelist::kMaxMatches); ++i) wanted.push_back(lines[i].text);
        const nodelist::CatchwordMatches found = nodelist::matchCatchword(index, catchword);
        EXPECT_EQ(found.lines, wanted) << catchword;
        EXPECT_EQ(found.tooMany, lines.size() > nodelist::kMaxMatches) << catchword;
    }
}

TEST(ListReadingTest, ADiffCopiesAndSkipsTheLinesItCounts) {
    std::mt19937 random(1);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::string> oldLines;
        const std::size_t count = 50 + random() % 300;
        for (std::size_t i = 0; i < count; ++i) {
            oldLines.push_back(textField(random, random() % 4 == 0 ? 200 : 40) + "\r\n");
        }
        std::string oldBody;
        for (const std::string& line : oldLines) oldBody += line;
        const std::string oldList = ";A old : " + std::to_string(nodelist::crc16(oldBody)) + "\r\n" + oldBody;

        std::string commands;
        std::string newBody;
        for (std::size_t at = 0; at < oldLines.size();) {
            const std::size_t run = std::min<std::size_t>(1 + random() % 90, oldLines.size() - at);
            const bool copy = random() % 3 != 0;
            commands += (copy ? "C" : "D") + std::to_string(run) + "\r\n";
            for (std::size_t i = at; i < at + run && copy; ++i) newBody += oldLines[i];
            at += run;
            if (random() % 4 == 0) {
                const std::string added = textField(random, 100) + "\r\n";
                commands += "A1\r\n" + added;
                newBody += added;
            }
        }
        const std::string newHeader = ";A new : " + std::to_string(nodelist::crc16(newBody)) + "\r\n";
        const std::string diff = ";A old : " + std::to_string(nodelist::crc16(oldBody)) + "\r\nD1\r\nA1\r\n" +
                                 newHeader + commands;
        const nodelist::AppliedDiff applied = nodelist::applyNodediff(oldList + "\x1A", diff + "\x1A");
        ASSERT_EQ(applied.fault, nodelist::DiffFault::None) << round;
        EXPECT_EQ(applied.text(), newHeader + newBody + "\x1A") << round;

        // One line more than the list has, after any run, is damage.
        const std::string tooMany = ";A old : " + std::to_string(nodelist::crc16(oldBody)) + "\r\nD1\r\nC" +
                                    std::to_string(oldLines.size() + 1) + "\r\n";
        EXPECT_EQ(nodelist::applyNodediff(oldList, tooMany).fault, nodelist::DiffFault::Damaged);
        // A last line without its line end still counts as a line.
        const std::string all = ";A old : " + std::to_string(nodelist::crc16(oldBody)) + "\r\nC" +
                                std::to_string(oldLines.size() + 2) + "\r\n";
        EXPECT_EQ(nodelist::applyNodediff(oldList + "last", all).fault, nodelist::DiffFault::BadCrc) << round;
        EXPECT_EQ(nodelist::applyNodediff(oldList, all).fault, nodelist::DiffFault::Damaged) << round;
    }
}

}  // namespace
}  // namespace nodelist_test

// Counting lines a block at a time: a last line without its line end that
// ends exactly where a block ends is still a line (a fuzzed list of 704
// bytes, eleven blocks, lost its last line here).
TEST(ListReadingTest, ALastLineWithoutItsEndAtABlockEndIsALine) {
    for (const std::size_t blocks : {1u, 2u, 11u}) {
        const std::string full = std::string(63, 'a') + "\n";
        std::string text;
        for (std::size_t i = 1; i < blocks; ++i) text += full;
        text += std::string(64, 'z');  // the last line, no line end
        SCOPED_TRACE(blocks);
        ASSERT_EQ(text.size(), 64 * blocks);
        EXPECT_EQ(nodelist::afterLines(text, 0, blocks), std::optional<std::size_t>(text.size()));
        EXPECT_EQ(nodelist::afterLines(text, 0, blocks + 1), std::nullopt);
        if (blocks > 1) {
            EXPECT_EQ(nodelist::afterLines(text, 0, blocks - 1),
                      std::optional<std::size_t>(64 * (blocks - 1)));
        }
    }
}

// Counting the lines of a list that ends at its first end-of-file byte,
// which is looked for only in the blocks of 64 bytes the count goes
// through: in the block it counts (the end comes down to it), in the last
// bytes (looked at whole), exactly where a block begins (also cutting a
// last line without its line end there, found by fuzzing), or past the
// blocks counted (the end stays where it was).
TEST(ListReadingTest, ALinesCountStopsAtTheEndOfFileByteItPasses) {
    auto lines = [](std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) text += "xxxxxxx\n";  // eight bytes a line
        return text;
    };
    const std::string inTheBlock = lines(3).replace(20, 1, "\x1A") + lines(7);  // 80 bytes
    const std::string atABlock = lines(8) + "\x1A" + lines(10);                 // 145 bytes
    const std::string later = lines(18) + "\x1A" + lines(7);                    // 201 bytes
    const std::string cutAtABlock = lines(7) + "yyyyyyyy\x1A" + lines(8);       // 129 bytes
    const struct {
        const char* what;
        std::string list;
        std::size_t from;
        std::size_t count;
        std::optional<std::size_t> after;
        std::size_t end;
    } cases[] = {
        {"short, before the byte", "a\nb\n\x1A" "c\n", 0, 2, 4, 4},
        {"short, past the byte", "a\nb\n\x1A" "c\n", 0, 3, std::nullopt, 4},
        {"the byte in a line of the block", inTheBlock, 0, 2, 16, 20},
        {"the cut line is the last line", inTheBlock, 0, 3, 20, 20},
        {"past the cut line", inTheBlock, 0, 4, std::nullopt, 20},
        {"up to the block the byte begins", atABlock, 0, 8, 64, 145},
        {"into the block the byte begins", atABlock, 0, 9, std::nullopt, 64},
        {"from where the byte is", atABlock, 64, 1, std::nullopt, 64},
        {"the byte further on", later, 0, 5, 40, 201},
        {"the byte reached", later, 40, 14, std::nullopt, 144},
        {"a last line cut where a block ends", cutAtABlock, 0, 8, 64, 64},
        {"past the line cut where a block ends", cutAtABlock, 0, 9, std::nullopt, 64},
    };
    for (const auto& c : cases) {
        std::size_t end = c.list.size();
        EXPECT_EQ(nodelist::afterListLines(c.list, end, c.from, c.count), c.after) << c.what;
        EXPECT_EQ(end, c.end) << c.what;
    }
}
