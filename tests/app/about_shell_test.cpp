/*
 * Checks the splash, the about box and the shell escape on a backend that needs no terminal. Keys
 * are queued before the call under test, and afterwards the checks look at the keys left over, the
 * bells and the plain terminal text. The splash is closed again when its call returns, so one test
 * swaps in a backend that copies the screen at the first wait. The shell tests write small
 * programs into a temporary directory and point COMSPEC and SHELL at them.
 */
#include "app/about_shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <vector>

#include "core_fixture.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

using ui::key::kResize;

// Keeps the screen as it was when the first key was waited for, so that a
// test sees the splash while it is open.
class FirstWaitBackend : public ui::HeadlessBackend {
public:
    ui::Key readKey(int timeoutMs) override {
        // A non-empty copy marks the first wait as past, so later waits leave it alone.
        if (seen.empty()) {
            for (int row = 0; row < ui::screenRows(); ++row) {
                std::vector<ui::Cell> cells;
                for (int col = 0; col < ui::kScreenCols; ++col)
                    cells.push_back(ui::cellAt(row, col));
                seen.push_back(cells);
            }
        }
        return HeadlessBackend::readKey(timeoutMs);
    }
    // Indexed as seen[row][column]; empty until a key has been waited for.
    std::vector<std::vector<ui::Cell>> seen;
};

// Sets an environment variable for one test and puts it back.
class EnvVar {
public:
    EnvVar(const char* name, const std::string& value) : name_(name) {
        // Copied into a string before setenv, which may invalidate the pointer getenv returned.
        if (const char* old = std::getenv(name)) saved_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~EnvVar() {
        // A variable that was unset is removed again, not left behind as an empty one.
        if (saved_) {
            setenv(name_, saved_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass literals.
    const char* name_;
    std::optional<std::string> saved_;
};

class AboutShellTest : public varo_test::CoreTest {
protected:
    void writeProgram(const std::string& name, const std::string& text) {
        dir.write(name, text);
        // Without the execute bits the shell tests would fail on permissions, not on what they are
        // about.
        chmod(dir.file(name).c_str(), 0755);
    }
    varo_test::TempDir dir;
};

// The block letters: single-line outlines (corners, sides and bars of code
// page 437) filled with the dark shade 0xB2, within 33 columns from window
// column 5; every fill cell lies between two non-blank cells of its row.
TEST_F(AboutShellTest, SplashLettersAreOutlinesFilledWithDarkShade) {
    FirstWaitBackend backend;
    ui::initScreen(backend);
    app::showLogo();
    ASSERT_FALSE(backend.seen.empty());
    const std::set<uint8_t> outline = {0xB3, 0xC4, 0xDA, 0xBF, 0xC0, 0xD9};
    constexpr int kLeft = 18 + 5;  // window column 5 on the screen
    int fills = 0;
    for (int row = 4; row < 4 + 9; ++row) {
        const std::vector<ui::Cell>& cells = backend.seen[row];
        int lines = 0;
        // The scan runs on to column 60, past the last allowed column 55 (23 + 33 - 1), so that a
        // letter drawn too wide is seen.
        for (int col = kLeft; col <= 60; ++col) {
            const ui::Cell cell = cells[col];
            if (cell.ch == ' ') continue;
            EXPECT_LT(col, kLeft + 33) << "wider than 33 columns at " << row << "," << col;
            EXPECT_EQ(cell.attr, 0x07) << row << "," << col;
            if (cell.ch == 0xB2) {
                ++fills;
                EXPECT_NE(cells[col - 1].ch, ' ') << "an open fill at " << row << "," << col;
                EXPECT_NE(cells[col + 1].ch, ' ') << "an open fill at " << row << "," << col;
            } else {
                EXPECT_TRUE(outline.count(cell.ch)) << "not a letter cell at " << row << "," << col;
                ++lines;
            }
        }
        EXPECT_GT(lines, 0) << "row " << row;
    }
    // More than 36 fills over the nine rows, so bare outlines do not pass.
    EXPECT_GT(fills, 4 * 9);
    EXPECT_EQ(ui::rowText(4).substr(18, 43), std::string(43, ' ')) << "closed again";
}

TEST_F(AboutShellTest, SplashAndAboutBoxTakeNoResizeForAKey) {
    keys.pushKeys({kResize, 'x'});
    app::showLogo();
    // Had the resize closed the splash, 'x' would still be queued and the count would be 1.
    EXPECT_EQ(keys.pendingKeys(), 0u) << "the splash waited on for the key";
    keys.pushKeys({kResize, kResize, 'x'});
    app::showAbout();
    EXPECT_EQ(keys.pendingKeys(), 0u) << "the about box waited on for the key";
}

TEST_F(AboutShellTest, ShellRunsOnTheClearedTerminalBelowItsNotice) {
    // The script writes its own path to "ran" beside itself, which proves both that it ran and
    // which program was picked.
    writeProgram("shell", "#!/bin/sh\necho \"$0\" > \"$(dirname \"$0\")/ran\"\n");
    EnvVar comspec("COMSPEC", dir.file("no-such-command.com"));
    EnvVar shell("SHELL", dir.file("shell"));
    ui::suspendScreen();
    ui::writePlain("what the terminal showed before VARO");
    ui::resumeScreen();
    app::dosShell();
    EXPECT_EQ(dir.read("ran"), dir.file("shell") + "\n") << "SHELL, as COMSPEC names nothing";
    // The text written before the shell is absent here: the terminal was cleared before the
    // notice.
    EXPECT_EQ(keys.plainOutput(), "\nEnter EXIT to return to VARO 1.40\n");
    EXPECT_FALSE(keys.suspended());
    EXPECT_EQ(keys.bells(), 0);
}

TEST_F(AboutShellTest, ShellThatCannotStartIsReportedAndWaitsForAKey) {
    // Executable, but with no "#!" line and no program header, so the system refuses it with errno
    // 8 on Linux, the number in the message.
    writeProgram("command.com", "neither a script nor a program");
    EnvVar comspec("COMSPEC", dir.file("command.com"));
    keys.pushKey('x');
    app::dosShell();
    EXPECT_EQ(keys.plainOutput(),
              "\nEnter EXIT to return to VARO 1.40\nerror #8 executing system command\n");
    EXPECT_EQ(keys.bells(), 1);
    EXPECT_EQ(keys.pendingKeys(), 0u);
    EXPECT_FALSE(keys.suspended());
}

}  // namespace
