// A comparison killed or ended by a signal at any step leaves no cut report
// that looks finished: the old report stays as it was until the new one is
// whole. Once one more comparison has run, no temporary file and no run
// directory of ours is left, and the report is whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/command_backend.h"
#include "app/command_line.h"
#include "headless_fixture.h"
#include "platform/faults.h"
#include "platform/rundir.h"
#include "ui/screen.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kOldReport = "LAST.ZIP     10  last week's report\r\n";

class KilledComparisonTest : public ::testing::Test {
protected:
    void SetUp() override {
        tmp = dir.file("tmp");
        fs::create_directory(tmp);
        std::string newList;
        std::string oldList;
        for (int i = 0; i < 300; ++i) {
            const std::string entry = "FILE" + std::to_string(1000 + i) + ".ZIP  1000  a file\r\n";
            newList += entry;
            if (i % 2 == 0) oldList += entry;
            if (i % 2 == 1) expected += entry;
        }
        dir.write("NEW.TXT", newList);
        dir.write("OLD.TXT", oldList);
        dir.write("differ.txt", kOldReport);
    }

    // The command line's comparison in a child of its own, stopped by the
    // fault seam before call `nth`; -1 when it was done before.
    pid_t stoppedComparison(int nth) const {
        const pid_t pid = fork();
        if (pid == 0) {
            compareNow(nth);
        }
        int status = 0;
        if (waitpid(pid, &status, WUNTRACED) == pid && WIFSTOPPED(status)) return pid;
        return -1;
    }

    [[noreturn]] void compareNow(int stopAt) const {
        setenv("TMPDIR", tmp.c_str(), 1);
        unsetenv("TEMP");
        unsetenv("TMP");
        setenv("VARO_SYS", dir.file("none.SYS").c_str(), 1);
        std::ostringstream out;
        std::ostringstream err;
        app::CommandLineBackend backend(err);
        ui::initScreen(backend);
        platform::installExitHandlers({}, 1);
        platform::resetFaults();
        if (stopAt > 0) platform::planFault({.nth = stopAt, .stop = true});
        const int code = app::runCommandLine({"compare", dir.file("NEW.TXT"), dir.file("OLD.TXT"),
                                              "--output", dir.file("differ.txt")},
                                             out, err);
        platform::cleanUpBeforeExit();
        _exit(code);
    }

    void runToTheEnd() const {
        const pid_t pid = fork();
        if (pid == 0) compareNow(0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
    }

    // The report is the old one or the whole new one, and nothing else of
    // ours lies beside it.
    void expectNoHalfReport(const std::string& when, bool afterARun) const {
        const std::string report = dir.read("differ.txt");
        if (afterARun) {
            EXPECT_EQ(report, expected) << when;
        } else {
            EXPECT_TRUE(report == kOldReport || report == expected) << when << ": " << report;
        }
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            const bool ours = name == "NEW.TXT" || name == "OLD.TXT" || name == "differ.txt" ||
                              name == "tmp" || name == "none.LOG";
            EXPECT_TRUE(ours || !afterARun) << when << " " << name;
        }
        if (afterARun) {
            EXPECT_TRUE(fs::is_empty(tmp)) << when << ": a run directory is left";
        }
    }

    varo_test::TempDir dir;
    std::string tmp;
    std::string expected;
};

TEST_F(KilledComparisonTest, EverySignalAtEveryStepLeavesNoHalfReport) {
    for (const int sig : {SIGKILL, SIGTERM, SIGHUP}) {
        for (int nth = 1;; ++nth) {
            const std::string when = std::string(strsignal(sig)) + " at step " + std::to_string(nth);
            dir.write("differ.txt", kOldReport);
            const pid_t pid = stoppedComparison(nth);
            if (pid < 0) {
                EXPECT_GT(nth, 3) << "work files, the report, its rename";
                break;
            }
            kill(pid, sig);
            kill(pid, SIGCONT);
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            if (sig != SIGKILL) {
                // The program's own exit path took its files away.
                EXPECT_TRUE(WIFEXITED(status)) << when;
                expectNoHalfReport(when, false);
                for (const auto& entry : fs::directory_iterator(dir.path())) {
                    EXPECT_EQ(entry.path().filename().string().find(".varo-"), std::string::npos)
                        << when;
                }
                EXPECT_TRUE(fs::is_empty(tmp)) << when;
            } else {
                expectNoHalfReport(when, false);
            }
            runToTheEnd();
            expectNoHalfReport(when + ", then a run", true);
            if (HasFailure()) return;
        }
    }
}

}  // namespace
