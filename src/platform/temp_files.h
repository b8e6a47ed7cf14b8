// Files of ours being written under a temporary name before they are renamed
// into place. Every way the program ends (a signal, an exception, an abort)
// removes the ones still in progress, so nothing half-made is left behind.
#pragma once

#include <string>

namespace platform {

// Holds one such file from just after its creation: when the guard ends
// without release() (a failed write, an exception going past), the file is
// removed; the exit path of a signal removes it too.
class TempFileGuard {
public:
    explicit TempFileGuard(std::string path);
    ~TempFileGuard();
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;

    // The file was renamed into place: it is no longer ours to remove.
    void release();

private:
    std::string path_;
    int slot_ = -1;  // in the registry the signal path reads; -1 when it was full
};

// Removes every file still in progress. Only unlink(), so a signal handler
// may call it.
void removeTempFilesInProgress();

// How many files are in progress (for tests).
int tempFilesInProgress();

}  // namespace platform
