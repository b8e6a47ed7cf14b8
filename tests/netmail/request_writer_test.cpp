#include "netmail/request_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "as_nobody.h"
#include "core_request_fixture.h"
#include "message_bytes.h"
#include "request/request_buffer.h"
#include "settings/config.h"
#include "ui/window.h"

namespace {

using varo_test::RequestTest;
namespace fs = std::filesystem;

using varo_test::asText;

class RequestWriterTest : public RequestTest {
protected:
    void SetUp() override {
        RequestTest::SetUp();
        settings::config().sysopName = "Point Operator";
    }
    // Writes one message inside a window like the dialog's.
    bool write(const std::string& subject = "NODELIST") {
        ui::openWindow(6, 14, 16, 64, ui::kDialogFrame);
        return netmail::writeRequestMessage(subject, target);
    }
    netmail::RequestTarget target{"2:240/17", "Ann Sample"};

    std::vector<std::string> netmailNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(netmail)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(RequestWriterTest, NumbersFollowTheHighestAndNeverRepeat) {
    EXPECT_EQ(netmail::nextMessageNumber(), 2) << "1.msg is the tossers' highwater mark";
    netmail::resetMessageNumbers();
    for (const char* name : {"1.MSG", "7.MSG", "3.MSG", "README.MSG", "12.txt"}) {
        dir.write(std::string("netmail/") + name, "x");
    }
    EXPECT_EQ(netmail::nextMessageNumber(), 8);
    dir.write("netmail/8.msg", "x");
    fs::remove(dir.file("netmail/8.msg"));
    EXPECT_EQ(netmail::nextMessageNumber(), 9);
    EXPECT_EQ(netmail::lastMessageNumber(), 9);
    dir.write("netmail/7.msg", "x");  // lower case counts as well
    dir.write("netmail/20.msg", "x");
    EXPECT_EQ(netmail::nextMessageNumber(), 21);
}

TEST_F(RequestWriterTest, WritesTheNextNumberedMessage) {
    ASSERT_TRUE(write());
    EXPECT_EQ(netmailNames(), std::vector<std::string>{"2.msg"});
    const std::string bytes = dir.read("netmail/2.msg");
    EXPECT_EQ(bytes.substr(72, 9), std::string("NODELIST\0", 9));
    EXPECT_EQ(bytes.substr(bytes.size() - 4), "\r\n\r\n");
    // The progress line at row 8 of the active window, the name in red.
    EXPECT_EQ(textAt(15, 16, 24), " Writing message: 2.msg ");
    EXPECT_EQ(attrAt(15, 17), 0x07);
    EXPECT_EQ(attrAt(15, 34), 0x04);

    ASSERT_TRUE(write("FILES"));
    EXPECT_EQ(netmailNames(), (std::vector<std::string>{"2.msg", "3.msg"}));
}

TEST_F(RequestWriterTest, MsgidSerialsComeFromTheClockAndNeverRepeat) {
    // 9:05:07 on 5 March 1991 is 0x27d35f43 seconds after 1970.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(write());
    EXPECT_NE(dir.read("netmail/2.msg").find("MSGID: 2:240/5.3 27d35f43\r\n"), std::string::npos);
    EXPECT_NE(dir.read("netmail/3.msg").find("MSGID: 2:240/5.3 27d35f44\r\n"), std::string::npos);
    EXPECT_NE(dir.read("netmail/4.msg").find("MSGID: 2:240/5.3 27d35f45\r\n"), std::string::npos);
}

TEST_F(RequestWriterTest, TheFirstWriteRemovesWhatKilledWritersOfOursLeft) {
    // A process id no process has (above the kernel's highest), and our own.
    dir.write("netmail/.varo-99999999-4.tmp", "half a message");
    const std::string ours = ".varo-" + std::to_string(getpid()) + "-9.tmp";
    dir.write("netmail/" + ours, "being written");
    dir.write("netmail/.other-1.tmp", "not ours");
    ASSERT_TRUE(write());
    EXPECT_EQ(netmailNames(), (std::vector<std::string>{".other-1.tmp", ours, "2.msg"}));
}

TEST_F(RequestWriterTest, AnExistingNameIsNeverReplaced) {
    // A directory is no message to count, but its name is taken.
    fs::create_directory(dir.file("netmail/2.msg"));
    ASSERT_TRUE(write());
    EXPECT_TRUE(fs::is_directory(dir.file("netmail/2.msg")));
    EXPECT_EQ(netmailNames(), (std::vector<std::string>{"2.msg", "3.msg"}));
    EXPECT_EQ(textAt(15, 16, 24), " Writing message: 3.msg ");
}

TEST_F(RequestWriterTest, Cp437BytesArriveAsTheyAre) {
    target.sysop = "J\x94rg M\x81ller";
    ASSERT_TRUE(write("M\x84RCHEN.ZIP"));
    const std::string bytes = dir.read("netmail/2.msg");
    EXPECT_EQ(bytes.substr(36, 12), std::string("J\x94rg M\x81ller\0", 12));
    EXPECT_EQ(bytes.substr(72, 12), std::string("M\x84RCHEN.ZIP\0", 12));
}

TEST_F(RequestWriterTest, MissingSettingsShowTheirErrorBoxAndWriteNothing) {
    const struct {
        std::function<void()> spoil;
        const char* line1;
        const char* line2;
    } cases[] = {
        {[] { settings::config().netmailPath.clear(); }, "No netmailpath defined",
         "Cannot generate requests!"},
        {[this] { target.sysop.clear(); }, "Cannot generate request file!!",
         "Check your request parameters!"},
        {[this] { target.address = "   "; }, "Cannot generate request file!!",
         "Check your request parameters!"},
        {[this] { target.address = "2:240/"; }, "Cannot generate request file!!",
         "Check your request parameters!"},
        {[] { settings::config().ownAddress = "240/5"; }, "Cannot generate request file!!",
         "Check your request parameters!"},
        {[] { settings::config().sysopName.clear(); }, "Cannot generate request file!!",
         "Check your request parameters!"},
        {[] { settings::config().ownAddress.clear(); }, "Cannot generate request file!!",
         "Check your request parameters!"},
        {[this] { settings::config().netmailPath = dir.file("missing"); }, "Could not open msg!",
         "Fatal error - ABORTING!"},
        {[this] { settings::config().netmailPath = dir.file("netmail/plain.txt"); },
         "Could not open msg!", "Fatal error - ABORTING!"},
    };
    dir.write("netmail/plain.txt", "not a directory");
    for (const auto& c : cases) {
        SetUp();
        target = {"2:240/17", "Ann Sample"};
        c.spoil();
        EXPECT_TRUE(runsOutOfKeys([&] { write(); })) << c.line1;
        const std::string screen = screenText();
        EXPECT_NE(screen.find(c.line1), std::string::npos) << screen;
        EXPECT_NE(screen.find(c.line2), std::string::npos) << screen;
        EXPECT_NE(screen.find("[ ERROR ]"), std::string::npos);
        EXPECT_EQ(netmailNames(), std::vector<std::string>{"plain.txt"});
    }
}

TEST_F(RequestWriterTest, FailedWriteLeavesNoPartialMessage) {
    // A file size limit makes the write fail as a full disk does.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit tiny = saved;
    tiny.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &tiny);
    bool written = true;
    const bool waited = runsOutOfKeys([&] { written = write(); });
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_TRUE(waited);
    const std::string screen = screenText();
    EXPECT_NE(screen.find("Could not write msg!"), std::string::npos) << screen;
    EXPECT_NE(screen.find("The message was not written!"), std::string::npos) << screen;
    EXPECT_TRUE(netmailNames().empty()) << "no partial or temporary file is left";
}

TEST_F(RequestWriterTest, UnwritableDirectoryShowsTheErrorBox) {
    varo_test::runWherePermissionsBind({dir.path(), netmail}, [&] {
        fs::permissions(netmail, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_TRUE(runsOutOfKeys([&] { write(); }));
        fs::permissions(netmail, fs::perms::owner_all);
        EXPECT_NE(screenText().find("Could not open msg!"), std::string::npos);
        EXPECT_TRUE(netmailNames().empty());
    });
}

}  // namespace
