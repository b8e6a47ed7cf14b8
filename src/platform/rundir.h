// The private directory of this run: every file VARO makes for itself lies
// in it. It is removed when the program ends, also after SIGTERM, SIGINT and
// SIGHUP.
#pragma once

#include <functional>
#include <string>

namespace platform {

// The temporary directory: TEMP, else TMP, else TMPDIR, else /tmp.
std::string tempDirectory();

// Made on first use with mkdtemp as "varo.XXXXXX" in tempDirectory(), mode
// 0700, and removed at exit; empty when it cannot be made (the next call
// tries again). It belongs to the process that made it: a forked child gets
// its own and never removes its parent's.
const std::string& runDirectory();
// Removes it with everything in it; the next runDirectory() makes a new one.
void removeRunDirectory();

// Installs handlers for SIGTERM, SIGINT and SIGHUP that run `onSignal`
// (restoring the terminal, say), remove the run directory and exit with
// `exitCode`. The handler does work that is not async-signal-safe, on
// purpose: it ends the process, so nothing of the interrupted code runs again.
// The three signals are held back while one is handled.
void installExitHandlers(std::function<void()> onSignal, int exitCode);

}  // namespace platform
