// The requests that wait in binkd's outbound, made by VARO and appended by
// another tool (ifreq writes LF line ends): Edit > Message lists them after
// the netmail requests and Del removes one under the node's busy flag;
// `varo pending` prints the same for scripts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/command_backend.h"
#include "app/command_line.h"
#include "core_request_fixture.h"
#include "netmail/outbound.h"
#include "netmail/outbound_listing.h"
#include "platform/log.h"
#include "request/request_editor.h"
#include "settings/config.h"
#include "settings/settings_file.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

namespace fs = std::filesystem;
namespace key = ui::key;

class WaitingOutboundTest : public varo_test::RequestTest {
protected:
    void SetUp() override {
        RequestTest::SetUp();
        settings::Config& c = config();
        c.sysopName = "Ann Operator";
        c.ownAddress = "2:240/5";
        c.mailerType = "binkd";
        c.outboundPath = dir.file("outb");
        c.rescanEnabled = 1;
        fs::create_directory(c.outboundPath);
        run.busyWait = std::chrono::milliseconds(0);
        run.log = platform::Log(dir.file("VARO.LOG"));
        keys.recordScreens(true);
        // VARO's own request for 2:240/17, with its poll.
        const netmail::WriteResult written = netmail::storeRequestInOutbound(
            sender(), {{{2, 240, 17, 0}, "Bob"}, {{"NODELIST", "SECRET"}, {"FILES", ""}}},
            run.busyWait);
        EXPECT_TRUE(written.written()) << written.failure;
        // Another tool's, LF alone, for a point of another zone, a flow file that lists a file.
        fs::create_directories(dir.file("outb.001/006500ca.pnt"));
        dir.write("outb.001/006500ca.pnt/00000004.req", "ALLFILES\nMAGIC !pass\n");
        dir.write("outb.001/006500ca.pnt/00000004.flo", "/srv/files/out.zip\n");
    }

    void edit() {
        request::RequestRoad r = road();
        request::editWaitingRequests(r);
    }
    int pending(std::string& printed) {
        EXPECT_TRUE(settings::writeSettings(run.settings));
        setenv("VARO_SYS", run.settings.path.c_str(), 1);
        std::ostringstream out;
        std::ostringstream err;
        std::ostringstream boxes;
        app::CommandLineBackend cli(boxes);
        ui::initScreen(cli);
        const int code = app::runCommandLine({"pending"}, out, err);
        ui::initScreen(keys);
        unsetenv("VARO_SYS");
        printed = out.str() + err.str();
        return code;
    }
};

TEST_F(WaitingOutboundTest, PendingPrintsEachNodeItsPollAndItsNamesWithoutPasswords) {
    std::string printed;
    EXPECT_EQ(pending(printed), app::kExitOk);
    EXPECT_EQ(printed,
              "1:101/202.4 normal ALLFILES MAGIC !***\n"
              "2:240/17 crash NODELIST !*** FILES\n");

    // Another mailer keeps its requests as netmail: said, and nothing listed.
    config().mailerType = "Binkley";
    EXPECT_EQ(pending(printed), app::kExitOk);
    EXPECT_EQ(printed,
              "varo: pending lists binkd's outbound; the mailer type is Binkley: see Edit > "
              "Message\n");
}

TEST_F(WaitingOutboundTest, EditMessageListsTheReqFilesAndDelRemovesOneWithItsEmptyPoll) {
    storeRequest("MSGFILE", {{2, 240, 9, 0}, "Cy"});
    // The message first, then the outbound's requests in node order.
    keys.pushKeys({key::kDown, key::kDel, 'x'});
    edit();
    EXPECT_TRUE(keys.sawText("  2.MSG  RQ FROM: Cy FILES: MSGFILE "));
    EXPECT_TRUE(keys.sawText(" 1:101/202.4 normal ALLFILES MAGIC !*** "));
    EXPECT_TRUE(keys.sawText(" 2:240/17 crash NODELIST !*** FILES "));
    EXPECT_FALSE(keys.sawText("SECRET"));
    EXPECT_FALSE(keys.sawText("pass"));
    // The other tool's request went; its flow file lists a file and stays.
    EXPECT_FALSE(fs::exists(dir.file("outb.001/006500ca.pnt/00000004.req")));
    EXPECT_TRUE(fs::exists(dir.file("outb.001/006500ca.pnt/00000004.flo")));
    EXPECT_FALSE(fs::exists(dir.file("outb.001/006500ca.pnt/00000004.bsy")));
    EXPECT_TRUE(keys.sawText("Requestbuffer cleared!"));
    EXPECT_NE(
        dir.read("VARO.LOG").find("] removed " + dir.file("outb.001/006500ca.pnt/00000004.req")),
        std::string::npos);

    // VARO's own: the .req and the empty poll made for it.
    keys.pushKeys({key::kDown, key::kDown, key::kDel, 'x'});
    edit();
    EXPECT_FALSE(fs::exists(dir.file("outb/00f00011.req")));
    EXPECT_FALSE(fs::exists(dir.file("outb/00f00011.clo")));
    EXPECT_TRUE(fs::exists(dir.file("netmail/2.msg")));
}

TEST_F(WaitingOutboundTest, ARequestThatChangedOrIsBusyIsNotDeleted) {
    // A name appended after the list was made: the request stays whole.
    const std::vector<netmail::WaitingRequest> listed =
        netmail::listWaitingRequests(dir.file("outb"), 2);
    ASSERT_EQ(listed.size(), 2u);  // zone 1's first
    std::ofstream(dir.file("outb/00f00011.req"), std::ios::app) << "LATER\n";
    std::vector<std::string> removed;
    EXPECT_EQ(netmail::removeWaitingRequest(listed[1], run.busyWait, removed),
              netmail::RemovalResult::Changed);
    EXPECT_TRUE(removed.empty());
    EXPECT_EQ(dir.read("outb/00f00011.req"), "NODELIST !SECRET\r\nFILES\r\nLATER\n");
    EXPECT_FALSE(fs::exists(dir.file("outb/00f00011.bsy")));

    // binkd holds the node.
    dir.write("outb/00f00011.bsy", "binkd 1\n");
    keys.pushKeys({key::kDown, key::kDel, 'x'});
    edit();
    EXPECT_TRUE(keys.sawText("The outbound of 2:240/17 is in use!"));
    EXPECT_TRUE(fs::exists(dir.file("outb/00f00011.req")));
    EXPECT_EQ(dir.read("outb/00f00011.bsy"), "binkd 1\n");
}

}  // namespace
