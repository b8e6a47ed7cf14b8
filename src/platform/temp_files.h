// Files of ours that must not outlive the program: files written under a
// temporary name before they are renamed into place, and flags such as a
// node's busy flag. Every way the program ends (a signal, an exception, an
// abort) removes the ones still held, so nothing half-made is left behind.
// A temporary name carries the process that made it, so that a later run
// can remove what a killed one left: "<name>.varo-<pid>-<n>.tmp".
#pragma once

#include <string>
#include <string_view>

namespace platform {

// A new temporary name for `name` in `directory` (an empty `name` gives
// ".varo-<pid>-<n>.tmp"): <n> counts up within this process, so no two
// names of one run are the same. No tosser, mailer or "*.msg" listing takes
// a name ending in ".tmp".
std::string temporaryPath(const std::string& directory, std::string_view name);

// The process that made a temporary name of that pattern; 0 for any other
// name.
long temporaryOwner(std::string_view name);

// Removes from `directory` the temporary files of that pattern whose process
// has gone: only names of the pattern, never a directory, never what a link
// names. Run before writing into a directory.
void removeStaleTempFiles(const std::string& directory);

// Holds one such file: when the guard ends without release() (a failed
// write, an exception going past), the file is removed; the exit path of a
// signal removes it too.
class TempFileGuard {
public:
    TempFileGuard() = default;
    // Registers a name that is about to be created, so that no signal can
    // come between its creation and its registration.
    explicit TempFileGuard(std::string path);
    ~TempFileGuard();
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;

    // Creates `path` as a new plain file holding `content`, never through a
    // link, and registers it in one step that no signal splits: a name that
    // was already there (another program's flag) is never registered, so it
    // is never removed. The file appears with its whole content at once.
    // False when nothing was made.
    bool createNew(const std::string& path, std::string_view content);

    // The file was renamed into place or removed: it is no longer ours to remove.
    void release();
    // Removes the file held now, as the end of the guard would.
    void removeNow();
    // A file is held.
    bool holds() const { return !path_.empty(); }

private:
    std::string path_;
    int slot_ = -1;  // in the registry the signal path reads; -1 when it was full
};

// Removes every file still held. Only unlink(), so a signal handler may call it.
void removeTempFilesInProgress();

// How many files are held (for tests).
int tempFilesInProgress();

}  // namespace platform
