#include "platform/rundir.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/directory.h"
#include "platform/env.h"

namespace platform {

namespace {

std::string runPath;
// The process that made runPath: a forked child has none of its own yet and
// must never remove its parent's.
pid_t runOwner = 0;
bool atexitRegistered = false;

std::function<void()> signalCallback;
int signalExitCode = 1;

void removeAtExit() { removeRunDirectory(); }

// Runs once, at the very end of the process: it restores the terminal and
// removes files, which is not async-signal-safe, deliberately, because
// nothing of the interrupted program runs after it.
void onExitSignal(int) {
    if (signalCallback) signalCallback();
    removeRunDirectory();
    _exit(signalExitCode);
}

}  // namespace

std::string tempDirectory() {
    for (const char* name : {"TEMP", "TMP", "TMPDIR"}) {
        std::optional<std::string> value = getEnv(name);
        if (value && !value->empty()) return *value;
    }
    return "/tmp";
}

const std::string& runDirectory() {
    if (!runPath.empty() && runOwner == getpid()) return runPath;
    std::string pattern = joinPath(tempDirectory(), "varo.XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) {
        runPath.clear();
        return runPath;
    }
    runPath = pattern;
    runOwner = getpid();
    if (!atexitRegistered) {
        std::atexit(removeAtExit);
        atexitRegistered = true;
    }
    return runPath;
}

void removeRunDirectory() {
    if (runPath.empty() || runOwner != getpid()) return;
    removeTree(runPath);
    runPath.clear();
}

void installExitHandlers(std::function<void()> onSignal, int exitCode) {
    signalCallback = std::move(onSignal);
    signalExitCode = exitCode;
    struct sigaction action {};
    action.sa_handler = onExitSignal;
    // While one of them is handled the others wait: the cleanup runs once.
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&action.sa_mask, sig);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
}

}  // namespace platform
