// VARO on the terminal: bind the screen to it, make every way out restore
// it, and start. Always ends with exit code 1. With a command after its name
// it runs that for scripts instead, without a terminal.
#include <cstdio>
#include <exception>
#include <iostream>

#include "app/command_backend.h"
#include "app/command_line.h"
#include "app/run.h"
#include "app/startup.h"
#include "platform/rundir.h"
#include "ui/screen.h"
#include "ui/terminal/terminal_backend.h"

namespace {

int runCommand(int argc, char** argv) {
    app::CommandLineBackend backend(std::cerr);
    ui::initScreen(backend);
    platform::installExitHandlers([] {}, app::kExitFailed);
    int code = app::kExitFailed;
    try {
        code = app::runCommandLine({argv + 1, argv + argc}, std::cout, std::cerr);
    } catch (const std::exception& error) {
        std::cerr << "varo: " << error.what() << "\n";
    } catch (...) {
        std::cerr << "varo: unexpected error\n";
    }
    platform::cleanUpBeforeExit();
    std::cout.flush();
    return std::cout ? code : app::kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<app::ScreenStart> start = app::screenStartOf({argv + 1, argv + argc});
    if (!start) return runCommand(argc, argv);
    std::unique_ptr<ui::TerminalBackend> terminal = ui::TerminalBackend::create();
    if (!terminal) return 1;
    ui::initScreen(*terminal);
    platform::installExitHandlers(ui::restoreTerminal, 1);
    app::Run run;
    app::placeRun(run, app::settingsFactsOfRun(start->options.settings), start->options.log);
    run.quitHandler = platform::cleanUpBeforeExit;
    // Whatever escapes (a failed allocation, say) has unwound the writers,
    // which removed their files in progress; the terminal is put back before
    // the reason is told.
    try {
        app::startVaro(run, start->viewList);
    } catch (const std::exception& error) {
        platform::cleanUpBeforeExit();
        std::fprintf(stderr, "VARO: %s\n", error.what());
    } catch (...) {
        platform::cleanUpBeforeExit();
        std::fputs("VARO: unexpected error\n", stderr);
    }
    return 1;
}
