// The proof with the real mailer: two binkd daemons on loopback. The
// generate-request dialog, on the headless screen, puts a password request
// for node B into node A's outbound; A calls B; B answers the request from a
// public directory through a small responder script; the files arrive in A's
// inbound and the request is gone from A's outbound. Skipped where binkd is
// not installed.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core_request_fixture.h"
#include "netmail/outbound.h"
#include "request/generate_dialog.h"
#include "request/request_buffer.h"
#include "settings/config.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawnp so that binkd
// inherits the environment of the test.
extern char** environ;

namespace {

using varo_test::RequestTest;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// One budget for both waits. The deadline is taken once at the start of the test, so waiting for B
// to listen and then for A to finish share these 60 seconds.
constexpr auto kWholeRun = 60s;

// The shell's own lookup decides: exit code 0 means the name was found along PATH, the same search
// that posix_spawnp makes later.
bool binkdInstalled() { return std::system("command -v binkd >/dev/null 2>&1") == 0; }

// A port nobody listens on just now, from the kernel.
int freePort() {
    // The address below keeps port 0 from its initialiser, which asks bind for a free port of the
    // kernel's choosing; getsockname then reads back the number. If either call fails the result
    // stays 0, which the test rejects with ASSERT_GT.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    // The number is given back before it is used, because binkd has to bind it itself.
    close(s);
    return port;
}

// Tries a plain TCP connection and drops it at once. A success shows that the daemon has bound its
// port and takes calls, which a started process alone does not show.
bool listening(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(s);
    return ok;
}

// One binkd process, ended by its pid whatever the test's outcome.
class Daemon {
public:
    // Spawns the command with its output sent to a file. The argv pointers refer into `words`, so
    // they hold for the length of this constructor, which is long enough because the spawn happens
    // here.
    Daemon(const std::vector<std::string>& words, const std::string& output) {
        std::vector<char*> argv;
        for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
        // The argument array must end with a null pointer; argv.data() carries no length.
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // Appending keeps both streams in the order they were written. The duplication to
        // descriptor 2 comes after this open, since it copies whatever descriptor 1 is by then.
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // posix_spawnp returns an error number instead of setting errno. After a failure the pid
        // is not to be relied on, so it goes back to -1 and started() says no.
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    // A copy would hold the same pid, and two destructors would signal and reap one process.
    Daemon(const Daemon&) = delete;
    Daemon& operator=(const Daemon&) = delete;
    ~Daemon() { stop(); }

    bool started() const { return pid_ > 0; }
    // True when it ended by itself before the deadline, with exit code 0.
    bool exitsBy(Clock::time_point deadline) {
        // Polls without blocking, so that the deadline is kept. At the deadline the process is
        // left running and pid_ stays set, which leaves the ending to stop().
        while (Clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                // Once reaped, the number may be given to another process; forgetting it keeps
                // stop() from signalling that one.
                pid_ = -1;
                return WIFEXITED(status) && WEXITSTATUS(status) == 0;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    void stop() {
        // This check matters beyond saving work: kill with pid -1 would signal every process the
        // user may signal.
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        const auto deadline = Clock::now() + 3s;
        int status = 0;
        // waitpid gives 0 while the child still runs. SIGTERM has 3 seconds to work; after that
        // SIGKILL ends the child, and a blocking wait reaps it so that no zombie stays.
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() >= deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(20ms);
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

// A file that is missing reads as an empty string, so a comparison with expected text fails
// without a separate check.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The answering side's request processor: reads the request list of the
// SRIF that binkd hands it, serves a public file by its plain name, the
// protected one only with its password, and lists copies for sending (binkd
// removes what it sent).
constexpr const char* kResponder = R"sh(#!/bin/sh
srif="$1"; here="$(dirname "$0")"
requests=$(sed -n 's/^RequestList //p' "$srif")
responses=$(sed -n 's/^ResponseList //p' "$srif")
tr -d '\r' < "$requests" | while read -r name password rest; do
  case "$name" in *[!A-Za-z0-9._-]*|'') continue ;; esac
  [ -f "$here/pub/$name" ] || continue
  if [ "$name" = SECRET.TXT ] && [ "$password" != '!GEHEIM' ]; then continue; fi
  cp "$here/pub/$name" "$here/spool/$name" && echo "+$here/spool/$name" >> "$responses"
done
cat "$requests" >> "$here/requests.seen"
)sh";

// Makes one node's configuration under its own home directory. The 2 after the outbound path is
// the zone that needs no suffix, so mail for 2:1/2 lies directly in outb. Both inbound settings
// name the same directory, so the test finds the files whichever of the two binkd picks.
std::string nodeConfig(const std::string& home, const std::string& own, int port,
                       const std::string& peer, int peerPort, bool answersRequests) {
    std::string text = "domain fidonet " + home + "/outb 2\n" + "address " + own +
                       "@fidonet\n"
                       "sysname \"Loopback\"\nsysop \"Test\"\nlocation \"Here\"\n"
                       "nodeinfo 115200,TCP,BINKP\n"
                       "iport " +
                       std::to_string(port) + "\nbindaddr 127.0.0.1\n" + "inbound " + home +
                       "/inb\ninbound-nonsecure " + home + "/inb\n" + "temp-inbound " + home +
                       "/tmp\npid-file " + home + "/binkd.pid\n" + "log " + home +
                       "/binkd.log\nloglevel 4\nconlog 0\ntry 1\n" + "node " + peer +
                       "@fidonet 127.0.0.1:" + std::to_string(peerPort) + " -\n";
    // For the answering side, binkd runs the script for a received .req and puts the SRIF's path
    // in place of *S, which the script reads as $1. Calling it through /bin/sh means the written
    // file needs no execute permission.
    if (answersRequests) text += "exec \"/bin/sh " + home + "/responder.sh *S\" *.req\n";
    return text;
}

class BinkdLoopbackTest : public RequestTest {
protected:
    // GTEST_SKIP returns from here, so without binkd neither the base fixture nor the trees are
    // set up.
    void SetUp() override {
        if (!binkdInstalled()) GTEST_SKIP() << "binkd is not installed";
        RequestTest::SetUp();
        for (const char* node : {"a", "b"}) {
            for (const char* sub : {"outb", "inb", "tmp", "pub", "spool"}) {
                fs::create_directories(dir.file(node) + "/" + sub);
            }
        }
    }
    // Joins binkd's own log with its captured output, so a daemon that gave up before opening its
    // log still explains itself in a failure message.
    std::string log(const char* node) const {
        return readText(dir.file(node) + "/binkd.log") + readText(dir.file(node) + "/output");
    }
};

TEST_F(BinkdLoopbackTest, RequestFromTheDialogIsAnsweredByTheOtherNode) {
    const auto deadline = Clock::now() + kWholeRun;
    const std::string a = dir.file("a");
    const std::string b = dir.file("b");
    // Two of the three names requested below exist on B; NOPE.TXT is left out to show that an
    // unknown name is passed over.
    writeText(b + "/pub/HELLO.TXT", "hello from node b\n");
    writeText(b + "/pub/SECRET.TXT", "for the password only\n");
    writeText(b + "/responder.sh", kResponder);
    const int portA = freePort();
    const int portB = freePort();
    ASSERT_GT(portA, 0);
    ASSERT_GT(portB, 0);
    // The first port is already free again when the second is asked for, so the kernel could hand
    // out the same number twice.
    ASSERT_NE(portA, portB);
    writeText(a + "/binkd.cfg", nodeConfig(a, "2:1/1", portA, "2:1/2", portB, false));
    writeText(b + "/binkd.cfg", nodeConfig(b, "2:1/2", portB, "2:1/1", portA, true));

    settings::Config& c = config();
    c.mailerType = "binkd";
    // Must be the directory of A's domain line, as the dialog writes there and binkd looks there.
    c.outboundPath = a + "/outb";
    c.ownAddress = "2:1/1";
    c.sysopName = "Point Operator";
    c.thanksEnabled = 0;
    request::RequestBuffer& buffer = run.buffer;
    // The public file without a password, the protected one with its own.
    buffer.entries = {{"HELLO.TXT", ""}, {"SECRET.TXT", "GEHEIM"}, {"NOPE.TXT", "GEHEIM"}};
    buffer.targetAddress = "2:1/2";
    buffer.targetSysop = "Node Bee";
    // N answers the review and Y the question about the outbound; the Enter then closes the last
    // box, so the dialog can return instead of running out of keys.
    keys.type("NY");
    keys.pushKey(ui::key::kEnter);  // "Requestbuffer cleared!"
    request::RequestRoad road = run.road();
    ASSERT_EQ(request::generateRequestDialog(road, request::DialogEntry::Other),
              request::DialogOutcome::Generated);
    // Net 1 and node 2 are written as four hex digits each, giving 00010002. The .clo beside it is
    // the poll that makes A call.
    ASSERT_TRUE(fs::exists(a + "/outb/00010002.req"));
    ASSERT_TRUE(fs::exists(a + "/outb/00010002.clo"));

    // With -s binkd only serves calls, so B waits for A. A is started further down with -p, which
    // works off the outbound and then exits; exitsBy depends on that.
    Daemon nodeB({"binkd", "-s", "-q", b + "/binkd.cfg"}, b + "/output");
    ASSERT_TRUE(nodeB.started());
    while (!listening(portB) && Clock::now() < deadline) std::this_thread::sleep_for(50ms);
    // Asked once more because the loop above also ends when the deadline passes.
    ASSERT_TRUE(listening(portB)) << log("b");
    Daemon nodeA({"binkd", "-p", "-q", a + "/binkd.cfg"}, a + "/output");
    ASSERT_TRUE(nodeA.started());
    ASSERT_TRUE(nodeA.exitsBy(deadline)) << log("a") << log("b");

    // The script appends the request list as it came, refused names included, so this shows the
    // exact bytes VARO wrote: CR LF ends, and no password on the public name.
    EXPECT_EQ(readText(b + "/requests.seen"),
              "HELLO.TXT\r\nSECRET.TXT !GEHEIM\r\nNOPE.TXT !GEHEIM\r\n");
    EXPECT_EQ(readText(a + "/inb/HELLO.TXT"), "hello from node b\n") << log("a") << log("b");
    // The script skips this file unless the password matches, so its arrival shows that the
    // password came through whole.
    EXPECT_EQ(readText(a + "/inb/SECRET.TXT"), "for the password only\n");
    EXPECT_FALSE(fs::exists(a + "/inb/NOPE.TXT"));
    // After the session the request and its poll must be gone, or A would ask again at its next
    // run.
    EXPECT_FALSE(fs::exists(a + "/outb/00010002.req"));
    EXPECT_FALSE(fs::exists(a + "/outb/00010002.clo"));
    EXPECT_FALSE(fs::exists(a + "/outb/00010002.bsy"));
}

}  // namespace
