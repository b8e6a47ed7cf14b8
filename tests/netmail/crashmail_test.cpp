// A real tosser reads what VARO writes: crashmail exports every request
// message it understands into its outbound. Skipped where crashmail is not
// installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core_request_fixture.h"
#include "fido/node_address.h"
#include "netmail/request_writer.h"
#include "settings/config.h"

namespace {

using varo_test::RequestTest;
namespace fs = std::filesystem;

// Asks the shell whether the program is on PATH; its exit code 0 is the yes.
bool crashmailInstalled() { return std::system("command -v crashmail >/dev/null 2>&1") == 0; }

// One row of the parameter table at the end: the two addresses and the status flags that go in,
// and the packet file they must lead to.
struct Case {
    const char* name;
    const char* what;
    const char* ownAddress;
    const char* targetAddress;
    settings::StatusFlags flags;
    const char* packet;  // the outbound file crashmail makes, relative to the tree
};

// GoogleTest finds this by argument lookup and prints the description in its messages; without it
// the parameter would show as raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class CrashmailTest : public RequestTest, public ::testing::WithParamInterface<Case> {
protected:
    // The skip returns before anything is made. The directories below are the ones the settings
    // file names, so the two lists must agree.
    void SetUp() override {
        if (!crashmailInstalled()) GTEST_SKIP() << "crashmail is not installed";
        RequestTest::SetUp();
        tree = dir.file("tree");
        for (const char* sub : {"netmail", "outb", "inb", "tmp", "pktcreate", "bad"}) {
            fs::create_directories(tree + "/" + sub);
        }
    }

    // Writes crashmail's settings for one address. The route sends mail for points to their node,
    // so 1:101/202.4 ends in the packet of 1:101/202. The filter makes crashmail log a PARSED line
    // for exported netmail, which the test then looks for.
    void writePrefs(const std::string& own, int zone) const {
        std::ofstream prefs(tree + "/crashmail.prefs");
        prefs << "SYSOP \"Point Operator\"\n"
              << "LOGFILE \"" << tree << "/crashmail.log\"\n"
              << "LOGLEVEL 6\n"
              << "DUPEFILE \"" << tree << "/dupes\" 200\n"
              << "DUPEMODE IGNORE\n"
              << "DEFAULTZONE " << zone << "\n"
              << "INBOUND \"" << tree << "/inb\"\n"
              << "OUTBOUND \"" << tree << "/outb\"\n"
              << "TEMPDIR \"" << tree << "/tmp\"\n"
              << "CREATEPKTDIR \"" << tree << "/pktcreate\"\n"
              << "PACKETDIR \"" << tree << "/outb\"\n"
              << "STATSFILE \"" << tree << "/stats\"\n"
              << "AKA " << own << "\n"
              << "DOMAIN \"fidonet\"\n"
              << "ROUTE \"*:*/*.*\" \"*:*/*.0\" " << own << "\n"
              << "NETMAIL \"NETMAIL\" " << own << " MSG \"" << tree << "/netmail\"\n"
              << "AREA \"BAD\" " << own << " MSG \"" << tree << "/bad\"\n"
              << "FILTER TYPE=NETMAIL and SOURCE=EXPORTED\n"
              << "WRITELOG \"PARSED from=<%f> orig=<%o> to=<%t> dest=<%d> subj=<%s> "
                 "date=<%x>\"\n";
    }

    // Runs one scan and returns crashmail's log. A failed run is reported with EXPECT, because
    // ASSERT cannot be used in a function that returns a value; the captured output goes into the
    // message.
    std::string runCrashmail() const {
        const std::string command = "cd '" + tree + "' && crashmail SETTINGS '" + tree +
                                    "/crashmail.prefs' SCAN > '" + tree + "/output' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << read(tree + "/output");
        return read(tree + "/crashmail.log");
    }

    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Lists the files below the tree whose relative path starts with "outb", so the zone directory
    // outb.001 is covered as well. Cutting tree.size() + 1 characters also takes away the slash.
    std::string outboundFiles() const {
        std::string names;
        for (const auto& e : fs::recursive_directory_iterator(tree)) {
            const std::string path = e.path().string().substr(tree.size() + 1);
            if (path.rfind("outb", 0) == 0 && e.is_regular_file()) names += path + "\n";
        }
        return names;
    }

    std::string tree;
};

// Writes two request messages, lets crashmail export them, and checks both what it understood and
// where it queued them.
TEST_P(CrashmailTest, ParsesTheRequestAndQueuesItInTheFlavourOfItsAttributes) {
    const Case& c = GetParam();
    settings::Config& settings = config();
    settings.sysopName = "Point Operator";
    settings.ownAddress = c.ownAddress;
    settings.statusFlags = c.flags;
    const netmail::RequestTarget target{fido::parseNodeAddress(c.targetAddress), "Ann Sample"};
    // One subject carries a password and the other does not, so both forms have to pass through
    // the parser unchanged.
    for (const char* subject : {"NODELIST FILES !SECRET", "NEWFILES"}) {
        const netmail::WriteResult written = netmail::storeRequestMessage(sender(), subject, target);
        ASSERT_TRUE(written.written()) << written.failure;
    }
    // The plain `netmail` is the fixture's directory, while `netmail::` above is the namespace.
    // The messages are copied because the settings point crashmail at the tree's own netmail
    // directory.
    for (const auto& e : fs::directory_iterator(netmail)) {
        fs::copy_file(e.path(), tree + "/netmail/" + e.path().filename().string());
    }
    // The own zone becomes crashmail's default zone, whose packets go to outb itself: from zone 2,
    // a packet for zone 1 goes to outb.001.
    const int zone = fido::parseNodeAddress(c.ownAddress).zone;
    writePrefs(c.ownAddress, zone);

    const std::string log = runCrashmail();
    for (const char* subject : {"NODELIST FILES !SECRET", "NEWFILES"}) {
        const std::string parsed = std::string("PARSED from=<Point Operator> orig=<") +
                                   c.ownAddress + "> to=<Ann Sample> dest=<" + c.targetAddress +
                                   "> subj=<" + subject + "> date=<05 Mar 91  09:05:07>";
        EXPECT_NE(log.find(parsed), std::string::npos) << c.what << "\n" << log;
    }
    // The packet name shows the flavour, so this fails if an attribute bit was written wrongly
    // even though the text was parsed well.
    EXPECT_NE(outboundFiles().find(c.packet), std::string::npos) << c.what << "\n"
                                                                 << outboundFiles() << log;
}

// Net 240 is 00f0 and node 17 is 0011 in hex, hence 00f00011; 101 and 202 give 006500ca. The flags
// differ from 0x0981 by one bit: 0x0002 makes it Crash (.cut), 0x0200 makes it Hold (.hut), and
// neither gives .out.
INSTANTIATE_TEST_SUITE_P(
    Requests, CrashmailTest,
    ::testing::Values(Case{"SameZoneFromAPoint", "same zone from a point, Crash", "2:240/5.3",
                           "2:240/17", 0x0983, "outb/00f00011.cut"},
                      Case{"InterzoneToAPoint", "interzone to a point, Crash", "2:240/5",
                           "1:101/202.4", 0x0983, "outb.001/006500ca.cut"},
                      Case{"Hold", "same zone, Hold", "2:240/5.3", "2:240/17", 0x0B81,
                           "outb/00f00011.hut"},
                      Case{"NeitherCrashNorHold", "same zone, neither", "2:240/5.3", "2:240/17",
                           0x0981, "outb/00f00011.out"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
