/*
 * Checks that a file request ends up as a numbered .msg file in a netmail directory, and that a
 * refused or failed one leaves nothing there. The fixture supplies settings, a sender and a
 * scratch directory; the store call then returns a result that names the files made or carries two
 * lines of error text. Message numbers and MSGID serials have to go on rising through a run, so
 * several tests write more than once and then look at the directory and the raw bytes. The offsets
 * used are those of the FidoNet stored message: addressee at 36, subject at 72.
 */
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
#include "fido/subjects.h"
#include "platform/faults.h"
#include "settings/config.h"

namespace {

using varo_test::RequestTest;
namespace fs = std::filesystem;

using varo_test::asText;

// The numbers in told come from the callback, not from the directory, so they include a number
// that was tried and found taken. Comparing told with netmailNames() shows the difference.
class RequestWriterTest : public RequestTest {
protected:
    void SetUp() override {
        RequestTest::SetUp();
        // The base SetUp() has to run first, as this changes the settings it prepared. An empty
        // operator name would leave the tests without a sender, see AnIncompleteSenderMakesNone.
        config().sysopName = "Point Operator";
    }
    // Writes one message, keeping the numbers it was told of.
    netmail::WriteResult write(const std::string& subject = "NODELIST") {
        return netmail::storeRequestMessage(sender(), subject, target,
                                            [this](long number) { told.push_back(number); });
    }
    netmail::RequestTarget target{{2, 240, 17, 0}, "Ann Sample"};
    std::vector<long> told;

    // Directory iteration has no fixed order, so the names are sorted by byte value to make them
    // comparable. Dot files and subdirectories are listed too, which is how a forgotten temporary
    // file would show up.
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
    EXPECT_EQ(netmail::nextMessageNumber(netmail, run.numbers), 2)
        << "1.msg is the tossers' highwater mark";
    // A fresh counter, so that the number handed out from run.numbers above has no influence on
    // the next ones.
    netmail::MessageNumbers numbers;
    for (const char* name : {"1.MSG", "7.MSG", "3.MSG", "README.MSG", "12.txt"}) {
        dir.write(std::string("netmail/") + name, "x");
    }
    // 7 is the highest numbered message, so 8 follows. README.MSG has no number, and 12.txt has
    // the wrong ending; if it counted, the answer would be 13.
    EXPECT_EQ(netmail::nextMessageNumber(netmail, numbers), 8);
    dir.write("netmail/8.msg", "x");
    fs::remove(dir.file("netmail/8.msg"));
    // With 8.msg removed the directory alone would give 8 again. The counter remembers that 8 was
    // handed out, so the answer is 9.
    EXPECT_EQ(netmail::nextMessageNumber(netmail, numbers), 9);
    EXPECT_EQ(numbers.last, 9);
    dir.write("netmail/7.msg", "x");  // lower case counts as well
    dir.write("netmail/20.msg", "x");
    // The higher of disk and memory wins: 20 on disk against 9 in numbers.last gives 21.
    EXPECT_EQ(netmail::nextMessageNumber(netmail, numbers), 21);
}

TEST_F(RequestWriterTest, WritesTheNextNumberedMessage) {
    const netmail::WriteResult first = write();
    ASSERT_TRUE(first.written()) << first.failure;
    EXPECT_EQ(first.files, std::vector<std::string>{netmail + "/2.msg"});
    EXPECT_TRUE(first.rescanDue);
    EXPECT_EQ(netmailNames(), std::vector<std::string>{"2.msg"});
    const std::string bytes = dir.read("netmail/2.msg");
    // The explicit length of 9 keeps the closing NUL in the expected string; built from the bare
    // literal it would end after the eight letters.
    EXPECT_EQ(bytes.substr(72, 9), std::string("NODELIST\0", 9));
    EXPECT_EQ(bytes.substr(bytes.size() - 4), "\r\n\r\n");
    EXPECT_EQ(told, std::vector<long>{2});

    ASSERT_TRUE(write("FILES").written());
    EXPECT_EQ(netmailNames(), (std::vector<std::string>{"2.msg", "3.msg"}));
    EXPECT_EQ(told, (std::vector<long>{2, 3}));
}

TEST_F(RequestWriterTest, MsgidSerialsComeFromTheClockAndNeverRepeat) {
    // 9:05:07 on 5 March 1991 is 0x27d35f43 seconds after 1970.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(write().written());
    // The three serials differ by exactly one, 43, 44 and 45 in the last hex digits, so messages
    // written within one second still get different MSGIDs.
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
    ASSERT_TRUE(write().written());
    // Only the file of the process that no longer exists is removed. The file with our own process
    // id may still be in use, and the one with another prefix belongs to someone else. The dot
    // sorts before the digits, so the temporary names come first.
    EXPECT_EQ(netmailNames(), (std::vector<std::string>{".other-1.tmp", ours, "2.msg"}));
}

TEST_F(RequestWriterTest, AnExistingNameIsNeverReplaced) {
    // A directory is no message to count, but its name is taken.
    fs::create_directory(dir.file("netmail/2.msg"));
    // The number 2 is chosen and told first, because the directory is not counted as a message.
    // Its name then turns out to be taken, and the writer goes on to 3 instead of failing or
    // replacing it.
    const netmail::WriteResult result = write();
    ASSERT_TRUE(result.written());
    EXPECT_TRUE(fs::is_directory(dir.file("netmail/2.msg")));
    EXPECT_EQ(netmailNames(), (std::vector<std::string>{"2.msg", "3.msg"}));
    EXPECT_EQ(result.files, std::vector<std::string>{netmail + "/3.msg"});
    EXPECT_EQ(told, (std::vector<long>{2, 3})) << "the number it moved on to is told";
}

TEST_F(RequestWriterTest, Cp437BytesArriveAsTheyAre) {
    target.sysop = "J\x94rg M\x81ller";
    ASSERT_TRUE(write("M\x84RCHEN.ZIP").written());
    const std::string bytes = dir.read("netmail/2.msg");
    // Eleven bytes of name and the closing NUL. A conversion to UTF-8 would turn each byte above
    // 0x7F into two or more and shift the rest.
    EXPECT_EQ(bytes.substr(36, 12), std::string("J\x94rg M\x81ller\0", 12));
    EXPECT_EQ(bytes.substr(72, 12), std::string("M\x84RCHEN.ZIP\0", 12));
}

// The two lines of the error box come back, and nothing is written.
TEST_F(RequestWriterTest, MissingSettingsGiveTheirErrorAndWriteNothing) {
    // Each spoil function breaks one thing in a copy of good settings or of the target, so a case
    // can fail for that one reason only.
    const struct {
        const char* what;
        std::function<void(settings::Config&, netmail::RequestTarget&)> spoil;
        const char* line1;
        const char* line2;
    } cases[] = {
        {"no netmail path", [](auto& c, auto&) { c.netmailPath.clear(); },
         "No netmailpath defined", "Cannot generate requests!"},
        {"no sysop", [](auto&, auto& t) { t.sysop.clear(); }, "Cannot generate request file!!",
         "Check your request parameters!"},
        {"missing directory", [this](auto& c, auto&) { c.netmailPath = dir.file("missing"); },
         "Could not open msg!", "Fatal error - ABORTING!"},
        {"a file as directory",
         [this](auto& c, auto&) { c.netmailPath = dir.file("netmail/plain.txt"); },
         "Could not open msg!", "Fatal error - ABORTING!"},
    };
    // This must exist before the loop: the last case uses it as the netmail path, and each case
    // expects to find it as the sole entry afterwards.
    dir.write("netmail/plain.txt", "not a directory");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings::Config spoiled = config();
        netmail::RequestTarget to = target;
        c.spoil(spoiled, to);
        netmail::MessageNumbers numbers;
        const netmail::Sender from{spoiled, {2, 240, 5, 3}, fido::kDefaultStatusFlags, {}, numbers};
        const netmail::WriteResult result = netmail::storeRequestMessage(from, "NODELIST", to);
        EXPECT_FALSE(result.written());
        EXPECT_EQ(result.failure, c.line1);
        EXPECT_EQ(result.remedy, c.line2);
        EXPECT_TRUE(result.files.empty());
        EXPECT_EQ(netmailNames(), std::vector<std::string>{"plain.txt"});
    }
}

// No request goes out from a node 0 or without the operator's name.
TEST_F(RequestWriterTest, AnIncompleteSenderMakesNone) {
    // An address needs a zone other than 0, so 240/5 without one is refused like 0:240/5, while a
    // point such as .3 is accepted. An operator name made of blanks counts as missing.
    const struct {
        const char* own;
        const char* sysop;
        bool made;
    } cases[] = {
        {"2:240/5.3", "Point Operator", true}, {"240/5", "Point Operator", false},
        {"", "Point Operator", false},         {"0:240/5", "Point Operator", false},
        {"2:240/5", "", false},                {"2:240/5", "   ", false},
    };
    for (const auto& c : cases) {
        config().ownAddress = c.own;
        config().sysopName = c.sysop;
        EXPECT_EQ(netmail::senderOf(config(), "", run.numbers).has_value(), c.made)
            << c.own << " / " << c.sysop;
    }
    const netmail::WriteResult bad = netmail::badRequestParameters();
    EXPECT_EQ(bad.failure, "Cannot generate request file!!");
    EXPECT_EQ(bad.remedy, "Check your request parameters!");
}

TEST_F(RequestWriterTest, FailedWriteLeavesNoPartialMessage) {
    // A file size limit makes the write fail as a full disk does.
    struct sigaction ignore {
    }, previous{};
    // Going over the file size limit raises SIGXFSZ, which by default ends the process. Once it is
    // ignored, the write call returns an error instead, and that is the path to be tested.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit tiny = saved;
    // The 100 bytes are fewer than the message header alone needs. Only the soft limit is lowered,
    // because an ordinary process could not raise the hard limit again.
    tiny.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &tiny);
    const netmail::WriteResult result = write();
    // The limit is lifted before the signal handling is restored, so no write can meet the limit
    // with the default action in place. Both come before the checks, whose own output may go to a
    // file.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_EQ(result.failure, "Could not write msg!");
    EXPECT_EQ(result.remedy, "The message was not written!");
    EXPECT_FALSE(result.rescanDue);
    EXPECT_TRUE(netmailNames().empty()) << "no partial or temporary file is left";
}

TEST_F(RequestWriterTest, UnwritableDirectoryGivesItsError) {
    varo_test::runWherePermissionsBind({dir.path(), netmail}, [&] {
        // Read and execute permission still let the directory be searched and listed, but no file
        // can be created in it. The superuser is not held by these modes, hence the helper around
        // this block.
        fs::permissions(netmail, fs::perms::owner_read | fs::perms::owner_exec);
        const netmail::WriteResult result = write();
        fs::permissions(netmail, fs::perms::owner_all);
        EXPECT_EQ(result.failure, "Could not open msg!");
        EXPECT_TRUE(netmailNames().empty());
    });
}

// Frontdoor hears of the message through its semaphore: the file made is
// listed after the message, and the rescan is due.
TEST_F(RequestWriterTest, TheFrontdoorSemaphoreIsListedWithTheMessage) {
    const std::string system = dir.file("system");
    fs::create_directory(system);
    config().mailerType = "Frontdoor";
    config().rescanEnabled = 1;
    config().systemPath = system;
    const netmail::WriteResult result = write();
    ASSERT_TRUE(result.written());
    EXPECT_TRUE(result.rescanDue);
    EXPECT_EQ(result.files,
              (std::vector<std::string>{netmail + "/2.msg", system + "/fdrescan.now"}));
    EXPECT_EQ(dir.read("system/fdrescan.now"), "This file was generated by VARO");

    // A semaphore that could not be made is not listed; the message stands.
    fs::remove(system + "/fdrescan.now");
    // The first Create, needed for the message, goes through and the second, for the semaphore,
    // fails. The old semaphore was removed above, so a file found afterwards could only be a new
    // one.
    platform::planFault({.op = platform::FileOp::Create, .nth = 2});
    const netmail::WriteResult unsignalled = write();
    ASSERT_TRUE(unsignalled.written());
    EXPECT_EQ(unsignalled.files, std::vector<std::string>{netmail + "/3.msg"});
    EXPECT_FALSE(fs::exists(system + "/fdrescan.now"));
}

// A NUL ends a header text for every reader: none is written inside the
// subject. A name is cut at it before it is requested at all; a subject
// that still holds one loses only that byte.
TEST_F(RequestWriterTest, NoNulByteGetsIntoTheSubject) {
    // The length must be given, or the string would stop at the NUL and hold just FILES.
    const std::string picked("FILES\0.EXE", 10);
    const fido::RequestedName name{fido::requestableName(picked), "PW"};
    EXPECT_EQ(name.name, "FILES");
    const std::vector<fido::Subject> subjects = fido::packSubjects({name});
    ASSERT_EQ(subjects.size(), 1u);
    ASSERT_TRUE(write(subjects[0].text).written());
    // The name was cut to FILES before packing, and the password follows it after a blank and an
    // exclamation mark.
    EXPECT_EQ(dir.read("netmail/2.msg").substr(72, 10), std::string("FILES !PW\0", 10));

    ASSERT_TRUE(write(picked).written());
    // Here the uncut name goes straight to the writer: of its ten bytes the NUL is dropped, and
    // the nine left are followed by the terminator.
    EXPECT_EQ(dir.read("netmail/3.msg").substr(72, 10), std::string("FILES.EXE\0", 10));
}

}  // namespace
