/*
 * Covers the way a request reaches a binkd-style outbound, from the names and lines of its files
 * up to the dialog that starts the write. The writer takes a busy flag for the node, builds the
 * new request in a temporary file, renames it into place and leaves a flow file as the poll. Tests
 * with forked writers and planned faults stop or break that sequence midway and check that no
 * trace stays. The last group drives the generate-request dialog and the setup editor on the
 * headless screen and then looks at both screen and disk.
 */
#include "netmail/outbound.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/main_menu.h"
#include "app/menu_tags.h"
#include "as_nobody.h"
#include "core_request_fixture.h"
#include "headless_fixture.h"
#include "netmail/thanks_rescan.h"
#include "platform/faults.h"
#include "platform/files.h"
#include "platform/rundir.h"
#include "platform/temp_files.h"
#include "request/generate_dialog.h"
#include "request/request_buffer.h"
#include "settings/config.h"
#include "setup/setup_editor.h"
#include "ui/keys.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using varo_test::TempDir;

// Short names that keep the flag table below readable.
constexpr uint16_t kCrash = fido::kFlagCrash;
constexpr uint16_t kHold = fido::kFlagHold;
constexpr uint16_t kDirect = fido::kFlagDirect;

struct NameCase {
    const char* what;
    fido::NodeAddress address;
    uint16_t ownZone;
    const char* request;  // relative to the outbound "/o/outb"
    const char* flow;     // with flags 0
    const char* busy;
};

// Net and node make eight lower-case hex digits. A foreign zone becomes a suffix of three hex
// digits on the outbound's own name, so 2748 gives outb.abc, and a point gets a file inside its
// node's .pnt directory: 3:640/1.43981 becomes outb.003/02800001.pnt/0000abcd.
TEST(OutboundNames, RequestFlowAndBusyFilesOfANode) {
    const NameCase cases[] = {
        {"same zone",
         {2, 240, 17, 0},
         2,
         "/o/outb/00f00011.req",
         "/o/outb/00f00011.flo",
         "/o/outb/00f00011.bsy"},
        {"other zone",
         {1, 240, 17, 0},
         2,
         "/o/outb.001/00f00011.req",
         "/o/outb.001/00f00011.flo",
         "/o/outb.001/00f00011.bsy"},
        {"own zone 1",
         {1, 240, 17, 0},
         1,
         "/o/outb/00f00011.req",
         "/o/outb/00f00011.flo",
         "/o/outb/00f00011.bsy"},
        {"zone with hex digits",
         {2748, 1, 2, 0},
         2,
         "/o/outb.abc/00010002.req",
         "/o/outb.abc/00010002.flo",
         "/o/outb.abc/00010002.bsy"},
        {"point",
         {2, 240, 17, 3},
         2,
         "/o/outb/00f00011.pnt/00000003.req",
         "/o/outb/00f00011.pnt/00000003.flo",
         "/o/outb/00f00011.pnt/00000003.bsy"},
        {"point of another zone",
         {3, 640, 1, 43981},
         2,
         "/o/outb.003/02800001.pnt/0000abcd.req",
         "/o/outb.003/02800001.pnt/0000abcd.flo",
         "/o/outb.003/02800001.pnt/0000abcd.bsy"},
        {"net and node 0",
         {2, 0, 0, 0},
         2,
         "/o/outb/00000000.req",
         "/o/outb/00000000.flo",
         "/o/outb/00000000.bsy"},
        {"hex a-f, lower case",
         {2, 0xabcd, 0xef09, 0},
         2,
         "/o/outb/abcdef09.req",
         "/o/outb/abcdef09.flo",
         "/o/outb/abcdef09.bsy"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        const netmail::OutboundNode node = netmail::outboundNode("/o/outb", c.address, c.ownZone);
        EXPECT_EQ(node.file("req"), c.request);
        // Flags of 0 stand for the plain flavour, so the expected flow names in the table end in
        // .flo.
        EXPECT_EQ(node.file(netmail::flowExtension(0)), c.flow);
        EXPECT_EQ(node.file("bsy"), c.busy);
    }
    // A trailing slash does not end up inside the zone directory's name.
    EXPECT_EQ(netmail::outboundNode("/o/outb/", {1, 1, 2, 0}, 2).file("req"),
              "/o/outb.001/00010002.req");
    // A relative outbound stays relative; nothing is put in front of it.
    EXPECT_EQ(netmail::outboundNode("outb", {2, 1, 2, 0}, 2).file("req"), "outb/00010002.req");
}

// Crash and Hold both win over Direct when the bits are set together, and a word with none of the
// three gives flo, as 0x0981 shows.
TEST(OutboundNames, FlowFileOfEachFlagCombination) {
    const std::pair<uint16_t, const char*> cases[] = {
        {0, "flo"},
        {kCrash, "clo"},
        {kHold, "hlo"},
        {kDirect, "dlo"},
        {kCrash | kDirect, "clo"},
        {kHold | kDirect, "hlo"},
        {fido::kDefaultStatusFlags, "clo"},
        {0x0B81, "hlo"},
        {0x0981, "flo"},
    };
    for (const auto& [flags, extension] : cases) {
        EXPECT_EQ(netmail::flowExtension(flags), extension) << std::hex << flags;
    }
}

// The length of 10 given with "FILES\0.EXE" is needed, because a string built from the literal
// alone would end at the NUL and the case would test nothing.
TEST(OutboundLines, EachNameWithItsOwnPassword) {
    const std::pair<fido::RequestedName, const char*> cases[] = {
        {{"NODELIST", ""}, "NODELIST"},
        {{"NODELIST", "SECRET"}, "NODELIST !SECRET"},
        // A line end inside a name would make a second request line.
        {{"A\r\nB", ""}, "AB"},
        // Nor may a NUL reach the file, where a reader ends the line.
        {{std::string("FILES\0.EXE", 10), "PW"}, "FILES.EXE !PW"},
    };
    for (const auto& [name, line] : cases) {
        const std::string made = netmail::requestLine(name);
        EXPECT_EQ(made, line);
        // Looks for the NUL by itself, so that a failure names the cause even where the printed
        // texts look alike.
        EXPECT_EQ(made.find('\0'), std::string::npos);
    }

    // One line per name, each with the password it was picked with.
    const std::vector<fido::RequestedName> names{
        {"NODELIST", "PW"}, {"FILES", ""}, {" ", ""}, {"ABOUT", "OTHER"}};
    // Four names give three lines: the blank one is left out, and the password after it still
    // belongs to ABOUT.
    EXPECT_EQ(netmail::requestLines(names),
              (std::vector<std::string>{"NODELIST !PW", "FILES", "ABOUT !OTHER"}));
    // A subject typed by hand: every name its own line, a "!word" with the name before it.
    EXPECT_EQ(netmail::requestLines(fido::splitRequestWords("  FILES  NODELIST !SECRET ABOUT ")),
              (std::vector<std::string>{"FILES", "NODELIST !SECRET", "ABOUT"}));
    // A password with no name before it has nothing to protect, so it is dropped and does not move
    // on to FILES.
    EXPECT_EQ(netmail::requestLines(fido::splitRequestWords("!LOST FILES VARO.ZIP")),
              (std::vector<std::string>{"FILES", "VARO.ZIP"}));
}

// The marker keeps a missing file apart from an empty one. A new poll is an empty file, so
// comparing with "" also proves that it was made.
std::string readAll(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!platform::readFile(path, bytes)) return "<missing>";
    return std::string(bytes.begin(), bytes.end());
}

// Holds one ready-made request for 2:240/17 from own zone 2; a test changes just the fields it is
// about before calling write().
class OutboundWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        outbound = dir.file("outb");
        fs::create_directory(outbound);
        request.outbound = outbound;
        request.ownZone = 2;
        request.target = {2, 240, 17, 0};
        request.flags = fido::kDefaultStatusFlags;
        request.lines = {"NODELIST", "FILES !SECRET"};
    }
    // The default wait of 0 makes a busy node fail at once, so tests that are not about waiting
    // lose no time.
    netmail::OutboundResult write(std::chrono::milliseconds wait = 0ms) const {
        return netmail::writeOutboundRequest(request, wait);
    }
    // A directory is read in no fixed order, so the names are sorted before they are compared with
    // a list. Subdirectories appear by name but are not entered.
    std::vector<std::string> names(const std::string& directory) const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(directory)) {
            found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }
    std::string file(const std::string& name) const { return outbound + "/" + name; }

    TempDir dir;
    std::string outbound;
    netmail::OutboundRequest request;
};

TEST_F(OutboundWriterTest, NewRequestAndPollForANode) {
    ASSERT_EQ(write(), netmail::OutboundResult::Written);
    // Net 240 and node 17 give 00f00011. Lines end in CR LF, the last one too, so that a later
    // request can be appended.
    EXPECT_EQ(readAll(file("00f00011.req")), "NODELIST\r\nFILES !SECRET\r\n");
    EXPECT_EQ(readAll(file("00f00011.clo")), "");
    // Our busy flag and temporary file are gone.
    EXPECT_EQ(names(outbound), (std::vector<std::string>{"00f00011.clo", "00f00011.req"}));
}

// The flow file here already names a packet to send, which would be lost if the writer made the
// poll afresh.
TEST_F(OutboundWriterTest, AppendsToAWaitingRequestAndLeavesAFlowFileAlone) {
    dir.write("outb/00f00011.req", "OLDFILE !PW\r\n");
    dir.write("outb/00f00011.clo", "^/spool/out/packet.pkt\n");
    ASSERT_EQ(write(), netmail::OutboundResult::Written);
    // The older line keeps its place and its password, and the new ones follow in their given
    // order.
    EXPECT_EQ(readAll(file("00f00011.req")), "OLDFILE !PW\r\nNODELIST\r\nFILES !SECRET\r\n");
    EXPECT_EQ(readAll(file("00f00011.clo")), "^/spool/out/packet.pkt\n");

    // A waiting last line without its end keeps its own line.
    dir.write("outb/00f00011.req", "LAST");
    request.lines = {"NEXT"};
    ASSERT_EQ(write(), netmail::OutboundResult::Written);
    // The missing line end is added first; otherwise the two names would run together as LASTNEXT.
    EXPECT_EQ(readAll(file("00f00011.req")), "LAST\r\nNEXT\r\n");
}

// The words differ from 0x0981 in the flavour bits: 0x0002 gives .clo, 0x0200 .hlo and 0x0400
// .dlo, while 0x0D83 has both Crash and Direct and becomes .clo.
TEST_F(OutboundWriterTest, PollByFlavourOrNone) {
    const std::pair<uint16_t, const char*> cases[] = {
        {0x0981, "00f00011.flo"}, {0x0983, "00f00011.clo"}, {0x0B81, "00f00011.hlo"},
        {0x0D81, "00f00011.dlo"}, {0x0D83, "00f00011.clo"},
    };
    for (const auto& [flags, flow] : cases) {
        // Each case needs an empty outbound, since a flow file left by the case before would still
        // be there when the names are compared.
        fs::remove_all(outbound);
        fs::create_directory(outbound);
        request.flags = flags;
        ASSERT_EQ(write(), netmail::OutboundResult::Written);
        EXPECT_EQ(names(outbound), (std::vector<std::string>{flow, "00f00011.req"})) << flow;
    }
    fs::remove_all(outbound);
    fs::create_directory(outbound);
    // With the poll turned off the request waits without a flow file, so it goes out when the
    // nodes next connect for some other reason.
    request.poll = false;
    ASSERT_EQ(write(), netmail::OutboundResult::Written);
    EXPECT_EQ(names(outbound), (std::vector<std::string>{"00f00011.req"}));
}

// Neither outb.001 nor its .pnt directory exists beforehand, so the writer has to make both on the
// way to the file.
TEST_F(OutboundWriterTest, PointOfAnotherZoneGetsItsDirectories) {
    request.target = {1, 240, 17, 5};
    ASSERT_EQ(write(), netmail::OutboundResult::Written);
    const std::string points = dir.file("outb.001/00f00011.pnt");
    EXPECT_EQ(readAll(points + "/00000005.req"), "NODELIST\r\nFILES !SECRET\r\n");
    EXPECT_EQ(names(points), (std::vector<std::string>{"00000005.clo", "00000005.req"}));
}

// Both .bsy and .csy count as a sign that someone else is using the node.
TEST_F(OutboundWriterTest, ABusyNodeIsWaitedForThenLeftAlone) {
    dir.write("outb/00f00011.req", "WAITING\r\n");
    int told = 0;
    request.waiting = [&told] { ++told; };
    for (const char* flag : {"00f00011.bsy", "00f00011.csy"}) {
        SCOPED_TRACE(flag);
        told = 0;
        dir.write(std::string("outb/") + flag, "4711\n");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(write(300ms), netmail::OutboundResult::Busy);
        // The steady clock shows that the writer used up its whole wait before giving up, instead
        // of returning Busy at the first look.
        EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
        EXPECT_EQ(told, 1) << "the wait is told once, when it begins";
        EXPECT_EQ(readAll(file("00f00011.req")), "WAITING\r\n");
        // The other writer's flag stays; ours is never left behind.
        EXPECT_EQ(names(outbound), (std::vector<std::string>{flag, "00f00011.req"}));
        // Removed so that the next round is blocked by its own flag and not by this one.
        fs::remove(file(flag));
    }
}

// The child takes the flag away after 200 ms, well inside the 3 second wait, so the writer must
// notice the change while it is waiting.
TEST_F(OutboundWriterTest, ABusyFlagRemovedDuringTheWaitLetsTheRequestIn) {
    dir.write("outb/00f00011.bsy", "");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        usleep(200'000);
        ::unlink(file("00f00011.bsy").c_str());
        // _exit skips the destructors and exit handlers copied by fork; otherwise the child could
        // remove the temporary directory the parent still works in.
        _exit(0);
    }
    int told = 0;
    request.waiting = [&told] { ++told; };
    EXPECT_EQ(write(3000ms), netmail::OutboundResult::Written);
    // Reaps the child before the checks, so that it does not remain as a zombie.
    waitpid(child, nullptr, 0);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(readAll(file("00f00011.req")), "NODELIST\r\nFILES !SECRET\r\n");
    EXPECT_FALSE(fs::exists(file("00f00011.bsy")));
}

// The long wait allowed here must not show: a free node is written to without the waiting callback
// being called.
TEST_F(OutboundWriterTest, AFreeNodeIsNotWaitedFor) {
    int told = 0;
    request.waiting = [&told] { ++told; };
    EXPECT_EQ(write(3000ms), netmail::OutboundResult::Written);
    EXPECT_EQ(told, 0);
}

// Three ways to have no usable outbound: a path that does not exist, an empty path, and a plain
// file where a directory should be. In the first case the writer must not make the directory, as a
// mistyped path would then swallow requests unnoticed.
TEST_F(OutboundWriterTest, MissingOutboundWritesNothing) {
    request.outbound = dir.file("nothere");
    EXPECT_EQ(write(), netmail::OutboundResult::NoOutbound);
    request.outbound = "";
    EXPECT_EQ(write(), netmail::OutboundResult::NoOutbound);
    dir.write("plainfile", "x");
    request.outbound = dir.file("plainfile");
    EXPECT_EQ(write(), netmail::OutboundResult::NoOutbound);
    EXPECT_FALSE(fs::exists(dir.file("nothere")));
}

// The private file stands for anything outside the outbound. Following the link would either
// append to it or copy its lines into a request.
TEST_F(OutboundWriterTest, LinksAreNeverWrittenThroughNorRead) {
    dir.write("secret", "PRIVATE\r\n");
    fs::create_symlink(dir.file("secret"), file("00f00011.req"));
    EXPECT_EQ(write(), netmail::OutboundResult::Failed);
    EXPECT_EQ(readAll(dir.file("secret")), "PRIVATE\r\n");
    EXPECT_TRUE(fs::is_symlink(file("00f00011.req")));
    // Only the link is left: the failed write also took back its busy flag and made no poll.
    EXPECT_EQ(names(outbound), (std::vector<std::string>{"00f00011.req"}));

    // A link in place of the flow file or the busy flag is not followed either.
    fs::remove(file("00f00011.req"));
    // The link points to nothing, so a test that follows it would call the node free. It still
    // counts as a busy flag, and its target must not come into being.
    fs::create_symlink(dir.file("elsewhere"), file("00f00011.bsy"));
    EXPECT_EQ(write(), netmail::OutboundResult::Busy);
    EXPECT_FALSE(fs::exists(dir.file("elsewhere")));
    fs::remove(file("00f00011.bsy"));
    // Here the dangling link counts as a flow file that is already there, so the request is
    // written and the link is left alone.
    fs::create_symlink(dir.file("elsewhere"), file("00f00011.clo"));
    EXPECT_EQ(write(), netmail::OutboundResult::Written);
    EXPECT_FALSE(fs::exists(dir.file("elsewhere")));
}

// A directory in the place of the request makes the write fail for any user, without touching
// permissions. Only that directory may remain.
TEST_F(OutboundWriterTest, AFailedWriteRemovesOurBusyFlag) {
    fs::create_directory(file("00f00011.req"));
    EXPECT_EQ(write(), netmail::OutboundResult::Failed);
    EXPECT_EQ(names(outbound), (std::vector<std::string>{"00f00011.req"}));
}

TEST_F(OutboundWriterTest, UnwritableOutboundWritesNothing) {
    // Without the write bit the directory can still be listed and entered, so the writer gets as
    // far as making its first file there.
    fs::permissions(outbound, fs::perms::owner_read | fs::perms::owner_exec);
    // Root is not bound by permission bits, so the check has to run through this helper.
    varo_test::runWherePermissionsBind({dir.path(), outbound}, [&] {
        EXPECT_EQ(write(), netmail::OutboundResult::Failed);
        // A point needs its .pnt directory first, so this second write fails at making a directory
        // rather than a file.
        request.target = {2, 240, 17, 5};
        EXPECT_EQ(write(), netmail::OutboundResult::Failed);
    });
    // The owner's rights come back before the checks, and the temporary directory can be removed
    // afterwards.
    fs::permissions(outbound, fs::perms::owner_all);
    EXPECT_TRUE(names(outbound).empty());
    EXPECT_EQ(names(dir.path()), (std::vector<std::string>{"outb"}));
}

// A writer in a child process, stopped by the fault seam just before the
// planned call, so that the test can change the outbound under it or end it
// there. Its exit signals run the program's own cleanup.
class StoppedWriter {
public:
    // Forks the writer and returns when the child has stopped or ended. WUNTRACED makes waitpid
    // report a stop too; without it the parent would wait for an end that does not come. A child
    // that was not stopped has already been reaped here, and its status is kept.
    StoppedWriter(const netmail::OutboundRequest& request, platform::FaultPlan plan) {
        plan.stop = true;
        pid_ = fork();
        if (pid_ == 0) {
            // Gives the child the handlers that clean up on a signal, which the signal test relies
            // on.
            platform::installExitHandlers({}, 1);
            // Calls counted in the parent before the fork must not shift the planned one, so the
            // count starts afresh in the child.
            platform::resetFaults();
            platform::planFault(plan);
            const auto result = netmail::writeOutboundRequest(request, 0ms);
            // The exit code carries the result back: 0 for Written and 2 for the rest. _exit
            // leaves the test's own cleanup to the parent.
            _exit(result == netmail::OutboundResult::Written ? 0 : 2);
        }
        int status = 0;
        stopped_ = pid_ > 0 && waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
        if (!stopped_) exitStatus_ = status;
    }
    // An assertion that fails while the child is stopped leaves the test early; without this the
    // child would stay stopped and unreaped.
    ~StoppedWriter() {
        if (stopped_) finish(SIGKILL);
    }
    bool stopped() const { return stopped_; }
    pid_t pid() const { return pid_; }
    // Sends `sig` (0: none) and lets it go on; the wait status of its end.
    int finish(int sig) {
        // The signal goes first and stays pending while the child is stopped. SIGCONT then lets it
        // run, and the signal is taken before the write goes on; SIGCONT is also needed when no
        // signal is sent.
        if (sig != 0) kill(pid_, sig);
        kill(pid_, SIGCONT);
        // Cleared before the wait, so that the destructor does not signal a pid that has been
        // reaped.
        stopped_ = false;
        waitpid(pid_, &exitStatus_, 0);
        return exitStatus_;
    }

private:
    pid_t pid_ = -1;
    bool stopped_ = false;
    int exitStatus_ = 0;
};

// A ".req" swapped for a link after it was read: the link is replaced by
// the request, and the file it names stays as it was.
TEST_F(OutboundWriterTest, ALinkSwappedInDuringTheWriteIsReplacedNotFollowed) {
    // Two moments are tried, just before the second file is created and just before the rename, as
    // a link could slip in at either.
    for (const platform::FaultPlan step : {platform::FaultPlan{.op = platform::FileOp::Create, .nth = 2},
                                           platform::FaultPlan{.op = platform::FileOp::Rename}}) {
        SCOPED_TRACE(step.nth);
        dir.write("secret", "PRIVATE\r\n");
        dir.write("outb/00f00011.req", "OLD\r\n");
        StoppedWriter writer(request, step);
        ASSERT_TRUE(writer.stopped());
        // The child is stopped during this swap, so the change falls at exactly the planned point
        // and not at a chance moment.
        fs::remove(file("00f00011.req"));
        fs::create_symlink(dir.file("secret"), file("00f00011.req"));
        const int status = writer.finish(0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(readAll(dir.file("secret")), "PRIVATE\r\n");
        EXPECT_FALSE(fs::is_symlink(file("00f00011.req")));
        // The old line survives although its file was removed, which shows that it had been read
        // before the stop. Renaming replaces the link itself and does not write to what it names.
        EXPECT_EQ(readAll(file("00f00011.req")), "OLD\r\nNODELIST\r\nFILES !SECRET\r\n");
    }
}

// Our busy flag says who holds it; a signal while we hold it takes it away
// with the temporary file and the poll made for the request.
TEST_F(OutboundWriterTest, OurBusyFlagHoldsOurProcessAndGoesWithASignal) {
    // A fresh writer for each signal; the outbound must be empty after each round, so the next one
    // starts from nothing.
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        StoppedWriter writer(request, {.op = platform::FileOp::Rename});
        ASSERT_TRUE(writer.stopped());
        // The flag carries the word varo and the writer's pid, and it is this pid that later tells
        // a stale flag from a live one.
        EXPECT_EQ(readAll(file("00f00011.bsy")), "varo " + std::to_string(writer.pid()) + "\n");
        EXPECT_EQ(names(outbound).size(), 3u) << "the flag, the poll and the temporary file";
        const int status = writer.finish(sig);
        // The child must have exited by itself. Had the signal killed it, the cleanup would not
        // have run and the three files would remain.
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_TRUE(names(outbound).empty());
    }
}

// A busy flag that a killed writer of ours left is taken away; any other
// one is waited for and left alone.
TEST_F(OutboundWriterTest, AStaleBusyFlagOfOursIsRemovedOnlyThat) {
    // A process id no process has (above the kernel's highest), and a running one.
    const std::string running = "varo " + std::to_string(getppid()) + "\n";
    // A flag is judged stale by two things together: the full form "varo <number>", with or
    // without the line end, and a number no running process has. The parent's pid stands for a
    // live writer. Text of another form, even an empty flag, counts as someone else's.
    const std::pair<std::string, netmail::OutboundResult> cases[] = {
        {"varo 99999999\n", netmail::OutboundResult::Written},
        {"varo 99999999", netmail::OutboundResult::Written},
        {running, netmail::OutboundResult::Busy},
        {"99999999\n", netmail::OutboundResult::Busy},  // binkd's, or anyone's
        {"varo 9999x\n", netmail::OutboundResult::Busy},
        {"", netmail::OutboundResult::Busy},
    };
    for (const auto& [flag, expected] : cases) {
        SCOPED_TRACE(flag);
        dir.write("outb/00f00011.bsy", flag);
        EXPECT_EQ(write(), expected);
        if (expected == netmail::OutboundResult::Written) {
            EXPECT_EQ(names(outbound), (std::vector<std::string>{"00f00011.clo", "00f00011.req"}));
        } else {
            // Compared byte for byte, since a flag that is not ours must not even be rewritten.
            EXPECT_EQ(readAll(file("00f00011.bsy")), flag);
        }
        // Clears whatever the case left, so that an appended request or an old flag does not reach
        // the next one.
        fs::remove_all(outbound);
        fs::create_directory(outbound);
    }
}

// What killed writers of ours left in the outbound goes; names of others stay.
TEST_F(OutboundWriterTest, TemporaryFilesOfGoneWritersAreRemoved) {
    // The name holds the pid of the writer that made it, so a file of a process that is gone can
    // be told apart. The second file below has no such part and must stay.
    dir.write("outb/00f00011.req.varo-99999999-3.tmp", "NODELIST\r\n");
    dir.write("outb/00f00011.req.a1b2c3", "someone else's");
    ASSERT_EQ(write(), netmail::OutboundResult::Written);
    EXPECT_EQ(names(outbound), (std::vector<std::string>{"00f00011.clo", "00f00011.req",
                                                         "00f00011.req.a1b2c3"}));
}

// A write that fails at any step leaves the outbound exactly as it was: no
// poll, no directory, no flag made for the request stays.
TEST_F(OutboundWriterTest, AFailedWriteLeavesTheOutboundAsItWas) {
    // A point in another zone needs two new directories besides the files, so the clean-up has the
    // longest way back.
    request.target = {1, 240, 17, 5};
    platform::resetFaults();
    ASSERT_EQ(write(), netmail::OutboundResult::Written);
    // This first run succeeds and only counts the file calls; the loop then lets each of them fail
    // in turn, first to last.
    const int calls = platform::faultCallCount();
    for (int nth = 1; nth <= calls; ++nth) {
        // Each failure is tried twice: with nothing there, where new directories must go again,
        // and with an older request waiting, where the directories and that request must stay.
        for (const bool waiting : {false, true}) {
            SCOPED_TRACE(std::to_string(nth) + (waiting ? " waiting" : ""));
            // Takes away what the round before, or the counting run, left behind.
            fs::remove_all(dir.file("outb.001"));
            if (waiting) {
                fs::create_directories(dir.file("outb.001/00f00011.pnt"));
                dir.write("outb.001/00f00011.pnt/00000005.req", "OLD\r\n");
            }
            platform::resetFaults();
            // No operation is named, so the nth call fails whatever its kind, with the error of a
            // full disk.
            platform::planFault({.nth = nth, .error = ENOSPC});
            const netmail::OutboundResult result = write();
            // Called before the checks, so that the planned fault cannot strike while they read
            // the outbound.
            platform::resetFaults();
            if (result == netmail::OutboundResult::Written) continue;  // only the flag's removal failed
            EXPECT_EQ(result, netmail::OutboundResult::Failed);
            if (waiting) {
                EXPECT_EQ(names(dir.file("outb.001/00f00011.pnt")),
                          std::vector<std::string>{"00000005.req"});
                EXPECT_EQ(readAll(dir.file("outb.001/00f00011.pnt/00000005.req")), "OLD\r\n");
            } else {
                // Looking for the zone directory is enough, since the .pnt directory and the files
                // would lie inside it.
                EXPECT_FALSE(fs::exists(dir.file("outb.001")));
            }
        }
    }
    // The temporary files of the failed writes must also be off the program's own list, which the
    // exit cleanup works from.
    EXPECT_EQ(platform::tempFilesInProgress(), 0);
}

}  // namespace

namespace {

using varo_test::RequestTest;

// The generate-request dialog with mailer type binkd, on the headless screen.
class OutboundDialogTest : public RequestTest {
protected:
    // Sets up an outbound beside the fixture's netmail directory, so a test can tell which of the
    // two a request went to.
    void SetUp() override {
        RequestTest::SetUp();
        outbound = dir.file("outb");
        fs::create_directory(outbound);
        settings::Config& c = config();
        // Written in mixed case on purpose: the tests below must reach the outbound with this
        // spelling too.
        c.mailerType = "BinkD";
        c.outboundPath = outbound;
        c.ownAddress = "2:240/5";
        c.sysopName = "Point Operator";
        b.entries = {{"NODELIST.ZIP", "SECRET"}, {"FILES", ""}};
        b.totalBytes = 1000;
        b.targetAddress = "2:240/17";
        b.targetSysop = "Ann Sample";
    }
    request::DialogOutcome dialog() {
        request::RequestRoad r = road();
        return request::generateRequestDialog(r, request::DialogEntry::Other);
    }
    // Answers the review and the closing question; stops at the next box.
    void runUntilTheBox() {
        keys.type("NY");
        // No key is left for the next box, so the dialog is cut off there and its last screen
        // stays in place for onScreen().
        EXPECT_TRUE(runsOutOfKeys([this] { dialog(); }));
    }
    // After a failed write the user must be able to try again, so names, passwords and target all
    // have to be as they were.
    void expectBufferKept() const {
        EXPECT_EQ(b.entries, (std::vector<fido::RequestedName>{{"NODELIST.ZIP", "SECRET"},
                                                               {"FILES", ""}}));
        EXPECT_EQ(b.targetAddress, "2:240/17");
        EXPECT_EQ(b.targetSysop, "Ann Sample");
    }
    static bool onScreen(const std::string& text) {
        return screenText().find(text) != std::string::npos;
    }

    // A reference to the buffer the dialog works on, so changes made by the dialog are seen here
    // directly.
    request::RequestBuffer& b = run.buffer;
    std::string outbound;
};

TEST_F(OutboundDialogTest, AsksAndReportsWhereTheRequestWent) {
    // Only the review is answered, so the run ends at the next question, whose wording is then
    // read from the screen.
    keys.type("N");
    EXPECT_TRUE(runsOutOfKeys([this] { dialog(); }));
    EXPECT_TRUE(onScreen("Put request into outbound - [Y,n] "));
}

TEST_F(OutboundDialogTest, RequestGoesIntoTheOutboundInsteadOfMessages) {
    runUntilTheBox();  // "Requestbuffer cleared!", over the dialog's report
    EXPECT_TRUE(onScreen(" Request for 2:240/17 put into the outbound"));
    EXPECT_EQ(readAll(outbound + "/00f00011.req"), "NODELIST.ZIP !SECRET\r\nFILES\r\n");
    // An empty text here means that the poll exists; a missing file would read as "<missing>".
    EXPECT_EQ(readAll(outbound + "/00f00011.clo"), "");
    // With binkd as the mailer no request message may be written as well, or the node would be
    // asked twice.
    EXPECT_TRUE(fs::is_empty(netmail));
    // The buffer is emptied only on success; the tests for a busy or missing outbound check the
    // opposite.
    EXPECT_TRUE(b.entries.empty());
}

// The writer's own result: the files it made and the rescan that is due.
TEST_F(OutboundDialogTest, TheStoreListsTheRequestAndItsPoll) {
    // Calls the store without the dialog. The request comes first in the list of files and its
    // poll second.
    const netmail::WriteResult result =
        netmail::storeRequestInOutbound(sender(), {{{2, 240, 17, 0}, "Ann Sample"}, b.entries});
    ASSERT_TRUE(result.written()) << result.failure;
    EXPECT_TRUE(result.rescanDue);
    EXPECT_EQ(result.files,
              (std::vector<std::string>{outbound + "/00f00011.req", outbound + "/00f00011.clo"}));

    // With rescan off there is no poll to list.
    config().rescanEnabled = 0;
    // Node 18 is used because node 17 already has a poll, which would hide a wrongly made one.
    const netmail::WriteResult quiet =
        netmail::storeRequestInOutbound(sender(), {{{2, 240, 18, 0}, "Ann Sample"}, b.entries});
    EXPECT_EQ(quiet.files, std::vector<std::string>{outbound + "/00f00012.req"});
    EXPECT_FALSE(fs::exists(outbound + "/00f00012.clo"));
}

TEST_F(OutboundDialogTest, APickedNameWithANulByteReachesTheFileWithoutIt) {
    b.entries.clear();
    // The name is cut at the NUL when it enters the buffer, so the file gets "FILES !PW".
    // requestLine alone would only drop the NUL and give "FILES.EXE !PW".
    request::appendRequestEntry(b, {std::string("FILES\0.EXE", 10), "PW"}, 0);
    runUntilTheBox();
    EXPECT_EQ(readAll(outbound + "/00f00011.req"), "FILES !PW\r\n");
}

TEST_F(OutboundDialogTest, TheThanksGoAsAnOrdinaryNetmailBesideTheRequest) {
    dir.write("VARO.MSG", "Thanks, %TOfirstNAME%!\n");
    runUntilTheBox();
    EXPECT_TRUE(fs::exists(outbound + "/00f00011.req"));
    const std::string message = dir.read("netmail/2.msg");
    // 190 bytes is the fixed header of a stored message, with the subject at 72 and the attributes
    // at 186. The attribute word is stored low byte first, so 0x0983 without 0x0800 is 0x0183 and
    // appears as 83 01.
    ASSERT_GE(message.size(), 190u);
    EXPECT_EQ(message.substr(72, 21), std::string("Thanks for the files\0", 21));
    // The default word without its file-request bit 0x0800.
    EXPECT_EQ(message.substr(186, 2), "\x83\x01");
    // The placeholder becomes the first word of the target sysop "Ann Sample", and the template's
    // bare LF is written as CR LF.
    EXPECT_NE(message.find("Thanks, Ann!\r\n"), std::string::npos);
}

// Without a netmail directory there is nothing to write, and no failure.
TEST_F(OutboundDialogTest, WithoutANetmailDirectoryThereAreNoThanks) {
    // Only the setting is cleared; the directory still exists, so the last check can show that
    // nothing was put there.
    config().netmailPath.clear();
    dir.write("VARO.MSG", "Thanks!\n");
    runUntilTheBox();
    EXPECT_TRUE(onScreen(" Request for 2:240/17 put into the outbound"));
    EXPECT_FALSE(onScreen("[ ERROR ]"));
    EXPECT_TRUE(fs::is_empty(netmail));
}

TEST_F(OutboundDialogTest, ASubjectTypedByHandBecomesOneLinePerName) {
    b.entries.clear();
    // A typed subject is kept apart from picked entries. Its words are split so that the password
    // stays with NODELIST and FILES goes without one.
    b.typed = fido::splitRequestWords("FILES NODELIST !PW");
    runUntilTheBox();
    EXPECT_EQ(readAll(outbound + "/00f00011.req"), "FILES\r\nNODELIST !PW\r\n");
}

TEST_F(OutboundDialogTest, BusyNodeShowsTheBoxAndKeepsTheBuffer) {
    // Short enough to keep the test quick, yet long enough for the writer to pass through its wait
    // before it gives up.
    run.busyWait = 200ms;
    dir.write("outb/00f00011.bsy", "");
    runUntilTheBox();
    EXPECT_TRUE(onScreen("The outbound of 2:240/17 is in use!"));
    EXPECT_TRUE(onScreen("Nothing written - try again later."));
    EXPECT_EQ(fs::directory_iterator(outbound)->path().filename(), "00f00011.bsy");
    expectBufferKept();
}

// While the dialog waits for a busy node, its progress row says so; the
// row is still there under the box that ends the wait.
TEST_F(OutboundDialogTest, TheWaitForABusyNodeIsShown) {
    run.busyWait = 200ms;
    dir.write("outb/00f00011.bsy", "");
    runUntilTheBox();
    EXPECT_TRUE(onScreen("The outbound of 2:240/17 is in use!"));
    // Row 8 of the dialog's inside (rows 7 to 15, from column 15).
    const std::string waiting = " 2:240/17 is in use - waiting...";
    EXPECT_EQ(textAt(15, 16, static_cast<int>(waiting.size())), waiting);
}

TEST_F(OutboundDialogTest, MissingOutboundShowsTheBoxAndKeepsTheBuffer) {
    config().outboundPath = dir.file("gone");
    keys.type("NY");
    // Closing the error box lets the dialog return, so its outcome can be checked as well as the
    // screen.
    keys.pushKey(ui::key::kEnter);  // the error box
    EXPECT_EQ(dialog(), request::DialogOutcome::Neither);
    expectBufferKept();
    // The second run works only because the first one kept the buffer. It stops at the box, so the
    // message can be read from the screen.
    runUntilTheBox();
    EXPECT_TRUE(onScreen("Outbound not found!"));
    EXPECT_FALSE(fs::exists(dir.file("gone")));
    EXPECT_TRUE(fs::is_empty(netmail));
}

TEST_F(OutboundDialogTest, UnsetOutboundShowsTheBoxAndKeepsTheBuffer) {
    // Blanks alone count as no setting at all, which gets a message of its own, apart from an
    // outbound that is set but missing.
    config().outboundPath = "  ";
    runUntilTheBox();
    EXPECT_TRUE(onScreen("No outbound defined"));
    expectBufferKept();
    EXPECT_TRUE(fs::is_empty(outbound));
    EXPECT_TRUE(fs::is_empty(netmail));
}

// The setup editor offers binkd as the mailer and then asks for its outbound.
void chooseBinkdAndTypeItsOutbound(ui::HeadlessBackend& keys, settings::Config& config) {
    namespace key = ui::key;
    // Both values are fixed first: the keys below are the same on each run, and an empty outbound
    // makes the typed text the whole value.
    config.mailerType = "Frontdoor";
    config.outboundPath.clear();
    for (ui::Key k : {key::kEnter, key::kDown, key::kDown, key::kEnter}) keys.pushKey(k);
    // The blank at the end is deliberate; the stored path must come out without it, and with its
    // capital letter kept.
    keys.type("/srv/Ftn/outb ");
}

TEST_F(OutboundDialogTest, SetupShowsTheOutboundInTheMailersWindow) {
    chooseBinkdAndTypeItsOutbound(keys, config());
    // The keys end right after the path is typed, so the editor is cut off with the mailer's
    // window still open on the screen.
    EXPECT_TRUE(runsOutOfKeys([this] { setup::runSetupEditor(run.settings, run.users, run.log); }));
    EXPECT_TRUE(onScreen(" Outbound: /srv/Ftn/outb "));
    EXPECT_TRUE(onScreen("[ binkd ]"));
}

TEST_F(OutboundDialogTest, SetupKeepsBinkdAndItsOutbound) {
    chooseBinkdAndTypeItsOutbound(keys, config());
    // The outbound, then the rescan command binkd may use for its poll.
    for (ui::Key k : {ui::key::kEnter, ui::key::kEnter, ui::key::kEsc}) keys.pushKey(k);
    keys.type("N");  // not saved: the values stay for this run
    // This time the keys lead all the way out, so the editor returns by itself and its values can
    // be read from the configuration.
    setup::runSetupEditor(run.settings, run.users, run.log);
    EXPECT_EQ(config().mailerType, "binkd");
    EXPECT_EQ(config().outboundPath, "/srv/Ftn/outb");
    EXPECT_TRUE(settings::usesOutbound(config()));
}

// The fixture's mailer is binkd, for which the rescan setting decides whether a poll is made, so
// the help text has to say that.
TEST_F(OutboundDialogTest, RescanHelpSpeaksOfThePoll) {
    EXPECT_EQ(app::helpText(app::MenuTag::Rescan, config()),
              "Enable/disable poll after creating the request");
}

}  // namespace
