/*
 * Formats a line in memory, then opens, appends to and closes the file for it, so no descriptor is
 * held between lines. A failure travels up as false with errno beside it, which write() keeps in
 * lastError_. The first failure also runs the notice; failedBefore_ is not cleared by a later
 * success, so the notice runs at most once.
 */
#include "platform/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>

#include "platform/faults.h"

namespace platform {
namespace {

constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The log file opened for one append; -1 with errno set when it may not be.
int openForAppend(const std::string& path) {
    if (!faultAllows(FileOp::Create)) return -1;
    const int fd = ::open(
        path.c_str(),
        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    struct stat info {};
    // Checked on the open descriptor, not the path, so the file tested is the one written.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        // Set after close(), which may change errno itself.
        errno = EINVAL;
        return -1;
    }
    return fd;
}

}  // namespace

std::string logLine(LogMark mark, const ClockTime& when, long pid, std::string_view text) {
    // 12 gives index 11; 0 or 13 falls back to index 0 instead of reading outside the table.
    const int month = when.month >= 1 && when.month <= 12 ? when.month - 1 : 0;
    char head[64];
    std::snprintf(head, sizeof head, "%c %02d %s %02d:%02d:%02d [%ld] ", static_cast<char>(mark),
                  when.day, kMonths[month], when.hour, when.minute, when.second, pid);
    std::string line = head;
    // Without the cast, a signed char from 0x80 up would be negative and turn UTF-8 text into
    // blanks.
    for (char c : text) line += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
    line += '\n';
    return line;
}

LogWrite Log::write(LogMark mark, std::string_view text) {
    if (path_.empty()) return LogWrite::Off;
    if (appendLine(logLine(mark, now(), static_cast<long>(getpid()), text))) {
        return LogWrite::Written;
    }
    // Taken before the notice runs, which may change errno and may ask for lastError().
    lastError_ = errno;
    const bool first = !failedBefore_;
    failedBefore_ = true;
    if (!first) return LogWrite::Failed;
    if (notice_) notice_(*this);
    return LogWrite::FirstFailure;
}

bool Log::appendLine(const std::string& line) {
    if (path_ == "-") return faultAllows(FileOp::Write) && writeAll(STDERR_FILENO, line);
    const int fd = openForAppend(path_);
    if (fd < 0) return false;
    bool written = faultAllows(FileOp::Write) && writeAll(fd, line);
    // Kept because close() may overwrite it; a failed close replaces it only when the write had
    // succeeded.
    int error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    errno = error;
    return written;
}

}  // namespace platform
