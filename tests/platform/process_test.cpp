/*
 * Runs real programs and checks what the caller gets back: the run status, the exit code, and the
 * errno of a start that failed. Many of the children are `sh -c` scripts, so a test can choose the
 * exit code, the signal or the file written. The interpreter tests steer the choice of shell
 * through COMSPEC, SHELL and PATH, which belong to the whole test process and therefore have to be
 * put back afterwards.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "as_nobody.h"
#include "scratch_dir.h"

namespace {

// Sets COMSPEC and SHELL for one test and puts them back.
class InterpreterVariables {
public:
    InterpreterVariables() {
        for (int i = 0; i < 2; ++i) {
            const char* value = std::getenv(kNames[i]);
            // Copied before unsetenv, because getenv's pointer refers to the environment itself.
            if (value) saved_[i] = value;
            unsetenv(kNames[i]);
        }
    }
    ~InterpreterVariables() {
        for (int i = 0; i < 2; ++i) {
            if (saved_[i]) {
                setenv(kNames[i], saved_[i]->c_str(), 1);
            } else {
                unsetenv(kNames[i]);
            }
        }
    }

private:
    static constexpr const char* kNames[2] = {"COMSPEC", "SHELL"};
    // One entry per name in `kNames`, by index. An empty optional means the variable was unset,
    // which differs from set to an empty string.
    std::optional<std::string> saved_[2];
};

TEST(Process, ArgumentsArriveWholeAndNeverThroughAShell) {
    ScratchDir dir;
    // Holds characters that a shell would split, expand or run; if one parsed the word, `$(touch
    // ...)` would create the file `pwned`.
    const std::string word = "a b; c $(touch " + (dir / "pwned") + ") 'q\" *";
    // The shell here only copies its first argument into the file named by its second.
    auto result = platform::runProgram(
        {"sh", "-c", "printf %s \"$1\" > \"$2\"", "sh", word, dir / "out.txt"});
    EXPECT_EQ(result.status, platform::RunStatus::Ok);
    EXPECT_EQ(result.exitCode, 0);
    // After `sh -c script` the next argument is `$0`, so the second "sh" only fills that place and
    // the word is `$1`. printf %s adds no line feed, so the comparison can be exact.
    EXPECT_EQ(readText(dir / "out.txt"), word);
    EXPECT_FALSE(pathExists(dir / "pwned"));
}

TEST(Process, ExitCodesAndStartFailures) {
    ScratchDir dir;
    auto exited = platform::runProgram({"sh", "-c", "exit 7"});
    // Ok means that the program was started, whatever its exit code; the other statuses below are
    // failed starts.
    EXPECT_EQ(exited.status, platform::RunStatus::Ok);
    EXPECT_EQ(exited.exitCode, 7);

    auto killed = platform::runProgram({"sh", "-c", "kill -KILL $$"});
    EXPECT_EQ(killed.status, platform::RunStatus::Ok);
    // A child ended by a signal is reported as 128 plus the signal number, as shells do: 128 + 9 =
    // 137.
    EXPECT_EQ(killed.exitCode, 128 + SIGKILL);

    for (const std::string& missing : {std::string("varo-no-such-unpacker"), dir / "nothing"}) {
        auto result = platform::runProgram({missing, "x.zip"});
        EXPECT_EQ(result.status, platform::RunStatus::NotFound) << missing;
        EXPECT_EQ(result.error, ENOENT);
    }

    writeText(dir / "plain", "not a program");
    // With no execute bit set, exec fails with EACCES, even for root. The file is there, so the
    // status must not be NotFound.
    chmod((dir / "plain").c_str(), 0644);
    auto refused = platform::runProgram({dir / "plain"});
    EXPECT_EQ(refused.status, platform::RunStatus::OtherError);
    EXPECT_EQ(refused.error, EACCES);
}

// exec's search along PATH ends with EACCES if it met a closed directory and found nothing
// elsewhere. Taken as it is, that would look like a program we may not run.
TEST(Process, ADirectoryOnPathWeMayNotEnterStillMeansNotFound) {
    ScratchDir dir;
    varo_test::runWherePermissionsBind({dir.path()}, [&] {
        ASSERT_TRUE(platform::makeDirectory(dir / "closed"));
        chmod((dir / "closed").c_str(), 0);
        const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", ((dir / "closed") + ":/usr/bin:/bin").c_str(), 1);
        EXPECT_EQ(platform::runProgram({"varo-no-such-unpacker"}).status,
                  platform::RunStatus::NotFound);
        // The closed directory must not end the search either: sh is found in a later entry.
        EXPECT_EQ(platform::runProgram({"sh", "-c", "exit 4"}).exitCode, 4);
        setenv("PATH", saved.c_str(), 1);
        // Opens the directory again, so that removing the scratch tree can look inside.
        chmod((dir / "closed").c_str(), 0700);
    });
}

TEST(Process, CtrlCOnTheTerminalReachesOnlyTheChild) {
    struct sigaction before {};
    sigaction(SIGINT, nullptr, &before);
    // The child sends SIGINT to VARO itself; VARO must live on.
    auto result = platform::runProgram({"sh", "-c", "kill -INT $PPID; exit 3"});
    // The script exits with 3 only after its kill, so getting that code shows that the parent
    // lived through the signal and went on waiting.
    EXPECT_EQ(result.exitCode, 3);
    struct sigaction after {};
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// COMSPEC goes before SHELL, and /bin/sh serves when neither is set. /bin/bash must be installed
// for this, as a shell that cannot be run is passed over.
TEST(Process, Interpreter) {
    InterpreterVariables vars;
    EXPECT_EQ(platform::interpreterPath(), "/bin/sh");
    setenv("SHELL", "/bin/bash", 1);
    EXPECT_EQ(platform::interpreterPath(), "/bin/bash");
    setenv("COMSPEC", "/bin/sh", 1);
    EXPECT_EQ(platform::interpreterPath(), "/bin/sh");

    EXPECT_EQ(platform::runCommand("exit 5").exitCode, 5);
    // With no arguments the interpreter reads commands from its input.
    setenv("COMSPEC", "false", 1);
    // `false` exits with 1, so that code shows that the program named by COMSPEC was the one
    // started.
    auto shell = platform::runInteractiveShell();
    EXPECT_EQ(shell.status, platform::RunStatus::Ok);
    EXPECT_EQ(shell.exitCode, 1);
}

// The same COMSPEC path is first missing, then present with mode 0644, then 0755; only the last is
// accepted, and SHELL or /bin/sh serves until then.
TEST(Process, InterpreterThatDoesNotExistIsPassedOver) {
    InterpreterVariables vars;
    ScratchDir dir;
    const std::string comspec = dir / "command.com";
    setenv("COMSPEC", comspec.c_str(), 1);
    setenv("SHELL", "varo-no-such-shell", 1);
    EXPECT_EQ(platform::interpreterPath(), "/bin/sh");
    setenv("SHELL", "bash", 1);
    EXPECT_EQ(platform::interpreterPath(), "bash");  // found along PATH
    writeText(comspec, "#!/bin/sh\n");
    chmod(comspec.c_str(), 0644);
    EXPECT_EQ(platform::interpreterPath(), "bash") << "not a program we may run";
    chmod(comspec.c_str(), 0755);
    EXPECT_EQ(platform::interpreterPath(), comspec);
}

// The interpreter ends its options before the command, so a command that
// starts with '-' runs; one that it cannot find or run is a failed start.
TEST(Process, CommandsThroughTheInterpreter) {
    InterpreterVariables vars;
    ScratchDir dir;
    // The script writes its first argument to a file beside itself, so `ran` tells both that it
    // was started and what it received.
    writeText(dir / "-rescan", "#!/bin/sh\necho \"$1\" > \"$(dirname \"$0\")/ran\"\n");
    chmod((dir / "-rescan").c_str(), 0755);
    writeText(dir / "plain", "not a program");
    chmod((dir / "plain").c_str(), 0644);
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir.path() + ":" + savedPath).c_str(), 1);
    for (const char* interpreter : {"/bin/sh", "/bin/bash"}) {
        setenv("COMSPEC", interpreter, 1);
        // Clears the first shell's result, which would otherwise let the second pass without
        // running the script.
        std::remove((dir / "ran").c_str());
        const auto dashed = platform::runCommand("-rescan now");
        EXPECT_EQ(dashed.status, platform::RunStatus::Ok) << interpreter;
        EXPECT_EQ(readText(dir / "ran"), "now\n") << interpreter;

        // The interpreter itself starts here and only the command fails. Shells report that as
        // exit code 127, or 126 for a file they cannot execute, yet the caller must see a failed
        // start with its errno.
        const auto missing = platform::runCommand("varo-no-such-rescan -r");
        EXPECT_EQ(missing.status, platform::RunStatus::NotFound) << interpreter;
        EXPECT_EQ(missing.error, ENOENT);
        EXPECT_EQ(missing.program, "varo-no-such-rescan -r");

        const auto refused = platform::runCommand(dir / "plain");
        EXPECT_EQ(refused.status, platform::RunStatus::OtherError) << interpreter;
        EXPECT_EQ(refused.error, EACCES);
        EXPECT_EQ(refused.program, dir / "plain");
    }
    setenv("PATH", savedPath.c_str(), 1);
}

}  // namespace
