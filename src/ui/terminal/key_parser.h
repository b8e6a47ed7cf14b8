// Turns the bytes a terminal sends into keys: escape sequences of the common
// terminals, xterm mouse reports and UTF-8 characters (as CP437 bytes). Pure:
// bytes and silences in, events out, so it is tested with raw strings. ESC
// and a character arriving together is an Alt chord, a key of its own.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "ui/keys.h"

namespace ui {

struct InputEvent {
    enum class Kind {
        Key,      // `key` is a ui::Key
        Mouse,    // `key` is kMouseLeft, kMouseRight, kWheelUp or kWheelDown at row/col
        Refused,  // a character code page 437 lacks: the terminal beeps
    };
    Kind kind = Kind::Key;
    Key key = key::kNone;
    int row = -1;  // mouse position, 0-based
    int col = -1;
    bool operator==(const InputEvent&) const = default;
};

class KeyParser {
public:
    // The silence after which a held Esc stands alone.
    static constexpr int kEscTimeoutMs = 25;

    void feed(std::string_view bytes);
    // The terminal was silent for kEscTimeoutMs: what is held is complete
    // (a lone Esc is the Esc key; a cut-off sequence is dropped).
    void onTimeout();
    // Bytes are held for a sequence that may go on, or the tail of one too
    // long is being dropped; the silence ends both.
    bool holding() const { return !held_.empty() || droppingOverlong_; }
    bool hasEvent() const { return !events_.empty(); }
    InputEvent take();
    void clear();

private:
    void parseHeld();
    // Drops the tail of a sequence that ran past the longest a key sends,
    // from pos, up to and with its final byte; gives the position after it.
    std::size_t skipOverlongRest(std::size_t pos);

    std::string held_;
    bool droppingOverlong_ = false;
    std::deque<InputEvent> events_;
};

}  // namespace ui
