// The terminal backend on a pseudo terminal: a child process runs it, the
// test reads what reaches the terminal and types into it.
#include "ui/terminal/terminal_backend.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace ui {
namespace {

// Calls write() directly, because text in a stdio buffer would be lost when the child ends through
// _exit(). The newline lets a test wait for a whole number, as with "27\n".
void report(int fd, const std::string& line) {
    const std::string text = line + "\n";
    [[maybe_unused]] ssize_t n = write(fd, text.data(), text.size());
}

// The child's screen and keyboard are the pseudo terminal, while its reports travel over a
// separate pipe, so a test can wait for a step without searching the drawn output. Tests check
// started(), exchange input and reports, and call finish() to read the rest before comparing.
class PtyChild {
public:
    // Runs body in a child on a new pseudo terminal of the given size.
    PtyChild(int rows, int cols, const char* termType, const std::function<void(int)>& body) {
        int pipeFds[2];
        // Made before the fork so that both processes inherit it. On failure pid_ stays -1 and
        // started() is false.
        if (pipe(pipeFds) != 0) return;
        winsize size = {};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(cols);
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            close(pipeFds[0]);
            setenv("TERM", termType, 1);
            body(pipeFds[1]);
            // The body has returned, so its backend is already destroyed. _exit() then keeps this
            // copy of the test process from running on into the other tests.
            _exit(0);
        }
        // If the parent kept its own write end open, the pipe would never reach its end and
        // drain() could not see it close.
        close(pipeFds[1]);
        reports_ = pipeFds[0];
    }
    ~PtyChild() {
        // finish() sets pid_ to -1, so the child is waited for here only when finish() did not
        // run.
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        if (master_ >= 0) close(master_);
        if (reports_ >= 0) close(reports_);
    }

    bool started() const { return pid_ > 0; }
    const std::string& output() const { return output_; }
    const std::string& reports() const { return reportText_; }

    void type(const std::string& bytes) {
        [[maybe_unused]] ssize_t n = write(master_, bytes.data(), bytes.size());
    }
    void resize(int rows, int cols) {
        winsize size = {};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(cols);
        // The kernel also sends SIGWINCH to the terminal's foreground processes when the size
        // changes.
        ioctl(master_, TIOCSWINSZ, &size);
    }

    // Collects terminal output and reports until done() holds, the child
    // has gone, or rounds of 10 ms pass (a hung child fails, not hangs, the test).
    bool waitFor(const std::function<bool()>& done, int rounds = 500) {
        // A round waits at most 10 ms in poll(), so the default 500 rounds allow about five
        // seconds of silence.
        for (int round = 0; round < rounds && !done(); ++round) {
            pollfd fds[2] = {{master_, POLLIN, 0}, {reports_, POLLIN, 0}};
            if (poll(fds, 2, 10) <= 0) continue;
            // Both streams are read before the check below, so one that has closed does not keep
            // the last bytes of the other from being collected.
            const bool terminalOpen = drain(fds[0], master_, output_);
            const bool reportsOpen = drain(fds[1], reports_, reportText_);
            if (!terminalOpen && !reportsOpen) break;
        }
        return done();
    }
    bool waitForReport(const std::string& text) {
        return waitFor([&] { return reportText_.find(text) != std::string::npos; });
    }
    // Waits for the child's end, reading all it wrote.
    int finish() {
        // The condition never holds, so reading goes on until both descriptors close or the rounds
        // run out. It also keeps the child from blocking on a full terminal buffer.
        waitFor([] { return false; });
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    // False when the descriptor has closed.
    static bool drain(const pollfd& p, int fd, std::string& into) {
        if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) return true;
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // At the end the pipe gives 0 and, on Linux, the terminal's master gives an error; both
        // count as closed.
        if (n <= 0) return false;
        into.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int master_ = -1;
    int reports_ = -1;
    std::string output_;
    std::string reportText_;
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(TerminalBackend, DrawsGlyphsInColourAndRestoresTheTerminal) {
    PtyChild child(25, 80, "xterm-256color", [](int reports) {
        auto backend = TerminalBackend::create();
        if (!backend) _exit(2);
        // The high digit of an attribute is the background. PC and ANSI numbering swap red and
        // blue: the 4 in 0x4F is red, ANSI 41, and the 1 in 0x17 is blue, ANSI 44.
        const Cell frame[] = {{0xC9, 0x4F}, {0xCD, 0x4F}, {0xBB, 0x4F}, {0xB1, 0x17}};
        backend->draw(1, 10, frame, 4);
        backend->flush();
        backend->suspend();
        backend->writePlain("Unpacking \xc9\r\n", 0x4F);
        backend->resume();
        report(reports, "drawn");
        backend->readKey(-1);
    });
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.waitForReport("drawn")) << child.output();
    child.type("x");
    EXPECT_EQ(child.finish(), 0);
    const std::string& out = child.output();
    EXPECT_TRUE(contains(out, "\x1b[41m╔═╗")) << "white on red: " << out;
    EXPECT_TRUE(contains(out, "\x1b[44m▒")) << "grey on blue";
    EXPECT_TRUE(contains(out, "\x1b[0;97;41mUnpacking ╔\r")) << "plain text in colour";
    // Searches only from the plain text on, so that nothing suspend() sent before it can satisfy
    // the check.
    EXPECT_TRUE(contains(out.substr(out.rfind("Unpacking")), "\x1b[?1049l")) << "left at the end";
}

TEST(TerminalBackend, ReadsKeysMouseAndALoneEsc) {
    PtyChild child(25, 80, "xterm-256color", [](int reports) {
        auto backend = TerminalBackend::create();
        if (!backend) _exit(2);
        report(reports, backend->enableMouse(true) ? "mouse" : "no mouse");
        for (Key k = key::kNone; k != 'q';) {
            k = backend->readKey(-1);
            int row = -1;
            int col = -1;
            backend->mousePosition(row, col);
            report(reports, k == key::kMouseLeft
                                ? "click " + std::to_string(row) + "," + std::to_string(col)
                                : std::to_string(k));
        }
        report(reports, backend->readKey(30) == key::kNone ? "none" : "key");
    });
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.waitForReport("mouse"));
    child.type("\x1b");
    ASSERT_TRUE(child.waitForReport("27\n")) << "Esc alone after the silence";
    // F1 reports 315, the accented e its code page 437 value 0x82, which is 130, and the euro sign
    // no key. The click at column 5, row 3 becomes 2,4 counted from 0, and q is 113.
    child.type("\x1bOP\xc3\xa9\xe2\x82\xac\x1b[<0;5;3Mq");
    EXPECT_EQ(child.finish(), 0);
    EXPECT_EQ(child.reports(), "mouse\n27\n315\n130\nclick 2,4\n113\nnone\n");
    EXPECT_TRUE(contains(child.output(), "\x1b[?1006h"));
    EXPECT_TRUE(contains(child.output(), "\a")) << "the euro sign is refused with a beep";
    EXPECT_TRUE(contains(child.output(), "\x1b[?1006l")) << "mouse reporting off at the end";
}

TEST(TerminalBackend, SmallTerminalShowsANoticeUntilItGrows) {
    PtyChild child(20, 60, "xterm-256color", [](int reports) {
        auto backend = TerminalBackend::create();
        if (!backend) _exit(2);
        report(reports, "ready");
        for (Key k = key::kNone; k != 'q';) {
            k = backend->readKey(-1);
            report(reports, std::to_string(k));
        }
        report(reports, "rows " + std::to_string(backend->availableRows()));
    });
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.waitFor([&] { return contains(child.output(), "please enlarge it"); }));
    ASSERT_TRUE(child.waitForReport("ready"));
    child.type("x");
    child.waitFor([] { return false; }, 20);  // the key arrives before the resize
    child.resize(43, 100);
    ASSERT_TRUE(child.waitForReport(std::to_string(key::kResize)));
    child.type("q");
    EXPECT_EQ(child.finish(), 0);
    // No 120 appears, because the x typed while the terminal was too small is dropped. 768 is the
    // resize key, and availableRows() gives the terminal's 43 rows, not 25.
    EXPECT_EQ(child.reports(), "ready\n768\n113\nrows 43\n");
}

// Below a start failure on the plain terminal one key is enough, not a line,
// and it is not echoed; the line mode is back afterwards for the next child.
TEST(TerminalBackend, SuspendedTerminalTakesSingleKeysWithoutEcho) {
    PtyChild child(25, 80, "xterm-256color", [](int reports) {
        auto backend = TerminalBackend::create();
        if (!backend) _exit(2);
        backend->suspend();
        backend->clearPlain();
        backend->writePlain("can't find /bin/nosh\n", 0x07);
        report(reports, "waiting");
        report(reports, "key " + std::to_string(backend->readKey(-1)));
        termios modes = {};
        tcgetattr(STDIN_FILENO, &modes);
        // Both flags must be set, and they are read before resume(), while the plain terminal is
        // still in use.
        report(reports, (modes.c_lflag & (ICANON | ECHO)) == (ICANON | ECHO) ? "line mode" : "raw");
        backend->resume();
    });
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.waitForReport("waiting"));
    child.type("x");
    ASSERT_TRUE(child.waitForReport("key 120\n")) << child.output();
    EXPECT_EQ(child.finish(), 0);
    EXPECT_EQ(child.reports(), "waiting\nkey 120\nline mode\n");
    const std::string& out = child.output();
    const std::size_t cleared = out.find("\x1b[H\x1b[2J");
    const std::size_t message = out.find("can't find /bin/nosh\r\n\x1b[0m");
    ASSERT_NE(cleared, std::string::npos) << "the plain terminal is cleared: " << out;
    ASSERT_NE(message, std::string::npos) << out;
    EXPECT_LT(cleared, message);
    const std::size_t after = message + std::string("can't find /bin/nosh\r\n\x1b[0m").size();
    // Only the text up to the next escape sequence is searched, since later output may contain an
    // x of its own. If no sequence follows, the count runs past the end and substr() stops there.
    EXPECT_EQ(out.substr(after, out.find('\x1b', after) - after).find('x'), std::string::npos)
        << "the key was echoed: " << out;
}

TEST(TerminalBackend, UnknownTerminalTypeLeavesTheTerminalAlone) {
    PtyChild child(25, 80, "no-such-terminal", [](int reports) {
        // Sends stderr into the report pipe, so the message can be compared there while the
        // terminal output has to stay empty.
        dup2(reports, STDERR_FILENO);
        _exit(TerminalBackend::create() ? 1 : 0);
    });
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.finish(), 0);
    EXPECT_EQ(child.output(), "");
    EXPECT_EQ(child.reports(), "VARO: unknown terminal type \"no-such-terminal\"\n");
}

}  // namespace
}  // namespace ui
