/*
 * Counts each beep before passing it to an optional handler, and turns tones into plain sleeps
 * behind one shared switch.
 */
#include "platform/speaker.h"

#include <time.h>

#include <cerrno>

namespace platform {

namespace {

std::function<void()> bellHandler;
int beeps = 0;
bool delaysEnabled = true;

// One clock tick of the PC timer.
constexpr int kTickMs = 55;

}  // namespace

void setBellHandler(std::function<void()> bell) { bellHandler = std::move(bell); }

void beep() {
    ++beeps;
    if (bellHandler) bellHandler();
}

int beepCount() { return beeps; }

void resetBeepCount() { beeps = 0; }

void tone(int /*divisor*/, int ticks) { delayMs(ticks * kTickMs); }

void delayMs(int ms) {
    if (!delaysEnabled || ms <= 0) return;
    timespec rest{ms / 1000, static_cast<long>(ms % 1000) * 1'000'000};
    // A signal can cut the sleep short; nanosleep then leaves the unslept time in rest, so the
    // loop sleeps only that.
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
}

void setDelaysEnabled(bool enabled) { delaysEnabled = enabled; }

}  // namespace platform
