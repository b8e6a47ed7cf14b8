/*
 * Drives the fault plan that makes chosen file operations fail on demand, and the guards that
 * remove unfinished temporary files. The plan and its call counters belong to the whole process,
 * so the fixture clears them before and after each of its tests. A test prepares files, plans a
 * fault by kind, position and error, makes the calls, and then looks at the result, at errno and
 * at what is left on disk.
 */
#include "platform/faults.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/directory.h"
#include "platform/files.h"
#include "platform/temp_files.h"
#include "scratch_dir.h"

namespace {

class FaultSeam : public ::testing::Test {
protected:
    void SetUp() override { platform::resetFaults(); }
    void TearDown() override { platform::resetFaults(); }
    ScratchDir dir;
};

TEST_F(FaultSeam, EveryKindOfCallPassesThroughIt) {
    using platform::FileOp;
    struct Case {
        const char* what;
        FileOp op;
        bool (*call)(const ScratchDir&);
    };
    const Case cases[] = {
        {"create", FileOp::Create,
         [](const ScratchDir& d) {
             platform::BinaryFile f;
             return f.open(d / "new", platform::OpenMode::CreateNew);
         }},
        {"write", FileOp::Write,
         [](const ScratchDir& d) {
             platform::BinaryFile f;
             return f.open(d / "old", platform::OpenMode::Update) && f.write("x");
         }},
        {"rename", FileOp::Rename,
         [](const ScratchDir& d) { return platform::renameFile(d / "old", d / "moved"); }},
        {"remove", FileOp::Remove,
         [](const ScratchDir& d) { return platform::removeFile(d / "old"); }},
        {"directory", FileOp::MakeDirectory,
         [](const ScratchDir& d) { return platform::makeDirectory(d / "sub"); }},
        {"tree", FileOp::Remove,
         [](const ScratchDir& d) { return platform::removeTree(d / "tree"); }},
    };
    for (const Case& c : cases) {
        for (int error : {ENOSPC, EACCES, EIO, EXDEV}) {
            // The successful call at the end of a round renames, removes or overwrites what it
            // works on, so every round has to build the same starting state again.
            writeText(dir / "old", "old");
            ASSERT_TRUE(platform::makeDirectory(dir / "tree"));
            // The makeDirectory above passes through the seam too. Without this reset the
            // "directory" case would count two calls where one is expected.
            platform::resetFaults();
            platform::planFault({.op = c.op, .nth = 1, .error = error});
            // Cleared so that the value compared below can only come from the failing call.
            errno = 0;
            EXPECT_FALSE(c.call(dir)) << c.what;
            EXPECT_EQ(errno, error) << c.what;
            // The refused call is counted as well. The tree is an empty directory, so removing it
            // also takes just one Remove call.
            EXPECT_EQ(platform::faultCallCount(c.op), 1) << c.what;
            EXPECT_EQ(readText(dir / "old"), "old") << c.what;
            EXPECT_FALSE(pathExists(dir / "new") || pathExists(dir / "moved") ||
                         pathExists(dir / "sub"))
                << c.what;
            EXPECT_TRUE(pathExists(dir / "tree")) << c.what;
            platform::resetFaults();
            EXPECT_TRUE(c.call(dir)) << c.what << ": the next call goes through";
            // Results are ignored here: a case makes at most one of these, and removing the others
            // simply fails.
            platform::removeTree(dir / "tree");
            platform::removeFile(dir / "new");
            platform::removeFile(dir / "moved");
            platform::removeDirectory(dir / "sub");
        }
    }
}

TEST_F(FaultSeam, ThePlanPicksTheNthCallOfItsKindForSoManyCalls) {
    using platform::FileOp;
    platform::makeDirectory(dir / "a");  // counted before the plan: not part of it
    // Counting starts at the plan, so "b" is call 1 and succeeds, "c" and "d" are calls 2 and 3
    // and fail, and "e" is call 4 and succeeds.
    platform::planFault({.op = FileOp::MakeDirectory, .nth = 2, .error = ENOSPC, .times = 2});
    std::vector<bool> made;
    for (const char* name : {"b", "c", "d", "e"}) {
        writeText(dir / "f", "");
        platform::removeFile(dir / "f");  // another kind: not counted by the plan
        made.push_back(platform::makeDirectory(dir / name));
    }
    EXPECT_EQ(made, (std::vector<bool>{true, false, false, true}));
    // The counters run from the last reset, not from the plan: "a" and the four names of the loop
    // make 5, the two refused calls included.
    EXPECT_EQ(platform::faultCallCount(FileOp::MakeDirectory), 5);
    EXPECT_EQ(platform::faultCallCount(FileOp::Remove), 4);
    EXPECT_EQ(platform::faultCallCount(), 9);

    platform::resetFaults();
    platform::planFault({.nth = 3});  // Any: the third call of whatever kind
    EXPECT_TRUE(platform::makeDirectory(dir / "x"));
    EXPECT_TRUE(platform::removeDirectory(dir / "x"));
    // The directory "b" is left from the loop above. This is the third call since the plan, and
    // with no error or number of times given it fails once with EIO.
    EXPECT_FALSE(platform::removeDirectory(dir / "b"));
    EXPECT_EQ(errno, EIO);
    EXPECT_TRUE(platform::removeDirectory(dir / "b"));
}

TEST_F(FaultSeam, ATreeRemovalStoppedHalfWayCanBeDoneAgain) {
    ASSERT_TRUE(platform::makeDirectory(dir / "t"));
    for (const char* name : {"t/1", "t/2", "t/3"}) writeText(dir / name, "x");
    // The three files must go before their directory can, so the third removal is that of the last
    // file. Two files are gone by then, and the second removeTree has to start from what remains.
    platform::planFault({.op = platform::FileOp::Remove, .nth = 3, .error = EIO});
    EXPECT_FALSE(platform::removeTree(dir / "t"));
    EXPECT_TRUE(pathExists(dir / "t"));
    EXPECT_TRUE(platform::removeTree(dir / "t"));
    EXPECT_FALSE(pathExists(dir / "t"));
}

TEST(TempFiles, AGuardRemovesItsFileUnlessReleased) {
    ScratchDir dir;
    {
        writeText(dir / "given-up", "half");
        platform::TempFileGuard guard(dir / "given-up");
        EXPECT_EQ(platform::tempFilesInProgress(), 1);
    }
    EXPECT_FALSE(pathExists(dir / "given-up"));
    {
        writeText(dir / "done", "whole");
        platform::TempFileGuard guard(dir / "done");
        guard.release();
    }
    EXPECT_TRUE(pathExists(dir / "done"));
    EXPECT_EQ(platform::tempFilesInProgress(), 0);

    // The signal path removes every file still in progress.
    writeText(dir / "one", "");
    writeText(dir / "two", "");
    // Both guards outlive the emptying of the list, so their destructors run when their files are
    // already gone.
    platform::TempFileGuard one(dir / "one");
    platform::TempFileGuard two(dir / "two");
    EXPECT_EQ(platform::tempFilesInProgress(), 2);
    platform::removeTempFilesInProgress();
    EXPECT_FALSE(pathExists(dir / "one"));
    EXPECT_FALSE(pathExists(dir / "two"));
    EXPECT_EQ(platform::tempFilesInProgress(), 0);
}

}  // namespace
