// The backend of the tests: scripted keys in, the virtual screen out. A
// test whose keys run out fails at once with a dump of the screen.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ui/backend.h"

namespace ui {

struct KeysExhausted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(int rows = 25) : rows_(rows) {}

    void pushKey(Key k) { keys_.push_back(k); }
    void pushKeys(std::initializer_list<Key> keys);
    // Each byte of the text as a character key (CP437).
    void type(std::string_view text);
    void pushClick(int row, int col);
    std::size_t pendingKeys() const { return keys_.size(); }
    void setMouseReported(bool reported) { mouseReported_ = reported; }
    // Keeps a dump of the screen each time a key is waited for, so a test
    // can see boxes that were closed again.
    void recordScreens(bool on) { recording_ = on; }
    const std::vector<std::string>& screensSeen() const { return screens_; }
    bool sawText(std::string_view utf8) const;

    int availableRows() const override { return rows_; }
    void draw(int, int, const Cell*, int) override {}
    void setCursor(int, int, bool) override {}
    void flush() override {}
    Key readKey(int timeoutMs) override;
    // Scripted keys are what the user types later, never typed ahead.
    void discardTypeahead() override {}
    void suspend() override {
        ++suspends_;
        suspended_ = true;
    }
    void resume() override { suspended_ = false; }
    void writePlain(std::string_view cp437Text, uint8_t) override { plain_ += cp437Text; }
    void clearPlain() override { plain_.clear(); }
    void bell() override { ++bells_; }
    bool enableMouse(bool on) override { return on && mouseReported_; }
    void mousePosition(int& row, int& col) const override {
        row = mouseRow_;
        col = mouseCol_;
    }
    int pollIntervalMs() const override { return 0; }

    int bells() const { return bells_; }
    int suspends() const { return suspends_; }
    bool suspended() const { return suspended_; }
    // What the plain terminal shows since it was last cleared.
    const std::string& plainOutput() const { return plain_; }

private:
    int rows_;
    std::deque<Key> keys_;
    std::deque<std::pair<int, int>> clicks_;
    int mouseRow_ = -1;
    int mouseCol_ = -1;
    bool mouseReported_ = true;
    int bells_ = 0;
    int suspends_ = 0;
    bool suspended_ = false;
    bool recording_ = false;
    std::vector<std::string> screens_;
    std::string plain_;
};

}  // namespace ui
