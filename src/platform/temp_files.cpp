#include "platform/temp_files.h"

#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstring>

namespace platform {

namespace {

// A fixed table, because a signal handler reads it: no allocation, and a
// slot counts only once its path is complete. The program writes one or two
// such files at a time.
constexpr int kSlots = 8;

struct Slot {
    char path[PATH_MAX] = {};
    volatile sig_atomic_t used = 0;
};

Slot slots[kSlots];

int claimSlot(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kSlots; ++i) {
        if (slots[i].used) continue;
        std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
        slots[i].used = 1;
        return i;
    }
    return -1;
}

}  // namespace

TempFileGuard::TempFileGuard(std::string path) : path_(std::move(path)), slot_(claimSlot(path_)) {}

TempFileGuard::~TempFileGuard() {
    if (path_.empty()) return;
    // A cleanup, not one of the program's own removals: it bypasses the fault seam.
    ::unlink(path_.c_str());
    release();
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
