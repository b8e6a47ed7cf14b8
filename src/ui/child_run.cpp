/*
 * Hands the terminal to a child program and takes it back, reporting a failed start in between.
 */
#include "ui/child_run.h"

#include "platform/speaker.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace ui {

platform::RunResult runChild(const ChildRun& run) {
    suspendScreen();
    clearPlain();
    for (const PlainText& piece : run.banner) writePlain(piece.text, piece.attr);
    const platform::RunResult result = run.start();
    if (result.status != platform::RunStatus::Ok) {
        platform::beep();
        writePlain(run.failureText ? run.failureText(result) : interpreterFailureText(result));
        // The key is awaited while still suspended, so the message can be read before the full
        // screen returns.
        waitForKey();
    }
    resumeScreen();
    showCursor(false);
    return result;
}

std::string interpreterFailureText(const platform::RunResult& result) {
    switch (result.status) {
        case platform::RunStatus::NotFound:
            return "can't find " + result.program + "\n";
        case platform::RunStatus::NoMemory:
            return "\n\n\tNot enough memory for dos-shell\n";
        // Other statuses show only their number: error 5 gives "error #5 executing system
        // command".
        default:
            return "error #" + std::to_string(result.error) + " executing system command\n";
    }
}

}  // namespace ui
