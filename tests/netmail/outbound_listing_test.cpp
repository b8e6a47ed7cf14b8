/*
 * Checks how waiting requests are read back from a binkd-style outbound. The first test feeds raw
 * bytes to the line parser; the others build real directory trees in a temporary directory and
 * list them. One of those trees is made by VARO's own writer, so the writer and the listing are
 * held to the same file names. Through all of it a password may be read but must not appear in the
 * text meant for display.
 */
#include "netmail/outbound_listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "headless_fixture.h"
#include "netmail/outbound.h"

namespace {

using varo_test::TempDir;

// Reduces a request to its display texts, so that a whole list can be compared at once.
std::vector<std::string> shownNames(const netmail::WaitingRequest& request) {
    std::vector<std::string> shown;
    for (const netmail::WaitingName& n : request.names) shown.push_back(n.shown);
    return shown;
}

// Each entry has two texts: the bare name, and the shown form in which a password becomes "!***".
// For "NODELIST.* !pw +1712345678" the name is "NODELIST.*", and the shown form keeps the time but
// hides "pw".
TEST(RequestFileNames, LinesOfEveryKind) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> names;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"CR LF lines",
         "NODELIST\r\nNODEDIFF\r\n",
         {"NODELIST", "NODEDIFF"},
         {"NODELIST", "NODEDIFF"}},
        {"LF alone, no line end at the end",
         "FILES\nALLFILES",
         {"FILES", "ALLFILES"},
         {"FILES", "ALLFILES"}},
        {"a password never shows", "SECRET.ZIP !geheim\r\n", {"SECRET.ZIP"}, {"SECRET.ZIP !***"}},
        {"update request with a password and a time",
         "NODELIST.* !pw +1712345678\n",
         {"NODELIST.*"},
         {"NODELIST.* !*** +1712345678"}},
        {"blank lines and blanks around", "\r\n  FILES  \r\n\r\n\n", {"FILES"}, {"FILES"}},
        {"nothing", "", {}, {}},
    };
    // Names and shown texts are gathered separately, so a failure tells which of the two is wrong.
    for (const Case& c : cases) {
        std::vector<std::string> names;
        std::vector<std::string> shown;
        for (const netmail::WaitingName& n : netmail::requestFileNames(c.bytes)) {
            names.push_back(n.name);
            shown.push_back(n.shown);
        }
        EXPECT_EQ(names, c.names) << c.what;
        EXPECT_EQ(shown, c.shown) << c.what;
    }
}

// An outbound tree as binkd keeps it for own zone 2 at <dir>/outb.
class OutboundListingTest : public ::testing::Test {
protected:
    void SetUp() override {
        outbound = dir.file("outb");
        ASSERT_EQ(mkdir(outbound.c_str(), 0755), 0);
    }
    // mkdir makes one level only, so a parent such as outb must exist before its .pnt directory.
    void makeDirectory(const std::string& name) {
        ASSERT_EQ(mkdir(dir.file(name).c_str(), 0755), 0) << name;
    }
    TempDir dir;
    std::string outbound;
};

// Four files that belong to no listed node lie among three real requests, so the count below fails
// if the name check is too loose.
TEST_F(OutboundListingTest, NodesOfEveryZoneAndPoint) {
    // Written the way an ifreq-style tool appends, by hand.
    dir.write("outb/00f00011.req", "NODELIST\r\n");
    // An empty flow file is enough: its extension is what the listing reports as the flow.
    dir.write("outb/00f00011.clo", "");
    makeDirectory("outb/00f00001.pnt");
    dir.write("outb/00f00001.pnt/00000004.req", "FILES !secret\n");
    makeDirectory("outb.001");
    // The upper-case extension is deliberate; the request must be found and its path returned in
    // the case it has on disk.
    dir.write("outb.001/006500ca.REQ", "ALLFILES\nNEWFILES\n");
    // Not binkd's: names of the wrong shape, a directory of the own zone's
    // number, another outbound's zone directory.
    dir.write("outb/readme.req", "X\n");
    // Seven hex digits where net and node need eight.
    dir.write("outb/00f0001.req", "X\n");
    // Zone 2 is the own zone here, and its files lie in outb without a suffix, so this directory
    // does not count.
    makeDirectory("outb.002");
    dir.write("outb.002/00f00012.req", "X\n");
    makeDirectory("other.003");
    dir.write("other.003/00f00013.req", "X\n");

    const std::vector<netmail::WaitingRequest> found = netmail::listWaitingRequests(outbound, 2);
    // The results come ordered by address and not by the order of writing: 1:101/202, then
    // 2:240/1.4, then 2:240/17.
    ASSERT_EQ(found.size(), 3u);
    // 0065 is net 101 and 00ca is node 202; the zone comes from the directory's suffix .001.
    EXPECT_EQ(found[0].node, (fido::NodeAddress{1, 101, 202, 0}));
    EXPECT_EQ(found[0].path, dir.file("outb.001/006500ca.REQ"));
    EXPECT_EQ(shownNames(found[0]), (std::vector<std::string>{"ALLFILES", "NEWFILES"}));
    // No flow file lies beside this request, which the listing reports as an empty text.
    EXPECT_EQ(found[0].flow, "");
    EXPECT_EQ(found[1].node, (fido::NodeAddress{2, 240, 1, 4}));
    EXPECT_EQ(shownNames(found[1]), (std::vector<std::string>{"FILES !***"}));
    EXPECT_EQ(found[2].node, (fido::NodeAddress{2, 240, 17, 0}));
    EXPECT_EQ(found[2].path, dir.file("outb/00f00011.req"));
    EXPECT_EQ(found[2].flow, "clo");
}

TEST_F(OutboundListingTest, WhatVarosOwnWriterLeaves) {
    netmail::OutboundRequest request;
    request.outbound = outbound + "/";  // a trailing '/' as typed in the setup
    request.ownZone = 2;
    request.target = {3, 712, 848, 7};
    request.flags = fido::kFlagHold;
    request.lines = {netmail::requestLine({"NODELIST", "PW"}), netmail::requestLine({"FILES", ""})};
    // A wait of 0 is enough, as nobody else holds this node.
    ASSERT_EQ(netmail::writeOutboundRequest(request, std::chrono::milliseconds(0)),
              netmail::OutboundResult::Written);
    // The same node once more, as a second request appends.
    request.lines = {netmail::requestLine({"NEWFILES", ""})};
    // Both writes go to one node, so the second must append: the listing below finds one request
    // with three names, not two requests.
    ASSERT_EQ(netmail::writeOutboundRequest(request, std::chrono::milliseconds(0)),
              netmail::OutboundResult::Written);

    const std::vector<netmail::WaitingRequest> found =
        netmail::listWaitingRequests(outbound + "/", 2);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].node, (fido::NodeAddress{3, 712, 848, 7}));
    // Net 712 is 02c8 and node 848 is 0350 in hex, and point 7 has a file of its own in the .pnt
    // directory. The trailing slash given above leaves no trace in the path.
    EXPECT_EQ(found[0].path, dir.file("outb.003/02c80350.pnt/00000007.req"));
    EXPECT_EQ(found[0].flow, "hlo");
    EXPECT_EQ(shownNames(found[0]),
              (std::vector<std::string>{"NODELIST !***", "FILES", "NEWFILES"}));
    // The name itself is free of the password, so it can be compared with a file name.
    EXPECT_EQ(found[0].names[0].name, "NODELIST");
}

TEST_F(OutboundListingTest, NoOutboundNoRequests) {
    // A directory that does not exist and one that is empty give the same answer, an empty list.
    EXPECT_TRUE(netmail::listWaitingRequests(dir.file("missing"), 2).empty());
    EXPECT_TRUE(netmail::listWaitingRequests(outbound, 2).empty());
}

}  // namespace
