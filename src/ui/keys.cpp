#include "ui/keys.h"

#include <algorithm>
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

int remainingMs(int64_t deadline) {
    return static_cast<int>(std::max<int64_t>(0, deadline - platform::monotonicMs()));
}

// Redraws the whole screen after the terminal changed size.
void redrawAfterResize() {
    invalidate();
    present();
}

// One key from the backend after translation; kNone when none came in time.
// A mouse event the mode drops does not end the wait: the rest of the time
// is waited for the next key.
Key fetch(int timeoutMs) {
    const int64_t deadline = platform::monotonicMs() + timeoutMs;
    for (int wait = timeoutMs;;) {
        Key k = backend().readKey(wait);
        if (k == key::kNone) return k;
        if (k == key::kResize) {
            redrawAfterResize();
            return k;
        }
        k = translate(k);
        if (k != key::kNone) return k;
        if (timeoutMs >= 0) wait = remainingMs(deadline);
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
    // What the key answers is on the screen first, also for a key that a
    // look at the keyboard already took.
    present();
    if (!state.waiting.empty()) return take();
    return fetch(timeoutMs);
}

Key waitForKey() { return waitForKeyTimeout(-1); }

Key waitForKeyTimeout(int timeoutMs) {
    const int64_t deadline = platform::monotonicMs() + timeoutMs;
    for (int wait = timeoutMs;;) {
        const Key k = readKeyTimeout(wait);
        if (k != key::kResize) return k;
        if (timeoutMs >= 0) wait = remainingMs(deadline);
    }
}

std::optional<Key> peekKey() {
    if (state.waiting.empty()) {
        int64_t now = platform::monotonicMs();
        if (now - state.lastPollMs < backend().pollIntervalMs()) return std::nullopt;
        state.lastPollMs = now;
        // A resize is redrawn here and not kept: parked in front of the
        // waiting keys it would hide an Esc typed after it from the loop.
        Key k = fetch(0);
        while (k == key::kResize) k = fetch(0);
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
