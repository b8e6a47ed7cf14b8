#include "ui/headless_backend.h"

#include "ui/screen.h"

namespace ui {

void HeadlessBackend::pushKeys(std::initializer_list<Key> keys) {
    for (Key k : keys) keys_.push_back(k);
}

void HeadlessBackend::type(std::string_view text) {
    for (char ch : text) keys_.push_back(static_cast<uint8_t>(ch));
}

void HeadlessBackend::pushClick(int row, int col) {
    keys_.push_back(key::kMouseLeft);
    clicks_.emplace_back(row, col);
}

bool HeadlessBackend::sawText(std::string_view utf8) const {
    for (const std::string& screen : screens_) {
        if (screen.find(utf8) != std::string::npos) return true;
    }
    return false;
}

Key HeadlessBackend::readKey(int timeoutMs) {
    if (recording_ && timeoutMs < 0) screens_.push_back(screenDump());
    if (keys_.empty()) {
        // A finite wait simply times out; a test that waits for a key it
        // never scripted fails at once instead of hanging.
        if (timeoutMs >= 0) return key::kNone;
        throw KeysExhausted("scripted keys ran out; the screen was:\n" + screenDump());
    }
    Key k = keys_.front();
    keys_.pop_front();
    if (k == key::kMouseLeft && !clicks_.empty()) {
        mouseRow_ = clicks_.front().first;
        mouseCol_ = clicks_.front().second;
        clicks_.pop_front();
    }
    return k;
}

}  // namespace ui
