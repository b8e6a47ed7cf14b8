#include "platform/rundir.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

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
    platform::removeRunDirectory();

    const std::string path = platform::runDirectory();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.rfind(temp / "varo.", 0), 0u) << path;
    EXPECT_EQ(platform::runDirectory(), path);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    writeText(path + "/sorted.txt", "x");
    platform::removeRunDirectory();
    EXPECT_FALSE(pathExists(path));

    setenv("TEMP", (temp / "missing").c_str(), 1);
    EXPECT_EQ(platform::runDirectory(), "");
}

// Runs `child` in a forked process and returns its wait status.
template <typename Child>
int inChild(Child child) {
    pid_t pid = fork();
    if (pid == 0) {
        child();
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
    const std::string parents = platform::runDirectory();
    ASSERT_FALSE(parents.empty());

    int status = inChild([&] {
        const std::string& own = platform::runDirectory();
        writeText(temp / "child-path", own);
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
            platform::installExitHandlers([&] { writeText(temp / "restored", path); }, 1);
            if (write(ready[1], "r", 1) != 1) _exit(98);
            for (;;) pause();
        }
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
        unlink((temp / "restored").c_str());
    }
}

}  // namespace
