// The private directory of this run: every file VARO makes for itself lies
// in it. It is removed when the program ends, also after SIGTERM, SIGINT and
// SIGHUP.
#pragma once

#include <functional>
#include <string>

namespace platform {

// The temporary directory: TEMP, else TMP, else TMPDIR, else /tmp.
std::string tempDirectory();

// Made on first use with mkdtemp, mode 0700; empty when it cannot be made.
const std::string& runDirectory();
void removeRunDirectory();

// Installs handlers for SIGTERM, SIGINT and SIGHUP that run `onSignal`
// (restoring the terminal, say), remove the run directory and exit with
// `exitCode`.
void installExitHandlers(std::function<void()> onSignal, int exitCode);

}  // namespace platform
