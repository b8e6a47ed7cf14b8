/*
 * These tests build an index over the day 358 list and query it by exact address, by partial text
 * and by position. Both find and search give positions, which address, sysop, flags and entry turn
 * into values, so a position is only meaningful for the index that gave it. The last test builds
 * the index from a file instead and checks when it counts as out of date.
 */
#include "nodelist/nodelist_index.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <string>
#include <vector>

#include "nodelist_lists.h"
#include "platform/scratch_dir.h"

namespace nodelist_test {
namespace {

using nodelist::SearchField;

// Keeps the order of the positions given, so the search tests below check the order of the results
// as well as their content.
std::vector<std::string> addressesOf(const nodelist::NodelistIndex& index,
                                     const std::vector<std::size_t>& found) {
    std::vector<std::string> out;
    for (std::size_t at : found) out.push_back(fido::formatAddress(index.address(at)));
    return out;
}

TEST(NodelistIndexTest, EveryNodeIsFoundByItsFullAddress) {
    const nodelist::NodelistIndex index(kList358);
    EXPECT_EQ(index.size(), 14u);
    // Comment lines and the end-of-file byte are not entries, but they do not count as skipped
    // either.
    EXPECT_EQ(index.skippedLines(), 0u);
    // An empty sysop and nullptr differ: 1:2/0 is listed with no name, while 2:240/99 is not
    // listed at all. Every part of the address must match, so 2:240/5.1 is not answered with its
    // node 2:240/5, and 1:240/5 is not found in zone 2.
    const struct {
        fido::NodeAddress address;
        const char* sysop;  // nullptr: not listed
    } cases[] = {
        {{2, 2, 0, 0}, "Ward Dijkstra"},      {{2, 24, 0, 0}, "Klaus Meyer"},
        {{2, 240, 0, 0}, "Jan van der Berg"}, {{2, 240, 5, 0}, "John Paul Smith"},
        {{2, 240, 20, 0}, "Otto Weber"},      {{2, 250, 7, 0}, "Smith"},
        {{1, 2, 3, 0}, "Ann Lee"},            {{1, 2, 0, 0}, ""},
        {{2, 240, 99, 0}, nullptr},           {{2, 240, 5, 1}, nullptr},
        {{1, 240, 5, 0}, nullptr},            {{2, 241, 5, 0}, nullptr},
    };
    for (const auto& c : cases) {
        const auto at = index.find(c.address);
        // Stops the test when presence is wrong; the guard below then keeps an expected miss from
        // being dereferenced.
        ASSERT_EQ(at.has_value(), c.sysop != nullptr) << fido::formatAddress(c.address);
        if (at) {
            EXPECT_EQ(index.sysop(*at), c.sysop);
        }
    }
}

TEST(NodelistIndexTest, AnEntryHasItsTextsWithBlanks) {
    const nodelist::NodelistIndex index(kList358);
    const nodelist::NodeEntry entry = index.entry(*index.find({2, 240, 18, 0}));
    EXPECT_EQ(entry.keyword, nodelist::Keyword::Pvt);
    EXPECT_EQ(entry.systemName, "Private Place");
    EXPECT_EQ(entry.place, "Bremen");
    EXPECT_EQ(entry.sysop, "Hans Schulz");
    EXPECT_EQ(entry.phone, "-Unpublished-");
    EXPECT_EQ(entry.baud, 300u);
    EXPECT_EQ(entry.flags, (std::vector<std::string>{"INA:pvt.example.org", "IBN"}));
    // Here the flags come as the one comma-separated text of the line, whereas entry() splits them
    // into a vector.
    EXPECT_EQ(index.flags(*index.find({2, 240, 0, 0})), "CM,XA,V34");
}

TEST(NodelistIndexTest, SearchesFindAPartOfAFieldInAnyCase) {
    const nodelist::NodelistIndex index(kList358);
    // Matches Anna Smith, John Paul Smith and plain Smith, in list order and not by name.
    EXPECT_EQ(addressesOf(index, index.search(SearchField::Sysop, "SMITH")),
              (std::vector<std::string>{"2:240/1", "2:240/5", "2:250/7"}));
    // The list has Jan_van_der_Berg, so the search must compare against the text with blanks.
    EXPECT_EQ(addressesOf(index, index.search(SearchField::Sysop, "van der")),
              (std::vector<std::string>{"2:240/0"}));
    EXPECT_EQ(addressesOf(index, index.search(SearchField::Place, "bremen")),
              (std::vector<std::string>{"2:240/18", "2:240/19", "2:250/0", "2:250/7"}));
    EXPECT_EQ(addressesOf(index, index.search(SearchField::SystemName, "bbs")),
              (std::vector<std::string>{"2:240/5", "2:240/19", "2:240/20"}));
    // An address is searched as text too: 2:240/1 is also the start of 2:240/17, 2:240/18 and
    // 2:240/19. The exact lookup is find().
    EXPECT_EQ(addressesOf(index, index.search(SearchField::Address, "2:240/1")),
              (std::vector<std::string>{"2:240/1", "2:240/17", "2:240/18", "2:240/19"}));
    EXPECT_TRUE(index.search(SearchField::Place, "Paris").empty());
}

TEST(NodelistIndexTest, LinesThatAreNoNodelistLinesArePassedOverAndCounted) {
    const std::string list =
        ";A header\r\n"
        "Zone,2,Europe,Amsterdam,Ward_Dijkstra,-Unpublished-,300\r\n"
        "this line is damaged\r\n"
        ",1,One,Kiel,Anna_Smith,-Unpublished-,300,XA\r\n"
        "Boss,2:2/1\r\n"
        "\r\n"
        ",2,Two,Kiel,Otto_Weber,-Unpublished-,300";  // no line end, no end-of-file byte
    const nodelist::NodelistIndex index(list);
    EXPECT_EQ(index.size(), 3u);
    // The damaged line and the Boss line make the two. The comment and the blank line are passed
    // over without being counted.
    EXPECT_EQ(index.skippedLines(), 2u);
    EXPECT_EQ(index.sysop(*index.find({2, 2, 2, 0})), "Otto Weber");
}

TEST(NodelistIndexTest, NothingAfterTheEndOfFileByteCounts) {
    // The list already ends in the byte 0x1A, so the added node stands behind it and the size
    // stays 14.
    const nodelist::NodelistIndex index(kList358 + ",99,Late,Kiel,Late_Comer,-Unpublished-,300\r\n");
    EXPECT_EQ(index.size(), 14u);
}

TEST(NodelistIndexTest, AListFileIsIndexedAndTheIndexKnowsWhenTheListChanged) {
    ScratchDir dir;
    const std::string path = dir / "NODELIST.358";
    writeText(path, kList358);
    const nodelist::LoadedIndex loaded = nodelist::loadNodelistIndex(path);
    ASSERT_TRUE(loaded.outcome.ok());
    EXPECT_EQ(loaded.index.size(), 14u);
    EXPECT_TRUE(nodelist::indexIsCurrent(loaded, path));
    // A loaded index belongs to its path; asking about another list is answered with no.
    EXPECT_FALSE(nodelist::indexIsCurrent(loaded, dir / "NODELIST.365"));

    // The new text is 4 bytes longer than the old one, so the change can be told by size even when
    // two writes this close together share a modification time.
    writeText(path, kList365 + ";\r\n");
    EXPECT_FALSE(nodelist::indexIsCurrent(loaded, path));

    // A failed load still returns a LoadedIndex. Its outcome holds the two message lines, with the
    // file name but not the directory, and it is never current for the path that failed.
    const nodelist::LoadedIndex missing = nodelist::loadNodelistIndex(dir / "NODELIST.001");
    EXPECT_EQ(missing.outcome.failure, "Could not open NODELIST.001");
    EXPECT_EQ(missing.outcome.remedy, "Automatic name lookup disabled!");
    EXPECT_FALSE(nodelist::indexIsCurrent(missing, dir / "NODELIST.001"));
}

}  // namespace
}  // namespace nodelist_test
