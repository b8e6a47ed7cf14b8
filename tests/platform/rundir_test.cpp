/*
 * Follows the process's run directory from its making to its removal at a normal exit, a
 * terminating signal or a crash. Those endings would take the test process with them, so they
 * happen in forked children, which leave what they know in files of a ScratchDir that TEMP points
 * to. A byte through a pipe tells the parent that a child's handlers are in place. `afterHandlers`
 * and `expectCleanedUp` are used as a pair: the first runs a child to its end, the second reads
 * what it left.
 */
#include "platform/rundir.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>

#include "platform/process.h"
#include "platform/temp_files.h"
#include "scratch_dir.h"

namespace {

// Sets the temporary-directory variables for one test and puts them back.
class TempVariables {
public:
    TempVariables() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            saved_.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    ~TempVariables() {
        // Index i pairs a saved value with its name, so `saved_` must be filled in the order of
        // `kNames`, and the 3 must change with that array.
        for (std::size_t i = 0; i < 3; ++i) {
            if (saved_[i]) {
                setenv(kNames[i], saved_[i]->c_str(), 1);
            } else {
                unsetenv(kNames[i]);
            }
        }
    }

private:
    static constexpr const char* kNames[3] = {"TEMP", "TMP", "TMPDIR"};
    std::vector<std::optional<std::string>> saved_;
};

// The variables are set from the lowest rank up, each winning over those already set: /tmp with
// none, then TMPDIR, TMP and TEMP.
TEST(RunDirectory, TempDirectoryOrder) {
    TempVariables vars;
    EXPECT_EQ(platform::tempDirectory(), "/tmp");
    setenv("TMPDIR", "/c", 1);
    EXPECT_EQ(platform::tempDirectory(), "/c");
    setenv("TMP", "/b", 1);
    EXPECT_EQ(platform::tempDirectory(), "/b");
    setenv("TEMP", "", 1);  // set but empty: skipped
    EXPECT_EQ(platform::tempDirectory(), "/b");
    setenv("TEMP", "/a", 1);
    EXPECT_EQ(platform::tempDirectory(), "/a");
}

TEST(RunDirectory, MadeOncePrivateAndRemovedWithItsContents) {
    TempVariables vars;
    ScratchDir temp;
    setenv("TEMP", temp.path().c_str(), 1);
    // Drops a directory made earlier in this process; the path is kept between calls, so the new
    // TEMP would otherwise have no effect.
    platform::removeRunDirectory();

    const std::string path = platform::runDirectory();
    ASSERT_FALSE(path.empty());
    // rfind from position 0 can match only at the start, so this is a test for the prefix.
    EXPECT_EQ(path.rfind(temp / "varo.", 0), 0u) << path;
    EXPECT_EQ(platform::runDirectory(), path);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    writeText(path + "/sorted.txt", "x");
    platform::removeRunDirectory();
    EXPECT_FALSE(pathExists(path));

    // Where no directory can be made the path is empty. Callers have to check for that, since "" +
    // "/sorted.txt" would name a file in the root directory.
    setenv("TEMP", (temp / "missing").c_str(), 1);
    EXPECT_EQ(platform::runDirectory(), "");
}

// Runs `child` in a forked process and returns its wait status.
template <typename Child>
int inChild(Child child) {
    pid_t pid = fork();
    if (pid == 0) {
        child();
        // Reached only if `child` returns instead of ending the process. _exit skips the exit
        // handlers and keeps the child from running on into the remaining tests.
        _exit(99);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST(RunDirectory, RemovedAtExitButNeverTheParentsOne) {
    TempVariables vars;
    ScratchDir temp;
    setenv("TEMP", temp.path().c_str(), 1);
    platform::removeRunDirectory();
    // Made before the fork, so the child inherits the knowledge of a path that is not its own.
    const std::string parents = platform::runDirectory();
    ASSERT_FALSE(parents.empty());

    int status = inChild([&] {
        const std::string& own = platform::runDirectory();
        writeText(temp / "child-path", own);
        // std::exit and not _exit, since the removal under test is part of normal exit processing.
        // Code 1 means that the child got no directory or was handed the parent's.
        std::exit(own.empty() || own == parents ? 1 : 0);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(pathExists(parents));
    EXPECT_FALSE(pathExists(readText(temp / "child-path")));
    platform::removeRunDirectory();
}

TEST(RunDirectory, ExitSignalsRunTheCallbackAndRemoveIt) {
    TempVariables vars;
    ScratchDir temp;
    setenv("TEMP", temp.path().c_str(), 1);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            const std::string path = platform::runDirectory();
            writeText(path + "/work", "x");
            // The callback writes down the path, so the parent learns both that it ran and which
            // directory to look for. The 1 is the exit code expected below.
            platform::installExitHandlers([&] { writeText(temp / "restored", path); }, 1);
            // Written only after the handlers are installed; a signal any sooner would end the
            // child by default, without cleaning up.
            if (write(ready[1], "r", 1) != 1) _exit(98);
            for (;;) pause();
        }
        // With the parent's copy of the write end closed, the read below gets an end of file if
        // the child dies early, instead of waiting forever.
        close(ready[1]);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << sig;
        EXPECT_EQ(WEXITSTATUS(status), 1);
        const std::string path = readText(temp / "restored");
        EXPECT_FALSE(path.empty());
        EXPECT_FALSE(pathExists(path));
        // Removed so that the next signal cannot pass on this round's file.
        unlink((temp / "restored").c_str());
    }
}

// A child that has installed the handlers, made its run directory and a
// temporary file in progress, and then does `then`; returns its wait status.
template <typename Then>
int afterHandlers(const ScratchDir& temp, Then then) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        const std::string path = platform::runDirectory();
        writeText(temp / "run-path", path);
        writeText(temp / "in-progress", "half");
        // `static` keeps the guard registered until the process ends. A raised signal or abort
        // runs no destructors, so the file goes only if the handlers remove it.
        static platform::TempFileGuard guard(temp / "in-progress");
        platform::installExitHandlers([&] { writeText(temp / "restored", "yes"); }, 1);
        if (write(ready[1], "r", 1) != 1) _exit(98);
        then();
        // 97 tells that `then` returned and 98 that the ready byte could not be written; neither
        // can be taken for the 1 that the handlers exit with.
        _exit(97);
    }
    close(ready[1]);
    char byte = 0;
    const bool started = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    if (!started) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

void expectCleanedUp(const ScratchDir& temp, const std::string& how) {
    EXPECT_EQ(readText(temp / "restored"), "yes") << how;
    EXPECT_FALSE(pathExists(temp / "in-progress")) << how;
    const std::string path = readText(temp / "run-path");
    // An empty path would make the next check pass without looking at a directory.
    EXPECT_FALSE(path.empty()) << how;
    EXPECT_FALSE(pathExists(path)) << how;
    unlink((temp / "restored").c_str());
}

TEST(RunDirectory, CrashSignalsCleanUpAndThenEndAsTheyWould) {
    TempVariables vars;
    ScratchDir temp;
    setenv("TEMP", temp.path().c_str(), 1);
    struct Case {
        const char* how;
        // A plain function pointer, so the lambdas below cannot capture anything.
        void (*crash)();
        int signal;
    };
    const Case cases[] = {
        {"SIGQUIT", [] { raise(SIGQUIT); }, SIGQUIT},
        {"abort", [] { std::abort(); }, SIGABRT},
        {"terminate", [] { std::terminate(); }, SIGABRT},
    };
    for (const Case& c : cases) {
        const int status = afterHandlers(temp, [&] {
            rlimit none{0, 0};  // no core files from these
            setrlimit(RLIMIT_CORE, &none);
            c.crash();
        });
        // After the cleanup the process must still die by the signal and not leave with an exit
        // code, so that whoever started it sees a crash.
        ASSERT_TRUE(WIFSIGNALED(status)) << c.how << " status " << status;
        EXPECT_EQ(WTERMSIG(status), c.signal) << c.how;
        expectCleanedUp(temp, c.how);
    }
}

TEST(RunDirectory, TerminationEndsTheRunningChildFirst) {
    TempVariables vars;
    ScratchDir temp;
    setenv("TEMP", temp.path().c_str(), 1);
    // One child leaves when told; the other ignores SIGTERM, as an
    // interactive shell does, and is killed after the grace time. Each says
    // it started once its trap is set.
    const std::string started = "touch '" + (temp / "started") + "'; ";
    // `$0` is the path of the file `child`, passed after the script. The first script writes
    // "passed" there from its trap, the second its own pid. Both loop over short sleeps because a
    // shell runs a trap only once the current command has ended.
    for (const std::string& child :
         {"trap 'echo passed > \"$0\"; exit 0' TERM; " + started + "while :; do sleep 0.05; done",
          "trap '' TERM; echo $$ > \"$0\"; " + started + "while :; do sleep 0.05; done"}) {
        unlink((temp / "child").c_str());
        const int status = afterHandlers(temp, [&] {
            // Taken before the fork, as getpid in the helper would give the helper's own id.
            const pid_t parent = getpid();
            // The parent is held up in runProgram, so a helper process has to send the signal. It
            // waits for the trap at most 500 times 10 ms, about 5 seconds.
            if (fork() == 0) {
                // The terminating signal, once the child's trap is set.
                for (int i = 0; i < 500 && !pathExists(temp / "started"); ++i) usleep(10'000);
                kill(parent, SIGTERM);
                _exit(0);
            }
            platform::runProgram({"sh", "-c", child, temp / "child"});
        });
        // Left in place, it would let the next round's helper send its signal before the new trap
        // is set.
        unlink((temp / "started").c_str());
        ASSERT_TRUE(WIFEXITED(status)) << child;
        EXPECT_EQ(WEXITSTATUS(status), 1) << child;
        expectCleanedUp(temp, child);
        const std::string written = readText(temp / "child");
        if (written == "passed\n") continue;
        // The stubborn one: it must be gone, not left on the terminal.
        const pid_t stubborn = std::atoi(written.c_str());
        // atoi gives 0 for text that is no number, and kill with pid 0 addresses the whole process
        // group, so this check has to come first.
        ASSERT_GT(stubborn, 0) << written;
        // Signal 0 sends nothing and only asks whether the process exists; a child that was killed
        // but not yet reaped would still be found.
        EXPECT_NE(kill(stubborn, 0), 0) << "the child still runs";
    }
}

}  // namespace
