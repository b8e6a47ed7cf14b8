/*
 * Runs ui::runChild on the headless backend, with a callback standing where a real program would
 * be started. The callback notes whether the screen was suspended and what the plain terminal held
 * at that moment, then hands back a prepared RunResult. Each test compares that result with what
 * runChild leaves behind: plain output, beeps, unread keys and the restored screen.
 */
#include "ui/child_run.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "headless_fixture.h"
#include "platform/speaker.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

using platform::RunResult;
using platform::RunStatus;

class ChildRunTest : public varo_test::HeadlessTest {
protected:
    // A start that sees the screen suspended and gives `result`.
    std::function<RunResult()> startGiving(RunResult result) {
        // The callback writes into the fixture through `this`, so it must run while the test
        // object lives. `result` is captured by value, so the caller's object may be gone by then.
        return [this, result] {
            suspendedWhileRunning = keys.suspended();
            plainWhenStarted = keys.plainOutput();
            return result;
        };
    }

    bool suspendedWhileRunning = false;
    // Kept apart from the final output: where both are equal, runChild wrote nothing after the
    // child ended.
    std::string plainWhenStarted;
};

RunResult failed(RunStatus status, int error, std::string program) {
    RunResult result;
    result.status = status;
    result.error = error;
    result.program = std::move(program);
    return result;
}

TEST_F(ChildRunTest, ChildRunsOnTheClearedPlainTerminalBelowItsBanner) {
    ui::putText(3, 4, "menu", 0x1E);
    ui::suspendScreen();
    // Old terminal text and a visible cursor are set up first. Without them the exact match on the
    // banner and the cursor check would pass even if runChild neither cleared nor hid anything.
    ui::writePlain("what the terminal showed before");
    ui::resumeScreen();
    ui::showCursor(true);
    const RunResult result =
        ui::runChild({.start = startGiving(RunResult{}),
                      .banner = {{.text = "\nEnter EXIT to return to VARO 1.40", .attr = 0x0C},
                                 {.text = "\n"}}});
    EXPECT_EQ(result.status, RunStatus::Ok);
    EXPECT_TRUE(suspendedWhileRunning);
    EXPECT_EQ(plainWhenStarted, "\nEnter EXIT to return to VARO 1.40\n");
    EXPECT_EQ(keys.plainOutput(), plainWhenStarted) << "nothing more after a good run";
    EXPECT_EQ(platform::beepCount(), 0);
    EXPECT_FALSE(keys.suspended());
    EXPECT_FALSE(ui::cursorVisible());
    EXPECT_EQ(textAt(3, 4, 4), "menu");
}

TEST_F(ChildRunTest, FailedStartIsReportedAndWaitsForOneRealKey) {
    const struct {
        RunResult result;
        const char* text;
    } cases[] = {
        {failed(RunStatus::NotFound, ENOENT, "/usr/bin/nosh"), "can't find /usr/bin/nosh\n"},
        {failed(RunStatus::NoMemory, ENOMEM, "sh"), "\n\n\tNot enough memory for dos-shell\n"},
        {failed(RunStatus::OtherError, ENOEXEC, "sh"), "error #8 executing system command\n"},
    };
    // The beep count is not reset between cases, so the expected total climbs 1, 2, 3.
    int beeps = 0;
    for (const auto& c : cases) {
        keys.pushKeys({ui::key::kResize, 'x'});  // a resize is no key
        ui::runChild({.start = startGiving(c.result)});
        // An exact match, so the text of the case before must be gone as well. The 8 in the last
        // text is the value of ENOEXEC on Linux.
        EXPECT_EQ(keys.plainOutput(), c.text);
        EXPECT_EQ(keys.pendingKeys(), 0u) << c.text;
        EXPECT_EQ(platform::beepCount(), ++beeps);
        EXPECT_FALSE(keys.suspended());
    }
}

TEST_F(ChildRunTest, CallerMayGiveItsOwnFailureText) {
    keys.pushKey(ui::key::kEsc);
    const RunResult result = ui::runChild(
        {.start = startGiving(failed(RunStatus::NotFound, ENOENT, "unzip")),
         .banner = {{.text = "banner\n\n"}},
         .failureText = [](const RunResult& r) { return "ERROR: " + r.program + "\n"; }});
    EXPECT_EQ(result.status, RunStatus::NotFound);
    EXPECT_EQ(keys.plainOutput(), "banner\n\nERROR: unzip\n");
    EXPECT_EQ(keys.pendingKeys(), 0u);
}

}  // namespace
