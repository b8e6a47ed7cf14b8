/*
 * Checks reading, completing and printing addresses of the form zone:net/node.point. isAddressText
 * takes partial entries, completeAddress fills in their missing front parts, and isFullAddress
 * asks for zone, net and node. parseNodeAddress and formatAddress are checked as a pair, while
 * parseFullAddress gives no value for a text that is not a whole address.
 */
#include "fido/node_address.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(NodeAddress, TextsThatMayBeTyped) {
    // Parts may be absent but not out of order, repeated or above 65535: "3.4:1/2" has its point
    // before the zone and is refused.
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {"1:2/3.4", true},    {"2:240/17", true},     {"17", true},     {"", true},
        {"250/17", true},     {"17.3", true},         {"2:240/", true}, {"65535:65535/65535", true},
        {"3.4:1/2", false},   {"1/2:3", false},       {"1:2:3", false}, {"1/2/3", false},
        {"1.2.3", false},     {"1-2", false},         {"a:1/2", false}, {"2:240/17 x", false},
        {"99999:1/2", false}, {"2:240/65536", false},
    };
    for (const auto& c : cases) EXPECT_EQ(fido::isAddressText(c.text), c.accepted) << c.text;
}

TEST(NodeAddress, WholeAddressesHaveZoneNetAndNode) {
    // Node 0 counts as given, but an empty part does not: "2:240/5." fails for the missing point
    // after its dot.
    const struct {
        const char* text;
        bool whole;
    } cases[] = {
        {"2:240/17", true},  {"2:240/17.4", true}, {"2:240/0", true}, {"2:240/", false},
        {"240/5", false},    {":240/5", false},    {"2:/5", false},   {"2:240/.7", false},
        {"2:240/5.", false}, {"17", false},        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(fido::isFullAddress(c.text), c.whole) << c.text;
}

TEST(NodeAddress, CompletionTakesZoneAndNetFromTheOwnAddress) {
    // A bare node takes zone and net, "250/17" takes the zone alone, and an empty entry becomes
    // "2:240/", which still lacks its node.
    const struct {
        const char* entered;
        const char* completed;
    } cases[] = {
        {"17", "2:240/17"}, {"17.3", "2:240/17.3"},     {"250/17", "2:250/17"},
        {"", "2:240/"},     {"1:101/202", "1:101/202"}, {"1:101/202.4", "1:101/202.4"},
    };
    for (const auto& c : cases) {
        // completeAddress changes its argument in place, so it gets a copy.
        std::string target = c.entered;
        fido::completeAddress(target, "2:240/5");
        EXPECT_EQ(target, c.completed) << c.entered;
    }
}

TEST(NodeAddress, ParseGivesTheHeaderWordsAndPrintingGivesTheTextBack) {
    // Point 0 is not printed, so "2:240/17.0" comes back shorter than it went in; hence the
    // separate column for the printed text.
    const struct {
        const char* text;
        fido::NodeAddress address;
        const char* printed;
    } cases[] = {
        {"2:240/17", {2, 240, 17, 0}, "2:240/17"},
        {"2:240/5.3", {2, 240, 5, 3}, "2:240/5.3"},
        {"1:101/202.4", {1, 101, 202, 4}, "1:101/202.4"},
        {"2:240/17.0", {2, 240, 17, 0}, "2:240/17"},
        // Header words are unsigned: 40000 stays 40000.
        {"2:240/40000", {2, 240, 40000, 0}, "2:240/40000"},
        {"65535:65535/65535.65535", {65535, 65535, 65535, 65535}, "65535:65535/65535.65535"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fido::parseNodeAddress(c.text), c.address) << c.text;
        EXPECT_EQ(fido::formatAddress(c.address), c.printed) << c.text;
    }
}

TEST(NodeAddress, OnlyAWholeAddressWithAZoneBecomesAValue) {
    using fido::NodeAddress;
    // Zone 0 gives no value, even when written "00", while node 0 does. Nothing is trimmed: one
    // leading blank is enough to refuse the text.
    const struct {
        const char* text;
        std::optional<NodeAddress> address;
    } cases[] = {
        {"2:240/17", NodeAddress{2, 240, 17, 0}},
        {"2:240/17.4", NodeAddress{2, 240, 17, 4}},
        {"65535:1/0", NodeAddress{65535, 1, 0, 0}},
        {"0:240/17", std::nullopt},
        {"0:240/17.4", std::nullopt},
        {"00:1/2", std::nullopt},
        {"240/17", std::nullopt},
        {"17", std::nullopt},
        {"2:240/", std::nullopt},
        {"2:240/17.", std::nullopt},
        {"2:240/17 x", std::nullopt},
        {" 2:240/17", std::nullopt},
        {"2:240/99999", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(fido::parseFullAddress(c.text), c.address) << c.text;
}

}  // namespace
