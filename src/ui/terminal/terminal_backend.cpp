/*
 * Drives a terminal through ncurses: cells go out by draw() and flush(), and input bytes pass
 * through poll() and the KeyParser to come back as keys. The curses state is process-wide, so one
 * backend can exist at a time and the exit handler can leave curses mode without the object. A
 * change of window size writes a byte to a pipe, which wakes the same poll() as the keys, and the
 * key loop then takes the new size. suspend() and resume() switch between curses mode and the
 * plain terminal; term.active tells the other methods which one holds.
 */
#include "ui/terminal/terminal_backend.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The function forms only: curses' macros (clear, erase, move...) would
// rewrite member calls of the same names.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>
#undef bell  // a terminfo capability macro; Backend::bell is meant

#include "platform/clock.h"
#include "ui/cp437.h"

namespace ui {
namespace {

constexpr int kMinRows = 24;
constexpr int kMinCols = 80;
constexpr char kTooSmallNotice[] = "VARO needs a terminal of at least 80x24 - please enlarge it";
// Button reports with the SGR encoding, which has no 223-column limit.
constexpr char kMouseOnSequence[] = "\x1b[?1000h\x1b[?1006h";
constexpr char kMouseOffSequence[] = "\x1b[?1006l\x1b[?1000l";
// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to curses'.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// The one terminal curses holds; restoreTerminal() reaches it from exit and
// signal handlers.
struct Terminal {
    SCREEN* screen = nullptr;
    FILE* in = nullptr;
    FILE* out = nullptr;
    int outFd = -1;
    volatile sig_atomic_t active = 0;  // in curses mode: not suspended, not ended
    // Mirrors the backend's mouseOn_, so that restoreTerminal(), which has no object at hand, can
    // turn the reports off.
    volatile sig_atomic_t mouseOn = 0;
    bool brightColours = false;  // 16 foregrounds, else bold for the bright half
    // Filled by setUpColours() and indexed by the whole attribute byte, so draw() needs no colour
    // arithmetic for its cells.
    attr_t attrs[256] = {};
    short pairs[256] = {};
    bool blankOnly[256] = {};  // a combination the terminal lacks a pair for
    struct sigaction oldWinch = {};
};
Terminal term;
// Read end first, then write end; both are non-blocking, and -1 while there is no pipe.
int winchPipe[2] = {-1, -1};

// A signal handler, so it keeps to write() and preserves errno for the code it interrupted. When
// the pipe is full the byte is lost without harm: those already in it wake poll() just as well.
void onWinch(int) {
    const int saved = errno;
    const char b = 1;
    [[maybe_unused]] ssize_t n = write(winchPipe[1], &b, 1);
    errno = saved;
}

// write() may take only a part, hence the loop. An interrupted write is tried again; on another
// error the rest is dropped without notice.
void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// ncursesw draws glyphs only under a multibyte locale. A bare C locale
// (no LANG at all) on a terminal that can show the glyphs is taken as UTF-8;
// only the character type is set, so numbers keep their '.' everywhere.
void chooseLocale() {
    std::setlocale(LC_CTYPE, "");
    // This is the name glibc gives to plain ASCII, the character set of the C locale.
    if (std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") == 0) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
}

void setUpColours() {
    const bool colours = has_colors() && start_color() == OK;
    term.brightColours = colours && COLORS >= 16 && COLOR_PAIRS > 128;
    // Bits 0-3 of an attribute are the foreground, 4-6 the background and 7 blinks.
    for (int a = 0; a < 256; ++a) {
        const int fg = a & 0x0F;
        const int bg = (a >> 4) & 0x07;
        attr_t at = (a & 0x80) ? A_BLINK : A_NORMAL;
        short pair = 0;
        if (!colours) {
            if (bg != 0) at |= A_REVERSE;
            if (fg & 8) at |= A_BOLD;
        } else if (term.brightColours) {
            // Pair 0 belongs to curses, so the numbers run from 1 to 128, which is why more than
            // 128 pairs are required. Attribute 0x1E gives pair 1 + 1 * 16 + 14 = 31, with
            // foreground COLOR_YELLOW + 8 = 11.
            pair = static_cast<short>(1 + bg * 16 + fg);
            init_pair(pair, static_cast<short>(kCursesColour[fg & 7] + (fg & 8)),
                      kCursesColour[bg]);
        } else {
            if (fg & 8) at |= A_BOLD;
            pair = static_cast<short>(1 + bg * 8 + (fg & 7));
            // With 64 pairs the highest usable number is 63, and attribute 0x77 gives 1 + 7 * 8 +
            // 7 = 64.
            if (pair < COLOR_PAIRS) {
                init_pair(pair, kCursesColour[fg & 7], kCursesColour[bg]);
            } else {
                // 64 pairs hold 63 combinations: grey on grey is drawn as
                // the blank it looks like, in black on grey.
                pair = static_cast<short>(1 + bg * 8);
                term.blankOnly[a] = true;
            }
        }
        term.attrs[a] = at;
        term.pairs[a] = pair;
    }
}

bool hasMouseKey() {
    // tigetstr() answers null for an absent capability and -1 for a name that is no string
    // capability, so both count as missing.
    const char* kmous = tigetstr(const_cast<char*>("kmous"));
    return (kmous != nullptr && kmous != reinterpret_cast<char*>(-1)) ||
           std::strstr(termname(), "xterm") != nullptr;
}

// SGR colours for the plain terminal; grey on black is the terminal's own.
std::string sgrFor(uint8_t attr) {
    // The leading 0 resets what was set before. Attribute 0x1E becomes "0;93;44" with bright
    // colours and "0;1;33;44" without them.
    std::string sgr = "\x1b[0";
    if (attr != 0x07) {
        const int fg = attr & 0x0F;
        if (fg & 8)
            sgr += term.brightColours ? ";9" : ";1;3";
        else
            sgr += ";3";
        sgr += static_cast<char>('0' + kCursesColour[fg & 7]);
        sgr += ";4";
        sgr += static_cast<char>('0' + kCursesColour[(attr >> 4) & 7]);
        if (attr & 0x80) sgr += ";5";
    }
    return sgr + "m";
}

// Output callback for tputs(). It writes to the descriptor itself, past the buffer of term.out.
int writePlainChar(int c) {
    const char b = static_cast<char>(c);
    writeAll(term.outFd, std::string_view(&b, 1));
    return c;
}

// While the full screen is left the terminal is in the line mode of the
// shell: a wait for a key there takes single keys without echo meanwhile.
class SingleKeys {
public:
    // If the modes cannot be read or set, set_ stays false and the destructor leaves the terminal
    // alone.
    explicit SingleKeys(int fd) : fd_(fd) {
        if (tcgetattr(fd_, &saved_) != 0) return;
        termios keys = saved_;
        keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
        // Without ICRNL the Enter key stays '\r'; as '\n' the KeyParser would report Ctrl-Enter.
        keys.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
        keys.c_cc[VMIN] = 1;
        keys.c_cc[VTIME] = 0;
        set_ = tcsetattr(fd_, TCSANOW, &keys) == 0;
    }
    ~SingleKeys() {
        if (set_) tcsetattr(fd_, TCSANOW, &saved_);
    }
    SingleKeys(const SingleKeys&) = delete;
    SingleKeys& operator=(const SingleKeys&) = delete;

private:
    int fd_;
    termios saved_{};
    bool set_ = false;
};

}  // namespace

void restoreTerminal() {
    // Makes a second call harmless: the destructor and the exit handler may both come here.
    if (!term.active) return;
    if (term.mouseOn) writeAll(term.outFd, kMouseOffSequence);
    endwin();
    term.active = 0;
}

std::unique_ptr<TerminalBackend> TerminalBackend::create() {
    const char* type = std::getenv("TERM");
    if (type == nullptr || *type == '\0') {
        std::fputs("VARO: TERM is not set - run VARO in a terminal\n", stderr);
        return nullptr;
    }
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fputs("VARO: standard input and output must be a terminal\n", stderr);
        return nullptr;
    }
    return create(STDIN_FILENO, STDOUT_FILENO, type);
}

std::unique_ptr<TerminalBackend> TerminalBackend::create(int inFd, int outFd,
                                                         const char* termType) {
    if (term.screen != nullptr) {
        std::fputs("VARO: the terminal is already in use\n", stderr);
        return nullptr;
    }
    // Look the type up first: newterm would print and exit on an unknown one.
    int error = 0;
    // This lookup is only a test; its entry is freed below, and newterm() loads its own.
    if (setupterm(const_cast<char*>(termType), outFd, &error) != OK) {
        std::fprintf(stderr, "VARO: unknown terminal type \"%s\"\n", termType);
        return nullptr;
    }
    const char* cup = tigetstr(const_cast<char*>("cup"));
    const bool addressable = cup != nullptr && cup != reinterpret_cast<char*>(-1);
    del_curterm(cur_term);
    if (!addressable) {
        std::fprintf(stderr, "VARO: terminal type \"%s\" cannot place the cursor\n", termType);
        return nullptr;
    }
    std::unique_ptr<TerminalBackend> backend(new TerminalBackend(inFd, outFd));
    if (!backend->start(termType)) return nullptr;
    return backend;
}

bool TerminalBackend::start(const char* termType) {
    // Must come before newterm(), because ncurses relies on the locale that is set when it starts.
    chooseLocale();
    // The streams get duplicates, so closing them leaves the caller's descriptors open; polling,
    // reading and direct writes use the originals. Close-on-exec keeps the duplicates out of child
    // programs.
    term.in = fdopen(fcntl(inFd_, F_DUPFD_CLOEXEC, 0), "r");
    term.out = fdopen(fcntl(outFd_, F_DUPFD_CLOEXEC, 0), "w");
    if (term.in != nullptr && term.out != nullptr) {
        term.screen = newterm(const_cast<char*>(termType), term.out, term.in);
    }
    if (term.screen == nullptr || pipe2(winchPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::fputs("VARO: cannot set up the terminal\n", stderr);
        if (term.screen != nullptr) {
            endwin();
            delscreen(term.screen);
        }
        if (term.in != nullptr) std::fclose(term.in);
        if (term.out != nullptr) std::fclose(term.out);
        term = Terminal{};
        return false;
    }
    set_term(term.screen);
    term.outFd = outFd_;
    term.active = 1;
    static bool registered = false;
    // Registered once for the process, however many backends follow each other.
    if (!registered) registered = std::atexit(restoreTerminal) == 0;

    raw();
    noecho();
    // Keeps Enter as '\r', apart from the '\n' that means Ctrl-Enter.
    nonl();
    keypad(stdscr, FALSE);  // keys are parsed from the bytes, by the KeyParser
    meta(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    typeahead(-1);  // updates are never cut short by waiting input
    curs_set(0);
    setUpColours();

    struct sigaction action = {};
    action.sa_handler = onWinch;
    sigemptyset(&action.sa_mask);
    // Restarts reads and writes that a resize interrupts. poll() is not restarted by it, so
    // readInput() handles EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &action, &term.oldWinch);
    takeSize();
    return true;
}

TerminalBackend::~TerminalBackend() {
    // Curses mode is left while the screen and streams still exist, and the old signal action
    // returns before the pipe closes, so that no late signal writes to a closed descriptor.
    restoreTerminal();
    sigaction(SIGWINCH, &term.oldWinch, nullptr);
    delscreen(term.screen);
    std::fclose(term.in);
    std::fclose(term.out);
    close(winchPipe[0]);
    close(winchPipe[1]);
    winchPipe[0] = winchPipe[1] = -1;
    term = Terminal{};
}

bool TerminalBackend::takeSize() {
    winsize size = {};
    // A size of zero means the terminal does not know it; curses then keeps the size it has.
    if (ioctl(outFd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
        (size.ws_row != LINES || size.ws_col != COLS)) {
        resizeterm(size.ws_row, size.ws_col);
    }
    // Whatever was drawn is gone after this, so the caller has to send all cells again; kResize
    // tells it to. clearok() makes the next refresh repaint the whole terminal.
    erase();
    clearok(curscr, TRUE);
    tooSmall_ = LINES < kMinRows || COLS < kMinCols;
    if (tooSmall_) {
        mvaddnstr(0, 0, kTooSmallNotice, COLS);
        refresh();
    }
    return !tooSmall_;
}

int TerminalBackend::availableRows() const { return LINES; }

void TerminalBackend::draw(int row, int col, const Cell* cells, int count) {
    if (tooSmall_ || row < 0 || row >= LINES || col < 0 || col >= COLS) return;
    // A run over the right edge is cut: 5 cells at column 78 of 80 become 2.
    if (count > COLS - col) count = COLS - col;
    static std::vector<cchar_t> run;
    run.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const uint8_t attr = cells[i].attr;
        wchar_t glyph[2] = {static_cast<wchar_t>(cp437ToUnicode(cells[i].ch)), L'\0'};
        if (term.blankOnly[attr]) glyph[0] = L' ';
        setcchar(&run[static_cast<std::size_t>(i)], glyph, term.attrs[attr], term.pairs[attr],
                 nullptr);
    }
    // This changes only the window in memory; flush() sends it.
    mvadd_wchnstr(row, col, run.data(), count);
}

// The position is only remembered here, since drawing moves the curses cursor; flush() puts it in
// place at the end.
void TerminalBackend::setCursor(int row, int col, bool visible) {
    cursorRow_ = row;
    cursorCol_ = col;
    if (visible != cursorVisible_ && term.active) curs_set(visible ? 1 : 0);
    cursorVisible_ = visible;
}

void TerminalBackend::flush() {
    if (tooSmall_ || !term.active) return;
    if (cursorRow_ >= 0 && cursorRow_ < LINES && cursorCol_ >= 0 && cursorCol_ < COLS) {
        move(cursorRow_, cursorCol_);
    }
    refresh();
}

// True means that something may have changed and the caller should look again; false is a wait
// that ran out or a poll() that failed.
bool TerminalBackend::readInput(int waitMs) {
    pollfd fds[2] = {{inFd_, POLLIN, 0}, {winchPipe[0], POLLIN, 0}};
    const int ready = poll(fds, 2, waitMs);
    if (ready < 0) return errno == EINTR;  // a signal: look again
    if (ready == 0) return false;
    if (fds[1].revents & POLLIN) {
        char drain[64];
        // Empties the pipe, so several size changes in a row make one resize. The non-blocking
        // read end ends the loop.
        while (read(winchPipe[0], drain, sizeof drain) > 0) {
        }
        resized_ = true;
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        char bytes[512];
        const ssize_t n = read(inFd_, bytes, sizeof bytes);
        if (n > 0) {
            parser_.feed(std::string_view(bytes, static_cast<std::size_t>(n)));
            // The silence that completes a held Esc is counted from here.
            lastByteMs_ = platform::monotonicMs();
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            // The terminal is gone: end as on a hangup, whose handler cleans up.
            std::raise(SIGHUP);
            std::exit(1);
        }
    }
    return true;
}

Key TerminalBackend::readKey(int timeoutMs) {
    if (!term.active) {
        // Lives for the whole wait, and its destructor brings the line mode back when the key is
        // returned.
        SingleKeys singleKeys(inFd_);
        return readParsedKey(timeoutMs);
    }
    return readParsedKey(timeoutMs);
}

// Each round looks at a pending resize first, then at parsed events, and only then waits. A
// negative timeoutMs waits without limit.
Key TerminalBackend::readParsedKey(int timeoutMs) {
    const int64_t start = platform::monotonicMs();
    for (;;) {
        // Curses is left while suspended: the new size is taken once back.
        if (resized_ && term.active) {
            resized_ = false;
            // At a size that is too small the loop goes on without telling the caller; kResize
            // comes once the terminal is large enough.
            if (takeSize()) return key::kResize;
        }
        while (parser_.hasEvent()) {
            const InputEvent event = parser_.take();
            if (tooSmall_ && term.active) continue;  // keys typed at the notice are dropped
            if (event.kind == InputEvent::Kind::Refused) {
                bell();
                continue;
            }
            if (event.kind == InputEvent::Kind::Mouse) {
                mouseRow_ = event.row;
                mouseCol_ = event.col;
            }
            return event.key;
        }
        const int64_t now = platform::monotonicMs();
        int wait = -1;
        if (timeoutMs >= 0) wait = static_cast<int>(std::max<int64_t>(0, start + timeoutMs - now));
        // The nearer deadline wins: with 500 ms left for the caller and an Esc that came 10 ms
        // ago, the wait is 25 - 10 = 15 ms.
        if (parser_.holding()) {
            const int escWait = static_cast<int>(
                std::max<int64_t>(0, lastByteMs_ + KeyParser::kEscTimeoutMs - now));
            if (wait < 0 || escWait < wait) wait = escWait;
        }
        if (readInput(wait)) continue;
        // Checked before the caller's timeout, so an Esc completed at the same moment is still
        // returned as a key in the next round.
        if (parser_.holding() &&
            platform::monotonicMs() - lastByteMs_ >= KeyParser::kEscTimeoutMs) {
            parser_.onTimeout();
        } else if (timeoutMs >= 0 && platform::monotonicMs() - start >= timeoutMs) {
            return key::kNone;
        }
    }
}

// Clearing the parser also drops a half-received sequence. A resize noticed here stays in resized_
// for the next readKey().
void TerminalBackend::discardTypeahead() {
    while (readInput(0)) {
    }
    parser_.clear();
}

void TerminalBackend::suspend() {
    if (!term.active) return;
    if (mouseOn_) writeAll(outFd_, kMouseOffSequence);
    // Saves the curses modes for reset_prog_mode() in resume(), so it has to precede endwin().
    // mouseOn_ is kept, and resume() turns the reports on again by it.
    def_prog_mode();
    endwin();
    term.active = 0;
}

void TerminalBackend::resume() {
    if (term.active) return;
    reset_prog_mode();
    // Other output has overwritten the screen, so curses must not rely on its picture of it.
    clearok(curscr, TRUE);
    // Called directly, because flush() does nothing until active is set.
    refresh();
    term.active = 1;
    if (mouseOn_) writeAll(outFd_, kMouseOnSequence);
}

void TerminalBackend::clearPlain() {
    if (term.active) return;
    const char* clearCode = tigetstr(const_cast<char*>("clear"));
    if (clearCode != nullptr && clearCode != reinterpret_cast<char*>(-1)) {
        tputs(clearCode, 1, writePlainChar);
    } else {
        writeAll(outFd_, "\x1b[H\x1b[2J");
    }
}

void TerminalBackend::writePlain(std::string_view cp437Text, uint8_t attr) {
    std::string out = sgrFor(attr);
    // Line ends, tabs, backspaces and bells act as on the plain terminal;
    // every other byte is its glyph.
    for (const char c : cp437Text) {
        if (c == '\r' || c == '\n' || c == '\t' || c == '\b' || c == '\a') {
            out += c;
        } else {
            out += cp437ToUtf8(std::string_view(&c, 1));
        }
    }
    // Resets the colours, so that later output on the plain terminal does not inherit them.
    out += "\x1b[0m";
    writeAll(outFd_, out);
}

void TerminalBackend::bell() {
    if (term.active) {
        beep();
    } else {
        writeAll(outFd_, "\a");
    }
}

// Returns whether reports are really on, which needs a terminal that knows them. While suspended
// only the wish is stored, and resume() acts on it.
bool TerminalBackend::enableMouse(bool on) {
    const bool reported = on && hasMouseKey();
    if (reported != mouseOn_ && term.active) {
        writeAll(outFd_, reported ? kMouseOnSequence : kMouseOffSequence);
    }
    mouseOn_ = reported;
    term.mouseOn = reported;
    return reported;
}

// The place of the last mouse event that readKey() returned; ordinary keys leave it unchanged.
void TerminalBackend::mousePosition(int& row, int& col) const {
    row = mouseRow_;
    col = mouseCol_;
}

}  // namespace ui
