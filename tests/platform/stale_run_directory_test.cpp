// What killed runs leave in the temporary directory is cleared by the next
// run, and only that; a broken pipe clears it too.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/rundir.h"
#include "scratch_dir.h"

namespace {

bool exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// A pid that certainly runs no process: one of ours that has ended.
pid_t endedPid() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// Runs `body` in a child whose temporary directory is `tmp`; its exit code,
// or 128 + the signal that ended it.
int inChild(const std::string& tmp, void (*body)()) {
    const pid_t child = fork();
    if (child == 0) {
        unsetenv("TEMP");
        unsetenv("TMP");
        setenv("TMPDIR", tmp.c_str(), 1);
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

TEST(StaleRunDirectoryTest, OnlyOursOfEndedProcessesGo) {
    ScratchDir tmp;
    const std::string stale = tmp / ("varo." + std::to_string(endedPid()) + ".Ab3dE9");
    const std::string running = tmp / ("varo." + std::to_string(getpid()) + ".Zz9yX8");
    const std::string notOurs[] = {tmp / "varo.notapid", tmp / "varo.12.short", tmp / "other.1.abcdef"};
    for (const std::string& dir : {stale, running}) ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((stale + "/sorted.txt").c_str(), 0700), 0);
    for (const std::string& dir : notOurs) ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    // A link of our naming is never followed nor removed.
    const std::string link = tmp / ("varo." + std::to_string(endedPid()) + ".Lk1Lk1");
    ASSERT_EQ(symlink(tmp.path().c_str(), link.c_str()), 0);

    EXPECT_EQ(inChild(tmp.path(), [] { platform::runDirectory(); }), 0);

    EXPECT_FALSE(exists(stale));
    EXPECT_TRUE(exists(running));
    EXPECT_TRUE(exists(link));
    for (const std::string& dir : notOurs) EXPECT_TRUE(exists(dir)) << dir;
}

TEST(StaleRunDirectoryTest, ABrokenPipeEndsWith141AndLeavesNothing) {
    ScratchDir tmp;
    const int code = inChild(tmp.path(), [] {
        platform::installExitHandlers([] {}, 1);
        ASSERT_FALSE(platform::runDirectory().empty());
        int ends[2];
        if (pipe(ends) != 0) _exit(2);
        close(ends[0]);
        const char byte = 'x';
        (void)!write(ends[1], &byte, 1);  // the reader has gone
        _exit(3);
    });
    EXPECT_EQ(code, 128 + SIGPIPE);
    const std::vector<platform::DirEntry> left = platform::listDirectory(tmp.path(), "varo.*");
    EXPECT_TRUE(left.empty());
}

}  // namespace
