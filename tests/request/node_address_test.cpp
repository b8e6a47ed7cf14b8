#include "request/node_address.h"

#include <gtest/gtest.h>

#include "core_request_fixture.h"
#include "settings/config.h"
#include "ui/window.h"

namespace {

using varo_test::RequestTest;

class NodeAddressTest : public RequestTest {};

TEST_F(NodeAddressTest, CheckAcceptsAddressesAndTrimsThem) {
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"1:2/3.4", "1:2/3.4"},
        {"  2:240/17  ", "2:240/17"},
        {"3.4:1/2", "3.4:1/2"},
        {"17", "17"},
        {"", ""},
        {"99999:1/2", "99999:1/2"},
    };
    for (const auto& c : cases) {
        std::string text = c.typed;
        EXPECT_TRUE(request::checkAddress(text)) << c.typed;
        EXPECT_EQ(text, c.stored);
    }
    EXPECT_EQ(keys.pendingKeys(), 0u);
}

TEST_F(NodeAddressTest, CheckRefusesWithTheMessageBox) {
    for (const char* typed : {"1:2:3", "1/2/3", "1.2.3", "1-2", "a:1/2", "2:240/17 x"}) {
        std::string text = typed;
        EXPECT_TRUE(runsOutOfKeys([&] { request::checkAddress(text); })) << typed;
        EXPECT_NE(screenText().find("Invalid Adress!"), std::string::npos) << typed;
        ui::resetWindows();
        ui::initScreen(keys);
    }
    std::string text = "1-2";
    keys.pushKey(' ');
    EXPECT_FALSE(request::checkAddress(text));
    EXPECT_EQ(keys.pendingKeys(), 0u) << "the box waits for a key";
    EXPECT_EQ(text, "1-2");
}

TEST_F(NodeAddressTest, CompleteFillsZoneAndNetFromTheOwnAddress) {
    settings::config().ownAddress = "2:240/5";
    const struct {
        const char* entered;
        const char* completed;
    } cases[] = {
        {"17", "2:240/17"}, {"17.3", "2:240/17.3"},     {"250/17", "2:250/17"},
        {"", "2:240/"},     {"1:101/202", "1:101/202"}, {"1:101/202.4", "1:101/202.4"},
    };
    for (const auto& c : cases) {
        std::string target = c.entered;
        request::completeAddress(target);
        EXPECT_EQ(target, c.completed) << c.entered;
    }
}

TEST_F(NodeAddressTest, ParseGivesNumbersAndThe3dText) {
    const struct {
        const char* text;
        int zone, net, node, point;
        const char* text3d;
    } cases[] = {
        {"2:240/17", 2, 240, 17, 0, "2:240/17"},
        {"2:240/5.3", 2, 240, 5, 3, "2:240/5"},
        {"1:101/202.4", 1, 101, 202, 4, "1:101/202"},
        {"2:240/17.0", 2, 240, 17, 0, "2:240/17"},
        {"2:240/", 2, 240, 0, 0, "2:240/"},
        {"17", 17, 17, 17, 0, "17"},
        // Numbers past the signed 16-bit range are held at its end.
        {"99999:1/40000.70000", 32767, 1, 32767, 32767, "99999:1/40000"},
    };
    for (const auto& c : cases) {
        const request::NodeAddress a = request::parseNodeAddress(c.text);
        EXPECT_EQ(a.zone, c.zone) << c.text;
        EXPECT_EQ(a.net, c.net) << c.text;
        EXPECT_EQ(a.node, c.node) << c.text;
        EXPECT_EQ(a.point, c.point) << c.text;
        EXPECT_EQ(a.text3d, c.text3d) << c.text;
    }
}

}  // namespace
