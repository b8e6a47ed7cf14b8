#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cerrno>

#include "platform/env.h"
#include "platform/rundir.h"

extern char** environ;

namespace platform {

namespace {

// The interpreter's exit codes for a command it could not find or not run.
constexpr int kCommandNotFound = 127;
constexpr int kCommandNotExecutable = 126;

RunResult startFailure(int error, const std::string& program) {
    RunResult result;
    result.error = error;
    result.program = program;
    if (error == ENOENT) {
        result.status = RunStatus::NotFound;
    } else if (error == ENOMEM) {
        result.status = RunStatus::NoMemory;
    } else {
        result.status = RunStatus::OtherError;
    }
    return result;
}

// Like system(): while the child runs, Ctrl-C and Ctrl-\ on the terminal are
// the child's alone and do not end VARO; the child starts with them at their
// defaults and with no signal blocked.
class ChildSignals {
public:
    ChildSignals() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &savedInt_);
        sigaction(SIGQUIT, &ignore, &savedQuit_);
        posix_spawnattr_init(&attr_);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGQUIT);
        posix_spawnattr_setsigdefault(&attr_, &defaults);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attr_, &none);
        posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    }
    ~ChildSignals() {
        posix_spawnattr_destroy(&attr_);
        sigaction(SIGINT, &savedInt_, nullptr);
        sigaction(SIGQUIT, &savedQuit_, nullptr);
    }
    ChildSignals(const ChildSignals&) = delete;
    ChildSignals& operator=(const ChildSignals&) = delete;

    const posix_spawnattr_t* attributes() const { return &attr_; }

private:
    struct sigaction savedInt_ {};
    struct sigaction savedQuit_ {};
    posix_spawnattr_t attr_{};
};

// The program file for `name`, searched along PATH when it has no '/'. Our own
// search, not posix_spawnp's: that one reports EACCES, not "not found", as soon
// as PATH holds a directory we may not enter. Empty when nothing is there.
std::string programFile(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    const std::string path = getEnv("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
    std::string notExecutable;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(path.find(':', start), path.size());
        const std::string directory = path.substr(start, end - start);
        const std::string candidate = (directory.empty() ? "." : directory) + "/" + name;
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
            if (notExecutable.empty()) notExecutable = candidate;
        }
        if (end == path.size()) return notExecutable;
        start = end + 1;
    }
}

// A regular file we may run.
bool isProgram(const std::string& file) {
    struct stat info {};
    return !file.empty() && stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(file.c_str(), X_OK) == 0;
}

pid_t waitBlocking(pid_t child, int& status) {
    pid_t waited = 0;
    while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    return waited;
}

// Waits for the child's end, looking at the watch between two waits; a
// child the watch stops is killed and waited for.
pid_t waitWatching(pid_t child, int& status, const RunWatch& watch, bool& stopped) {
    if (!watch.keepGoing) return waitBlocking(child, status);
    const auto ms = watch.interval.count();
    const timespec step{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000};
    for (;;) {
        const pid_t waited = waitpid(child, &status, WNOHANG);
        if (waited != 0 && !(waited < 0 && errno == EINTR)) return waited;
        if (!watch.keepGoing()) {
            kill(child, SIGKILL);
            stopped = true;
            return waitBlocking(child, status);
        }
        nanosleep(&step, nullptr);
    }
}

}  // namespace

RunResult runProgram(const std::vector<std::string>& argv) { return runProgram(argv, RunWatch{}); }

RunResult runProgram(const std::vector<std::string>& argv, const RunWatch& watch) {
    if (argv.empty() || argv[0].empty()) return startFailure(ENOENT, "");
    const std::string program = programFile(argv[0]);
    if (program.empty()) return startFailure(ENOENT, argv[0]);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& word : argv) args.push_back(const_cast<char*>(word.c_str()));
    args.push_back(nullptr);

    ChildSignals signals;
    pid_t child = 0;
    // glibc reports a failed exec through this result, not through the child.
    const int error =
        posix_spawn(&child, program.c_str(), nullptr, signals.attributes(), args.data(), environ);
    if (error != 0) return startFailure(error, argv[0]);

    int status = 0;
    bool stopped = false;
    setRunningChild(child);  // an exit signal meanwhile ends the child too
    const pid_t waited = waitWatching(child, status, watch, stopped);
    setRunningChild(0);
    if (waited < 0) return startFailure(errno, argv[0]);
    RunResult result;
    result.stopped = stopped || (watch.keepGoing && !watch.keepGoing());
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.exitCode = 128 + WTERMSIG(status);  // as a shell reports it
    }
    return result;
}

std::string interpreterPath() {
    for (const char* name : {"COMSPEC", "SHELL"}) {
        std::optional<std::string> value = getEnv(name);
        if (value && !value->empty() && isProgram(programFile(*value))) return *value;
    }
    return "/bin/sh";
}

RunResult runCommand(const std::string& command) {
    RunResult result = runProgram({interpreterPath(), "-c", "--", command});
    if (result.status != RunStatus::Ok) return result;
    if (result.exitCode == kCommandNotFound) return startFailure(ENOENT, command);
    if (result.exitCode == kCommandNotExecutable) return startFailure(EACCES, command);
    return result;
}

RunResult runInteractiveShell() { return runProgram({interpreterPath()}); }

long ownProcessId() { return static_cast<long>(getpid()); }

bool processRuns(long id) {
    return id > 0 && (kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM);
}

}  // namespace platform
