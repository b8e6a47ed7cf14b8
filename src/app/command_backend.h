// The screen's stand-in while a command for scripts runs. The commands print
// the results of the work they call; nothing is read back from the screen.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "ui/backend.h"

namespace app {

// CP437 text as a script's log shows it: each line that is not blank,
// trimmed, in UTF-8, after "varo: ".
void reportLines(std::ostream& report, std::string_view cp437Text);
// The two lines of the box the screens would show, so.
void reportFailure(std::ostream& report, const std::string& line1, const std::string& line2);

// The screen's stand-in while a command runs: nothing is drawn and nobody
// types. A wait for a key is answered with Esc, so that a question is
// declined; what a child program's failed start left on the plain terminal
// is written to `report` first.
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

private:
    std::ostream& report_;
    std::string plain_;
    int waits_ = 0;
};

}  // namespace app
