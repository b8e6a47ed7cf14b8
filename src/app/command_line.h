// VARO from scripts: `varo request`, `varo compare`, `varo lookup` and
// `varo nodelist` and `varo pending`, with --help and --version; --settings
// FILE and --log FILE before any command (or alone, and before `view LIST`,
// for the screens). The commands reuse the writers, the comparison and the
// lookups of the screens; what the screens would show in a box is printed
// instead, and nothing waits for a key.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/run.h"

namespace app {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // a file could not be written, a list not read
constexpr int kExitUsage = 2;   // a bad option, operand or address
constexpr int kExitRefused = 3; // the nodelist says the node takes no requests

// The words after the program name, as the parser understood them.
struct ParsedCommand {
    std::string command;  // "request", "compare", "lookup", "nodelist", "pending", "view",
                          // "screens" (run options alone), "help", "version"
    std::vector<std::pair<std::string, std::string>> options;  // name without "--", value
    std::vector<std::string> operands;
    std::string error;  // empty when the words were understood

    bool has(std::string_view option) const;
    std::string value(std::string_view option) const;
};

// Splits the words by the table of commands and their options: "--name
// value", "--name=value", "--" ends the options. The run's options
// (settings, log) stand before the command. An unknown command or
// option, a missing value or the wrong number of operands sets `error`.
ParsedCommand parseCommandLine(const std::vector<std::string>& words);

// What the screens start with when the words ask for them: no words, the
// run's options alone, or `view LIST` (the list's path made absolute);
// nothing for a command for scripts or words not understood.
struct ScreenStart {
    RunOptions options;
    std::string viewList;
};
std::optional<ScreenStart> screenStartOf(const std::vector<std::string>& words);

// Runs the command of `words` (the program name left out) on the screen
// bound now (a CommandLineBackend of app/command_backend.h in the program):
// results to `out`, errors and usage to `err`. Gives the exit code.
int runCommandLine(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

}  // namespace app
