#include "ui/keys.h"

#include <deque>

#include "platform/clock.h"
#include "platform/speaker.h"
#include "ui/screen.h"

namespace ui {

namespace {

struct KeyState {
    std::deque<Key> waiting;  // looked at, not yet taken
    int64_t lastPollMs = -1000;
    MouseMode mode = MouseMode::Off;
    bool mouseFound = false;
    MousePosition mouse;
};

KeyState state;

// Applies the mouse mode; kNone drops the event.
Key translate(Key k) {
    if (k < key::kMouseLeft || k > key::kWheelDown) return k;
    int row = -1;
    int col = -1;
    backend().mousePosition(row, col);
    state.mouse = MousePosition{row, col};
    switch (state.mode) {
        case MouseMode::Off:
            return key::kNone;
        case MouseMode::PointAndShoot:
            return k == key::kMouseLeft ? k : key::kNone;
        case MouseMode::Full:
            if (k == key::kWheelUp) return key::kUp;
            if (k == key::kWheelDown) return key::kDown;
            if (k == key::kMouseRight) return key::kEsc;
            return k;
    }
    return key::kNone;
}

// One key from the backend after translation; kNone when none came in time.
Key fetch(int timeoutMs) {
    for (;;) {
        Key k = backend().readKey(timeoutMs);
        if (k == key::kNone) return k;
        if (k == key::kResize) {
            invalidate();
            present();
            return k;
        }
        k = translate(k);
        if (k != key::kNone) return k;
        if (timeoutMs >= 0) return key::kNone;
    }
}

Key take() {
    Key k = state.waiting.front();
    state.waiting.pop_front();
    return k;
}

}  // namespace

Key readKey() { return readKeyTimeout(-1); }

Key readKeyTimeout(int timeoutMs) {
    if (!state.waiting.empty()) return take();
    present();
    return fetch(timeoutMs);
}

std::optional<Key> peekKey() {
    if (state.waiting.empty()) {
        int64_t now = platform::monotonicMs();
        if (now - state.lastPollMs < backend().pollIntervalMs()) return std::nullopt;
        state.lastPollMs = now;
        Key k = fetch(0);
        if (k == key::kNone) return std::nullopt;
        state.waiting.push_back(k);
    }
    return state.waiting.front();
}

void flushKeys() {
    state.waiting.clear();
    backend().discardTypeahead();
}

MousePosition lastMouse() { return state.mouse; }

bool resetMouse() {
    state.mouseFound = backend().enableMouse(true);
    return state.mouseFound;
}

void setMouseMode(MouseMode mode) {
    if (mode == MouseMode::Off) {
        backend().enableMouse(false);
        state.mode = mode;
        return;
    }
    if (state.mouseFound) state.mode = mode;
}

MouseMode mouseMode() { return state.mode; }

void resetKeys() { state = KeyState{}; }

}  // namespace ui
