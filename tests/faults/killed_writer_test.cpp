// A writer killed with SIGKILL at any moment of a long run of message writes
// leaves only whole messages: each one on disk decodes with every header
// field right, no number is used twice, and at most the one temporary file
// being written is left. A writer into binkd's outbound killed or ended by a
// signal at any step leaves, once one more request is written, no busy flag
// and no temporary file, and every ".req" holds whole requests only.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core_request_fixture.h"
#include "headless_fixture.h"
#include "fido/stored_message.h"
#include "netmail/outbound.h"
#include "netmail/request_writer.h"
#include "platform/faults.h"
#include "platform/files.h"
#include "platform/rundir.h"
#include "request/generate_dialog.h"
#include "request/request_buffer.h"
#include "settings/config.h"
#include "ui/keys.h"

namespace {

namespace fs = std::filesystem;

class KilledWriterTest : public varo_test::RequestTest {
protected:
    void SetUp() override {
        RequestTest::SetUp();
        settings::Config& c = config();
        c.sysopName = "Point Operator";
        c.ownAddress = "2:240/5";
        c.thanksEnabled = 0;
    }

    // Generates batches of ten messages until it is killed.
    [[noreturn]] void writeForever() {
        for (;;) {
            for (int i = 0; i < 40; ++i) {
                request::appendRequestEntry(run.buffer,
                                            {"FILE" + std::to_string(i) + "XXXXX.ZIP", ""}, 0);
            }
            run.buffer.targetAddress = "2:240/17";
            run.buffer.targetSysop = "Ann Sample";
            keys.type("ny");
            try {
                request::RequestRoad along = road();
                request::generateRequestDialog(along, request::DialogEntry::Other);
            } catch (const ui::KeysExhausted&) {
                // The "Requestbuffer cleared!" box: the batch is done.
            }
            ui::resetKeys();
        }
    }

    void expectWholeMessages(const std::string& when) {
        std::set<long> numbers;
        int temporaries = 0;
        for (const auto& entry : fs::directory_iterator(netmail)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(".varo-", 0) == 0) {
                ++temporaries;
                continue;
            }
            ASSERT_EQ(entry.path().extension(), ".msg") << when << " " << name;
            EXPECT_TRUE(numbers.insert(std::stol(name)).second) << when << " " << name;
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(platform::readFile(entry.path().string(), bytes));
            const auto message = fido::decodeStoredMessage(bytes);
            ASSERT_TRUE(message.has_value()) << when << " " << name;
            EXPECT_EQ(message->fromName, "Point Operator") << when << " " << name;
            EXPECT_EQ(message->toName, "Ann Sample") << when << " " << name;
            EXPECT_EQ(message->subject.rfind("FILE", 0), 0u) << when << " " << name;
            EXPECT_EQ(message->destNet, 240);
            EXPECT_EQ(message->destNode, 17);
            EXPECT_EQ(message->origNode, 5);
            EXPECT_EQ(message->attributes, fido::kDefaultStatusFlags);
            const std::string text(bytes.begin() + 190, bytes.end());
            EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n")
                << when << " " << name << ": cut short";
        }
        EXPECT_LE(temporaries, 1) << when;
    }
};

TEST_F(KilledWriterTest, LeavesOnlyWholeMessages) {
    std::mt19937 random(20261221);
    for (int round = 0; round < 20; ++round) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) writeForever();
        usleep(std::uniform_int_distribution<int>(500, 30'000)(random));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself";
        expectWholeMessages("round " + std::to_string(round));
        if (HasFailure()) return;
    }
    EXPECT_GT(std::distance(fs::directory_iterator(netmail), fs::directory_iterator()), 20)
        << "the kills came after some messages";
}

// The outbound: a request of three lines, written again and again.
class KilledOutboundWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        outbound = dir.file("outb");
        fs::create_directory(outbound);
        request.outbound = outbound;
        request.ownZone = 2;
        request.target = {2, 240, 17, 3};
        request.flags = fido::kDefaultStatusFlags;
        request.lines = {"NODELIST", "FILES !SECRET", "VARO.ZIP"};
    }
    netmail::OutboundResult write() const {
        return netmail::writeOutboundRequest(request, std::chrono::milliseconds(0));
    }
    std::string pointDirectory() const { return outbound + "/00f00011.pnt"; }

    // A writer stopped by the fault seam at call `nth` of any kind; -1 when
    // the request was done before it.
    pid_t stoppedWriter(int nth) const {
        const pid_t pid = fork();
        if (pid == 0) {
            platform::installExitHandlers({}, 1);
            platform::resetFaults();
            platform::planFault({.nth = nth, .stop = true});
            _exit(write() == netmail::OutboundResult::Written ? 0 : 2);
        }
        int status = 0;
        if (waitpid(pid, &status, WUNTRACED) == pid && WIFSTOPPED(status)) return pid;
        return -1;
    }

    // What is left: no flag, no temporary file of ours; the request whole.
    void expectOnlyWholeRequests(const std::string& when, bool afterARun) {
        if (!fs::exists(pointDirectory())) {
            EXPECT_FALSE(afterARun) << when;
            return;
        }
        for (const auto& entry : fs::directory_iterator(pointDirectory())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "00000003.req" || name == "00000003.clo") << when << " " << name;
        }
        std::vector<uint8_t> bytes;
        if (!platform::readFile(pointDirectory() + "/00000003.req", bytes)) {
            EXPECT_FALSE(afterARun) << when;
            return;
        }
        const std::string text(bytes.begin(), bytes.end());
        const std::string one = "NODELIST\r\nFILES !SECRET\r\nVARO.ZIP\r\n";
        EXPECT_FALSE(text.empty()) << when;
        EXPECT_EQ(text.size() % one.size(), 0u) << when << ": " << text;
        for (std::size_t at = 0; at + one.size() <= text.size(); at += one.size()) {
            EXPECT_EQ(text.substr(at, one.size()), one) << when;
        }
    }

    varo_test::TempDir dir;
    std::string outbound;
    netmail::OutboundRequest request;
};

TEST_F(KilledOutboundWriterTest, EverySignalAtEveryStepLeavesNothingOfOurs) {
    for (const int sig : {SIGKILL, SIGTERM}) {
        for (int nth = 1;; ++nth) {
            const std::string when = std::string(strsignal(sig)) + " at step " + std::to_string(nth);
            const pid_t pid = stoppedWriter(nth);
            if (pid < 0) {
                EXPECT_GT(nth, 6) << "a flag, a poll, a temporary file, written and renamed";
                break;
            }
            kill(pid, sig);
            kill(pid, SIGCONT);
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            if (sig == SIGTERM) {
                // The program's own exit path took everything of ours away.
                EXPECT_TRUE(WIFEXITED(status)) << when;
                expectOnlyWholeRequests(when, false);
            }
            ASSERT_EQ(write(), netmail::OutboundResult::Written) << when;
            expectOnlyWholeRequests(when + ", then a run", true);
            if (HasFailure()) return;
        }
    }
}

}  // namespace
