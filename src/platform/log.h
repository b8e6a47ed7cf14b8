// The log: one line per event, appended to a file in the manner of the
// mailers' logs ("+ 21 Dec 04:10:33 [4711] text"), so an operator reads
// VARO's lines beside binkd's. '+' marks an event, '!' an error. A log that
// cannot be written never stops the work; the caller learns it once.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace platform {

enum class LogMark : char {
    Event = '+',
    Error = '!',
};

// One line, its line feed included. Control bytes in `text` become blanks,
// so that a name or path read from outside can never start a line of its
// own. Month names are English whatever the locale, as in the mailers' logs.
std::string logLine(LogMark mark, const ClockTime& when, long pid, std::string_view text);

enum class LogWrite {
    Written,
    FirstFailure,  // could not be written, for the first time: say so once
    Failed,        // could not be written, already said
    Off,           // no log
};

// Appends to `path` ("-" is standard error, "" no log). Each line opens the
// file anew (created 0644 when missing) with O_APPEND, so two programs'
// lines never overwrite each other, and with O_NOFOLLOW and a check that it
// is a plain file, so a link or a FIFO in its place is never written or
// waited on. Time from the clock (tests fix it), pid of this process.
class Log {
public:
    explicit Log(std::string path = {}) : path_(std::move(path)) {}

    LogWrite write(LogMark mark, std::string_view text);
    const std::string& path() const { return path_; }
    // errno of the last failure, for the message that names the path.
    int lastError() const { return lastError_; }
    // Told at the first line that could not be written, so that the one
    // who set it says so once (a box on the screens, a line on the command line).
    void setFailureNotice(std::function<void(const Log&)> notice) { notice_ = std::move(notice); }

private:
    bool appendLine(const std::string& line);

    std::string path_;
    std::function<void(const Log&)> notice_;
    bool failedBefore_ = false;
    int lastError_ = 0;
};

}  // namespace platform
