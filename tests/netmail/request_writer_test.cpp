#include "netmail/request_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "core_request_fixture.h"
#include "request/request_buffer.h"
#include "settings/config.h"
#include "ui/window.h"

namespace {

using varo_test::RequestTest;
namespace fs = std::filesystem;

// A header as the stored-message layout has it, every field placed by hand.
struct Header {
    std::string bytes = std::string(190, '\0');
    void text(std::size_t offset, const std::string& value) {
        bytes.replace(offset, value.size(), value);
    }
    void word(std::size_t offset, uint16_t value) {
        bytes[offset] = static_cast<char>(value & 0xFF);
        bytes[offset + 1] = static_cast<char>(value >> 8);
    }
};

// A kludge line: the 0x01 byte, the text, CR LF.
std::string kludge(const char* text) { return std::string(1, '\x01') + text + "\r\n"; }

std::string asText(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

class RequestWriterTest : public RequestTest {
protected:
    void SetUp() override {
        RequestTest::SetUp();
        settings::config().sysopName = "Point Operator";
        request::RequestBuffer& b = request::requestBuffer();
        b.targetAddress = "2:240/17";
        b.targetSysop = "Ann Sample";
        b.filesText = "NODELIST";
    }
    // Writes one message inside a window like the dialog's.
    bool write() {
        ui::openWindow(6, 14, 16, 64, ui::WindowFrame{ui::FrameStyle::DoubleTop, 0x0B, 0x07, false});
        return netmail::writeRequestMessage();
    }
    std::vector<std::string> netmailNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(netmail)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(RequestWriterTest, SameZoneRequestFromAPointByteForByte) {
    netmail::RequestMessage m;
    m.fromName = "Point Operator";
    m.toName = "Ann Sample";
    m.subject = "NODELIST NODEDIFF";
    m.ownAddress = "2:240/5.3";
    m.targetAddress = "2:240/17";
    m.written = platform::ClockTime{1991, 3, 5, 9, 5, 7, 15};

    Header h;
    h.text(0, "Point Operator");
    h.text(36, "Ann Sample");
    h.text(72, "NODELIST NODEDIFF");
    h.text(144, "05 Mar 91  09:05:07");
    h.word(166, 17);   // destination node
    h.word(168, 5);    // origin node
    h.word(172, 240);  // origin net
    h.word(174, 240);  // destination net
    h.word(176, (1991 - 1980) * 512 + 3 * 32 + 5);
    h.word(178, 9 * 2048 + 5 * 32 + 7 / 2);
    h.word(186, 0x0983);
    const std::string expected = h.bytes + kludge("FMPT 3") + kludge("MSGID: 2:240/5.3 9d7dfd") +
                                 kludge("Sucking done by VARO 1.40+") + "\r\n";
    EXPECT_EQ(asText(netmail::encodeRequestMessage(m)), expected);
}

TEST_F(RequestWriterTest, InterzoneRequestToAPointByteForByte) {
    netmail::RequestMessage m;
    m.fromName = "Point Operator";
    m.toName = "Joe Remote";
    m.subject = "FILES !SECRET";
    m.ownAddress = "2:240/5";
    m.targetAddress = "1:101/202.4";
    m.attributes = 0x0B81;
    m.written = platform::ClockTime{2024, 11, 23, 14, 30, 59, 99};
    m.thanksText = "Thanks, Joe!\r\n";

    Header h;
    h.text(0, "Point Operator");
    h.text(36, "Joe Remote");
    h.text(72, "FILES !SECRET");
    h.text(144, "23 Nov 24  14:30:59");
    h.word(166, 202);
    h.word(168, 5);
    h.word(172, 240);
    h.word(174, 101);
    h.word(176, (2024 - 1980) * 512 + 11 * 32 + 23);
    h.word(178, 14 * 2048 + 30 * 32 + 59 / 2);
    h.word(186, 0x0B81);
    const std::string expected = h.bytes + kludge("INTL 1:101/202 2:240/5") + kludge("TOPT 4") +
                                 kludge("MSGID: 2:240/5 ed3bd63d") +
                                 kludge("Sucking done by VARO 1.40+") +
                                 "Thanks, Joe!\r\n"
                                 "\r\n";
    EXPECT_EQ(asText(netmail::encodeRequestMessage(m)), expected);
}

TEST_F(RequestWriterTest, PointZeroWritesNoTopt) {
    netmail::RequestMessage m;
    m.ownAddress = "2:240/5";
    m.targetAddress = "2:240/17.0";
    const std::string text = asText(netmail::encodeRequestMessage(m));
    EXPECT_EQ(text.find("TOPT"), std::string::npos);
    EXPECT_EQ(text.find("INTL"), std::string::npos);
}

TEST_F(RequestWriterTest, LongNamesKeepTheirZeroByte) {
    netmail::RequestMessage m;
    m.toName = std::string(40, 'T');
    m.fromName = std::string(36, 'F');
    m.subject = std::string(80, 'S');
    const std::vector<uint8_t> bytes = netmail::encodeRequestMessage(m);
    EXPECT_EQ(asText(bytes).substr(36, 36), std::string(35, 'T') + '\0');
    EXPECT_EQ(asText(bytes).substr(0, 36), std::string(35, 'F') + '\0');
    EXPECT_EQ(asText(bytes).substr(72, 72), std::string(71, 'S') + '\0');
}

TEST_F(RequestWriterTest, DateTextAlwaysHas19Characters) {
    EXPECT_EQ(netmail::messageDateText({1991, 3, 5, 14, 5, 9, 0}), "05 Mar 91  14:05:09");
    EXPECT_EQ(netmail::messageDateText({2000, 12, 31, 0, 0, 0, 0}), "31 Dec 00  00:00:00");
    EXPECT_EQ(netmail::messageDateText({2009, 1, 1, 23, 59, 59, 0}).size(), 19u);
}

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
    EXPECT_TRUE(request::requestBuffer().filesText.empty());
    // The progress line at row 8 of the active window, the name in red.
    EXPECT_EQ(textAt(15, 16, 24), " Writing message: 2.msg ");
    EXPECT_EQ(attrAt(15, 17), 0x07);
    EXPECT_EQ(attrAt(15, 34), 0x04);

    request::requestBuffer().filesText = "FILES";
    ASSERT_TRUE(write());
    EXPECT_EQ(netmailNames(), (std::vector<std::string>{"2.msg", "3.msg"}));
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
    request::requestBuffer().filesText = "M\x84RCHEN.ZIP";
    request::requestBuffer().targetSysop = "J\x94rg M\x81ller";
    ASSERT_TRUE(write());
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
        {[] { request::requestBuffer().targetSysop.clear(); }, "Cannot generate request file!!",
         "Check your request parameters!"},
        {[] { request::requestBuffer().targetAddress = "   "; }, "Cannot generate request file!!",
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
        c.spoil();
        EXPECT_TRUE(runsOutOfKeys([&] { write(); })) << c.line1;
        const std::string screen = screenText();
        EXPECT_NE(screen.find(c.line1), std::string::npos) << screen;
        EXPECT_NE(screen.find(c.line2), std::string::npos) << screen;
        EXPECT_NE(screen.find("[ ERROR ]"), std::string::npos);
        EXPECT_EQ(netmailNames(), std::vector<std::string>{"plain.txt"});
        EXPECT_EQ(request::requestBuffer().filesText, "NODELIST") << "filesText stays";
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
    if (geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
    fs::permissions(netmail, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_TRUE(runsOutOfKeys([&] { write(); }));
    fs::permissions(netmail, fs::perms::owner_all);
    EXPECT_NE(screenText().find("Could not open msg!"), std::string::npos);
    EXPECT_TRUE(netmailNames().empty());
}

}  // namespace
