// The virtual screen on a real terminal, through ncursesw. Input bytes are
// read here (poll and read) and parsed by the KeyParser, not by curses.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "ui/backend.h"
#include "ui/terminal/key_parser.h"

namespace ui {

class TerminalBackend : public Backend {
public:
    // The terminal of stdin/stdout with the type named by TERM; nullptr, with
    // one line on stderr and the terminal untouched, when there is none.
    static std::unique_ptr<TerminalBackend> create();
    // A terminal on other descriptors (a pseudo terminal in tests and
    // benchmarks), of the given type.
    static std::unique_ptr<TerminalBackend> create(int inFd, int outFd, const char* termType);

    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    int availableRows() const override;
    void draw(int row, int col, const Cell* cells, int count) override;
    void setCursor(int row, int col, bool visible) override;
    void flush() override;
    Key readKey(int timeoutMs) override;
    void discardTypeahead() override;
    void suspend() override;
    void resume() override;
    void writePlain(std::string_view cp437Text, uint8_t attr) override;
    void clearPlain() override;
    void bell() override;
    bool enableMouse(bool on) override;
    void mousePosition(int& row, int& col) const override;

private:
    TerminalBackend(int inFd, int outFd) : inFd_(inFd), outFd_(outFd) {}
    bool start(const char* termType);
    // Takes the terminal's size after a change: false while it is too small.
    bool takeSize();
    // Reads what the terminal sent within waitMs; false when nothing came.
    bool readInput(int waitMs);
    // The next key from the parser, reading input as needed.
    Key readParsedKey(int timeoutMs);

    int inFd_;
    int outFd_;
    KeyParser parser_;
    int64_t lastByteMs_ = 0;
    bool resized_ = false;
    bool tooSmall_ = false;
    bool mouseOn_ = false;
    bool cursorVisible_ = false;
    int cursorRow_ = 0;
    int cursorCol_ = 0;
    int mouseRow_ = -1;
    int mouseCol_ = -1;
};

// Gives the terminal back in its normal state (mouse reporting off, curses
// left) if a TerminalBackend holds it; safe to call more than once, from
// exit and signal handlers. Registered with atexit by create().
void restoreTerminal();

}  // namespace ui
