// VARO from scripts: `varo request`, `varo compare` and `varo lookup`, with
// --help and --version. The commands reuse the writers, the comparison and
// the lookups of the screens; what the screens would show in a box is
// printed instead, and nothing waits for a key.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "ui/backend.h"

namespace app {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // a file could not be written, a list not read
constexpr int kExitUsage = 2;   // a bad option, operand or address

// The words after the program name, as the parser understood them.
struct ParsedCommand {
    std::string command;  // "request", "compare", "lookup", "help", "version"
    std::vector<std::pair<std::string, std::string>> options;  // name without "--", value
    std::vector<std::string> operands;
    std::string error;  // empty when the words were understood

    bool has(std::string_view option) const;
    std::string value(std::string_view option) const;
};

// Splits the words by the table of commands and their options: "--name
// value", "--name=value", "--" ends the options. An unknown command or
// option, a missing value or the wrong number of operands sets `error`.
ParsedCommand parseCommandLine(const std::vector<std::string>& words);

// The screen's stand-in while a command runs: nothing is drawn and nobody
// types. A wait for a key is answered with Esc, so that a question is
// declined and a box closes; what the box (or the plain terminal) showed at
// that moment is written to `report` first.
class CommandLineBackend : public ui::Backend {
public:
    explicit CommandLineBackend(std::ostream& report) : report_(report) {}

    int availableRows() const override { return 25; }
    void draw(int, int, const ui::Cell*, int) override {}
    void setCursor(int, int, bool) override {}
    void flush() override {}
    ui::Key readKey(int timeoutMs) override;
    void discardTypeahead() override {}
    void suspend() override {}
    // What a child run left on the plain terminal is of no interest once it
    // went well.
    void resume() override { plain_.clear(); }
    void writePlain(std::string_view cp437Text, uint8_t) override { plain_ += cp437Text; }
    void clearPlain() override { plain_.clear(); }
    void bell() override {}
    bool enableMouse(bool) override { return false; }
    void mousePosition(int& row, int& col) const override { row = col = -1; }
    int pollIntervalMs() const override { return 0; }

    // Whether a box or a plain-terminal message was reported.
    bool reported() const { return reported_; }

private:
    void reportBox();

    std::ostream& report_;
    std::string plain_;
    int waits_ = 0;
    bool reported_ = false;
};

// Runs the command of `words` (the program name left out) on the screen
// bound now (a CommandLineBackend for the real program): results to `out`,
// errors and usage to `err`. Gives the exit code.
int runCommandLine(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

}  // namespace app
