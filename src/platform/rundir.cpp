#include "platform/rundir.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <exception>

#include "platform/directory.h"
#include "platform/env.h"
#include "platform/faults.h"
#include "platform/process.h"
#include "platform/temp_files.h"
#include "platform/text.h"

namespace platform {

namespace {

std::string runPath;
// The process that made runPath: a forked child has none of its own yet and
// must never remove its parent's.
pid_t runOwner = 0;
bool atexitRegistered = false;

std::function<void()> signalCallback;
int signalExitCode = 1;
volatile sig_atomic_t cleanedUp = 0;
volatile pid_t runningChild = 0;
std::terminate_handler previousTerminate = nullptr;

constexpr int kExitSignals[] = {SIGTERM, SIGINT, SIGHUP};
// A broken pipe (a script's reader that went) ends the program as it always
// did, with 141, but not before the run directory is gone.
constexpr int kCrashSignals[] = {SIGQUIT, SIGABRT, SIGPIPE};

// "varo.<pid>.XXXXXX": the process in the name tells a later run whether its
// maker still works in it.
constexpr std::string_view kRunPrefix = "varo.";
constexpr std::size_t kRandomChars = 6;

// The maker of a run directory of ours by its name; 0 for any other name.
long runDirectoryOwner(std::string_view name) {
    if (!name.starts_with(kRunPrefix)) return 0;
    name.remove_prefix(kRunPrefix.size());
    const std::size_t dot = name.find('.');
    if (dot == 0 || dot == std::string_view::npos || name.size() - dot - 1 != kRandomChars) return 0;
    for (char c : name.substr(0, dot)) {
        if (c < '0' || c > '9') return 0;
    }
    return leadingNumber(name.substr(0, dot));
}

// Run directories that killed runs of ours left: only directories of our
// own naming, owned by us, whose process has gone.
void removeStaleRunDirectories(const std::string& parent) {
    for (const DirEntry& entry : listDirectory(parent, "varo.*")) {
        const long owner = runDirectoryOwner(entry.name);
        if (owner <= 0 || owner == getpid() || processRuns(owner)) continue;
        const std::string path = joinPath(parent, entry.name);
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) {
            continue;
        }
        removeTree(path);
    }
}

void removeAtExit() { removeRunDirectory(); }

bool childEnded(pid_t child) {
    int status = 0;
    const pid_t got = waitpid(child, &status, WNOHANG);
    return got == child || (got < 0 && errno != EINTR);
}

// A child left running would go on using the terminal after we are gone.
void endRunningChild(int sig) {
    const pid_t child = runningChild;
    if (child <= 0) return;
    kill(child, sig);
    const timespec step{0, 10'000'000};
    for (int waited = 0; waited < kChildGraceMilliseconds; waited += 10) {
        if (childEnded(child)) return;
        nanosleep(&step, nullptr);
    }
    kill(child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// The files go every time: a signal that comes while the program's own
// last words are removing them finishes the removal before it ends.
void cleanUp(int sig) {
    if (!cleanedUp) {
        cleanedUp = 1;
        endRunningChild(sig);
        if (signalCallback) signalCallback();
    }
    removeTempFilesInProgress();
    removeRunDirectory();
}

void onExitSignal(int sig) {
    cleanUp(sig);
    _exit(signalExitCode);
}

// Ends the process the way the signal does by default, once it is cleaned up.
void onCrashSignal(int sig) {
    cleanUp(SIGTERM);
    signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    _exit(128 + sig);
}

// The terminal first, so that the report of the standard handler is seen.
void onTerminate() {
    cleanUp(SIGTERM);
    if (previousTerminate != nullptr) previousTerminate();
    std::abort();
}

// While one of our signals is handled the others wait: the cleanup runs once.
template <std::size_t N>
void install(void (*handler)(int), const int (&signals)[N]) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int sig : kExitSignals) sigaddset(&action.sa_mask, sig);
    for (int sig : kCrashSignals) sigaddset(&action.sa_mask, sig);
    for (int sig : signals) sigaction(sig, &action, nullptr);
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
    const std::string parent = tempDirectory();
    removeStaleRunDirectories(parent);
    std::string pattern = joinPath(parent, std::string(kRunPrefix) + std::to_string(getpid()) + "." +
                                               std::string(kRandomChars, 'X'));
    if (!faultAllows(FileOp::MakeDirectory) || mkdtemp(pattern.data()) == nullptr) {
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
    cleanedUp = 0;
    install(onExitSignal, kExitSignals);
    install(onCrashSignal, kCrashSignals);
    const std::terminate_handler previous = std::set_terminate(onTerminate);
    if (previous != onTerminate) previousTerminate = previous;
}

void cleanUpBeforeExit() { cleanUp(SIGTERM); }

void setRunningChild(int pid) { runningChild = pid; }

}  // namespace platform
