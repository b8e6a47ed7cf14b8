// The private directory of this run: every file VARO makes for itself lies
// in it. It is removed when the program ends, also after SIGTERM, SIGINT and
// SIGHUP. The same exit path restores the terminal, removes the temporary
// files in progress and ends a child program that is still running.
//
// The only process-wide mutable state of the program lives below the
// features, each piece because a signal handler or a test seam must reach it
// without being handed a reference:
// - here: the run directory, its owner, the exit code and the child being
//   waited for (the exit path of a signal removes and ends them);
// - platform/temp_files: the registry of files in progress (the same path
//   unlinks them, async-signal-safe);
// - platform/mapped_file: the mappings open now (the SIGBUS handler puts
//   zeros where a file cut short lost its bytes);
// - platform/faults: the fault seam (every write asks it, tests plan it);
// - platform/clock: the fixed clock (tests pin the time of messages);
// - platform/speaker: the beep count and the delays switch (tests);
// - ui/screen, ui/window, ui/keys, ui/menu and ui/terminal: the one terminal
//   and the kit's windows, keys and menu registry (the exit path restores the
//   terminal; ui::resetKit gives tests a fresh one);
// - ui/boxes: the error-box observer, which the screens' run sets so that
//   every error box shown, whoever opens it, reaches the run's log.
// Everything a feature keeps for the run belongs to app::Run.
#pragma once

#include <functional>
#include <string>

namespace platform {

// The temporary directory: TEMP, else TMP, else TMPDIR, else /tmp.
std::string tempDirectory();

// Made on first use with mkdtemp as "varo.<pid>.XXXXXX" in tempDirectory(),
// mode 0700, and removed at exit; empty when it cannot be made (the next call
// tries again). It belongs to the process that made it: a forked child gets
// its own and never removes its parent's. Before making it, the run
// directories of ours whose process has gone (a SIGKILL) are removed.
const std::string& runDirectory();
// Removes it with everything in it; the next runDirectory() makes a new one.
void removeRunDirectory();

// Installs the handlers of the ways out that the program does not choose:
// SIGTERM, SIGINT and SIGHUP run the cleanup and exit with `exitCode`;
// SIGQUIT, SIGABRT and std::terminate run it and then end as they would
// have (a core dump, say; a broken pipe ends with 141). The cleanup ends a running child (the signal
// passed on, a short wait, then SIGKILL), runs `onSignal` (restoring the
// terminal), removes the temporary files in progress and the run directory.
// It does work that is not async-signal-safe, on purpose: it ends the
// process, so nothing of the interrupted code runs again. It runs once.
void installExitHandlers(std::function<void()> onSignal, int exitCode);

// The same cleanup, for the program's own last words (an exception that
// reached main); it runs once however the program then ends.
void cleanUpBeforeExit();

// The child program being waited for, 0 when none: an exit signal is passed on to it.
void setRunningChild(int pid);

// How long an ended child is given before it is killed.
constexpr int kChildGraceMilliseconds = 2000;

}  // namespace platform
