/*
 * These tests pin how nodelist text is read: single lines become entries, and whole texts are
 * classed as nodelist, user list or neither. A line carries only its own number, so the zone and
 * net of its address come from a NetContext that Zone, Region and Host lines update. Lines must
 * therefore be parsed top to bottom with one shared context. The line check and the content check
 * take no context and are tested on their own.
 */
#include "nodelist/nodelist_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nodelist_lists.h"

namespace nodelist_test {
namespace {

using nodelist::Keyword;
using nodelist::ListKind;

// Feeds a whole list through one context, line by line, and keeps what parses. Comments and the
// end-of-file byte give no entry and drop out silently.
std::vector<nodelist::NodeEntry> entriesOf(const std::string& list) {
    std::vector<nodelist::NodeEntry> entries;
    nodelist::NetContext context;
    std::size_t at = 0;
    while (at < list.size()) {
        const std::size_t end = list.find('\n', at);
        // The count end + 1 - at keeps the line feed in the line, as the parser accepts it.
        // Without a line feed the count is npos, which takes the rest of the text.
        const std::string line = list.substr(at, end == std::string::npos ? end : end + 1 - at);
        if (auto entry = nodelist::parseNodeEntry(line, context)) entries.push_back(*entry);
        at = end == std::string::npos ? list.size() : end + 1;
    }
    return entries;
}

TEST(NodelistFormatTest, ZoneRegionAndHostLinesSetTheAddressesOfTheLinesBelow) {
    std::vector<std::string> addresses;
    std::vector<Keyword> keywords;
    for (const nodelist::NodeEntry& entry : entriesOf(kList358)) {
        addresses.push_back(fido::formatAddress(entry.address));
        keywords.push_back(entry.keyword);
    }
    // Host,240 sets the net, so ",5" below it becomes 2:240/5. Host,250 moves on, and ",7" becomes
    // 2:250/7. Zone,1 resets both parts: it is 1:1/0 itself.
    EXPECT_EQ(addresses, (std::vector<std::string>{"2:2/0", "2:24/0", "2:240/0", "2:240/1",
                                                   "2:240/5", "2:240/17", "2:240/18", "2:240/19",
                                                   "2:240/20", "2:250/0", "2:250/7", "1:1/0",
                                                   "1:2/0", "1:2/3"}));
    EXPECT_EQ(keywords, (std::vector<Keyword>{Keyword::Zone, Keyword::Region, Keyword::Host,
                                              Keyword::Hub, Keyword::Node, Keyword::Node,
                                              Keyword::Pvt, Keyword::Hold, Keyword::Down,
                                              Keyword::Host, Keyword::Node, Keyword::Zone,
                                              Keyword::Host, Keyword::Node}));
}

TEST(NodelistFormatTest, AnEntryReadsUnderscoresAsBlanksAndSplitsItsFlags) {
    // The Host line names no zone, so the 2 in the expected address can only come from here.
    nodelist::NetContext context{2, 2};
    const auto entry = nodelist::parseNodeEntry(
        "Host,240,Net_240,Hamburg,Jan_van_der_Berg,49-40-555-0240,33600,CM,XA,IBN:24554\r\n",
        context);
    ASSERT_TRUE(entry);
    EXPECT_EQ(*entry, (nodelist::NodeEntry{.keyword = Keyword::Host,
                                           .address = {2, 240, 0, 0},
                                           .systemName = "Net 240",
                                           .place = "Hamburg",
                                           .sysop = "Jan van der Berg",
                                           .phone = "49-40-555-0240",
                                           .baud = 33600,
                                           .flags = {"CM", "XA", "IBN:24554"}}));
    // The parse writes the new net back. The next line depends on it to land in 2:240.
    EXPECT_EQ(context.net, 240);

    // The shortest form that still counts: an empty keyword for a plain node, an empty sysop, no
    // flags and no line end.
    const auto plain = nodelist::parseNodeEntry(",3,Third,Ottawa,,-Unpublished-,300", context);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->address, (fido::NodeAddress{2, 240, 3, 0}));
    EXPECT_EQ(plain->sysop, "");
    EXPECT_TRUE(plain->flags.empty());
}

TEST(NodelistFormatTest, WhatIsNoNodelistLine) {
    // Keywords match in any case, and seven fields are enough while six are not. The number must
    // be present, numeric and in range: 70000 is above 65535, the largest 16-bit value. The speed
    // must be numeric too. Commas alone prove nothing, as the comment line shows.
    const struct {
        const char* line;
        bool isNode;
    } cases[] = {
        {",5,Five_BBS,Kiel,John_Paul_Smith,49-431-555-0005,2400,XB", true},
        {"HOST,240,Net_240,Hamburg,Sysop,-Unpublished-,300", true},
        {"Down,20,Down_BBS,Kiel,Otto_Weber,49-431-555-0020,9600\r\n", true},
        {"", false},
        {"\r\n", false},
        {";S A comment, with, many, commas, in, it, here", false},
        {"Boss,2:240/17", false},
        {"Point,1,Pt,Kiel,Sysop,-Unpublished-,300", false},
        {"Zone,two,Europe,Amsterdam,Sysop,-Unpublished-,300", false},
        {"Hub,70000,Hub,Kiel,Sysop,-Unpublished-,300", false},
        {"Hub,,Hub,Kiel,Sysop,-Unpublished-,300", false},
        {"Hub,1,Hub,Kiel,Sysop,-Unpublished-,fast,CM", false},
        {"Hub,1,Hub,Kiel,Sysop,-Unpublished-", false},
        {"Berg, Jan van der                                  2:240/0.0", false},
    };
    for (const auto& c : cases) EXPECT_EQ(nodelist::isNodelistLine(c.line), c.isNode) << c.line;
}

TEST(NodelistFormatTest, AListIsToldByItsContent) {
    // The nodediff opens with the same header line as a nodelist and even holds node lines, yet
    // must stay Unknown, so neither of these may decide alone. A user list is known with either
    // line end and with an address that has no zone, such as 240/11.
    const struct {
        std::string text;
        ListKind kind;
    } cases[] = {
        {kList358, ListKind::Nodelist},
        {"Aaron, Hank                                        2:240/1.0\r\n"
         "Baker, Betty                                       2:250/7.0\r\n",
         ListKind::Userlist},
        {"Jones, Tom                                             1:2/3\n"
         "Miller, Jack                                          240/11\n",
         ListKind::Userlist},
        {kDiff365, ListKind::Unknown},
        {"FILES.BBS of HUB 240\r\nNODELIST.ZIP  123456  The nodelist\r\n", ListKind::Unknown},
        {";A only comments\r\n;\r\n\x1A", ListKind::Unknown},
        {"", ListKind::Unknown},
    };
    for (const auto& c : cases) {
        // Only the first 40 characters go into the failure message, enough to tell which text it
        // was.
        EXPECT_EQ(nodelist::sniffListKind(c.text), c.kind) << c.text.substr(0, 40);
    }
}

}  // namespace
}  // namespace nodelist_test
