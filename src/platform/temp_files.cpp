#include "platform/temp_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/directory.h"
#include "platform/faults.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text.h"

namespace platform {

namespace {

constexpr std::string_view kMarker = ".varo-";
constexpr std::string_view kSuffix = ".tmp";

// A fixed table, because a signal handler reads it: no allocation, and a
// slot counts only once its path is complete. The program holds a few such
// files at a time: a busy flag, a poll, a temporary file.
constexpr int kSlots = 8;

struct Slot {
    char path[PATH_MAX] = {};
    volatile sig_atomic_t used = 0;
};

Slot slots[kSlots];
long namesMade = 0;

int claimSlot(const std::string& path) {
    if (path.empty() || path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kSlots; ++i) {
        if (slots[i].used) continue;
        std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
        slots[i].used = 1;
        return i;
    }
    return -1;
}

// The exit signals wait while a file is made and registered.
class ExitSignalsHeld {
public:
    ExitSignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaddset(&held, sig);
        sigprocmask(SIG_BLOCK, &held, &saved_);
    }
    ~ExitSignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
    ExitSignalsHeld(const ExitSignalsHeld&) = delete;
    ExitSignalsHeld& operator=(const ExitSignalsHeld&) = delete;

private:
    sigset_t saved_{};
};

bool writeAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

std::string temporaryPath(const std::string& directory, std::string_view name) {
    return joinPath(directory, std::string(name) + std::string(kMarker) +
                                   std::to_string(ownProcessId()) + "-" +
                                   std::to_string(++namesMade) + std::string(kSuffix));
}

long temporaryOwner(std::string_view name) {
    if (!name.ends_with(kSuffix)) return 0;
    name.remove_suffix(kSuffix.size());
    const std::size_t marker = name.rfind(kMarker);
    if (marker == std::string_view::npos) return 0;
    name.remove_prefix(marker + kMarker.size());
    const std::size_t dash = name.find('-');
    if (dash == std::string_view::npos || digitsNumber(name.substr(dash + 1)) == 0) return 0;
    return digitsNumber(name.substr(0, dash));
}

void removeStaleTempFiles(const std::string& directory) {
    for (const DirEntry& entry : listDirectory(directory, "*.tmp")) {
        const long owner = temporaryOwner(entry.name);
        if (owner == 0 || owner == ownProcessId() || processRuns(owner)) continue;
        const std::string path = joinPath(directory, entry.name);
        struct stat info {};
        // unlink() removes a link itself, never what it names; a directory stays.
        if (lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) removeFile(path);
    }
}

TempFileGuard::TempFileGuard(std::string path) : path_(std::move(path)), slot_(claimSlot(path_)) {}

TempFileGuard::~TempFileGuard() { removeNow(); }

void TempFileGuard::removeNow() {
    if (path_.empty()) return;
    // A cleanup, not one of the program's own removals: it bypasses the fault
    // seam, and leaves errno telling why the write it cleans up after failed.
    const int error = errno;
    ::unlink(path_.c_str());
    errno = error;
    release();
}

bool TempFileGuard::createNew(const std::string& path, std::string_view content) {
    if (!path_.empty()) return false;
    // Written whole under a temporary name first and then linked to its own
    // name, which fails when that is taken: the file never exists without
    // its content, not even after a SIGKILL.
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const TempFileGuard written(temporaryPath(directory, name));
    if (!faultAllows(FileOp::Create)) return false;
    const int fd = ::open(written.path_.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return false;
    bool ok = faultAllows(FileOp::Write) && writeAll(fd, content);
    ok = ::close(fd) == 0 && ok;
    if (!ok) return false;
    const ExitSignalsHeld held;
    // link() never follows a link of the new name, and never replaces it.
    if (::link(written.path_.c_str(), path.c_str()) != 0) return false;
    path_ = path;
    slot_ = claimSlot(path_);
    return true;
}

void TempFileGuard::release() {
    if (slot_ >= 0) slots[slot_].used = 0;
    slot_ = -1;
    path_.clear();
}

void removeTempFilesInProgress() {
    for (Slot& slot : slots) {
        if (!slot.used) continue;
        ::unlink(slot.path);
        slot.used = 0;
    }
}

int tempFilesInProgress() {
    int count = 0;
    for (const Slot& slot : slots) count += slot.used ? 1 : 0;
    return count;
}

}  // namespace platform
