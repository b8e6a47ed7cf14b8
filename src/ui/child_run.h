// Running a child program on the plain terminal, for the shell, the mailer's
// rescan command and the unpackers alike: the full screen is left and the
// terminal cleared, the child runs, a failed start is reported there and a
// key waited for, and the screen comes back as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/process.h"
#include "ui/palette.h"

namespace ui {

struct PlainText {
    std::string text;  // CP437
    uint8_t attr = kAttrNormal;
};

struct ChildRun {
    // Starts the child and waits for its end.
    std::function<platform::RunResult()> start;
    // Written on the cleared terminal before the child starts.
    std::vector<PlainText> banner;
    // What a failed start prints; the interpreter's texts when unset.
    std::function<std::string(const platform::RunResult&)> failureText;
};

platform::RunResult runChild(const ChildRun& run);

// "can't find <program>", the memory text or the error number, each with its
// line end.
std::string interpreterFailureText(const platform::RunResult& result);

}  // namespace ui
