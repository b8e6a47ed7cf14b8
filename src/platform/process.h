// Running child programs: never through a shell unless running a command
// line through the interpreter is the job.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace platform {

enum class RunStatus { Ok, NotFound, NoMemory, OtherError };

struct RunResult {
    RunStatus status = RunStatus::Ok;
    int error = 0;        // errno of a failed start
    int exitCode = 0;     // of a program that ran
    std::string program;  // what could not be started
    bool stopped = false; // killed because the watch said so
};

// Looked at while a child runs: every `interval` `keepGoing` is asked, and
// when it answers false the child is killed (SIGKILL) and the result is
// `stopped`. It is asked once more after the child's end, so a child that
// ends between two looks is judged too.
struct RunWatch {
    std::chrono::milliseconds interval{50};
    std::function<bool()> keepGoing;
};

// Runs argv[0] (searched along PATH when it has no '/') with the further
// words as its arguments, and waits for it. As with system(), SIGINT and
// SIGQUIT from the terminal reach only the child while it runs. A child
// ended by a signal reports exitCode 128 + the signal number.
RunResult runProgram(const std::vector<std::string>& argv);
RunResult runProgram(const std::vector<std::string>& argv, const RunWatch& watch);

// This process's id, and whether a process of that id runs (files named
// after a process tell whether their maker is still at work).
long ownProcessId();
bool processRuns(long id);

// COMSPEC if it names a program that exists, else SHELL if it does, else
// /bin/sh.
std::string interpreterPath();
// interpreter "-c" "--" command: a command that starts with '-' is still the
// command. When the interpreter reports that it could not find the command
// (exit code 127) or not run it (126), that is a failed start of the command.
RunResult runCommand(const std::string& command);
// The interpreter with no arguments.
RunResult runInteractiveShell();

}  // namespace platform
