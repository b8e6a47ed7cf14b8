/*
 * Checks how temporary files are named, claimed and cleared away. The name carries the process id,
 * which `temporaryOwner` reads back and which lets `removeStaleTempFiles` tell the files of gone
 * processes from those of running ones. A TempFileGuard counts its file among those in progress,
 * and the file goes with the guard or, on the signal path, through `removeTempFilesInProgress`.
 */
#include "platform/temp_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/directory.h"
#include "scratch_dir.h"

namespace {

TEST(TempNames, CarryTheProcessAndACountAndEndInTmp) {
    const std::string pid = std::to_string(getpid());
    const std::string first = platform::temporaryPath("/x/outb", "00f00011.req");
    const std::string second = platform::temporaryPath("/x/outb", "00f00011.req");
    const std::string prefix = "/x/outb/00f00011.req.varo-" + pid + "-";
    EXPECT_EQ(first.rfind(prefix, 0), 0u) << first;
    EXPECT_TRUE(first.ends_with(".tmp")) << first;
    EXPECT_NE(first, second);
    EXPECT_EQ(platform::temporaryPath("/n", "").rfind("/n/.varo-" + pid + "-", 0), 0u);
    // temporaryOwner takes a bare file name, so the directory is cut off after the last slash.
    EXPECT_EQ(platform::temporaryOwner(first.substr(first.rfind('/') + 1)), getpid());
}

TEST(TempNames, OnlyOurPatternHasAnOwner) {
    // An owner of 0 means that the name is not ours. Both numbers must be plain digits, the case
    // must match and the pattern must end the name. The last `.varo-` counts:
    // "a.varo-1-2.tmp.varo-7-8.tmp" belongs to 7, not 1.
    const std::pair<const char*, long> cases[] = {
        {".varo-12-3.tmp", 12},
        {"VARO.SYS.varo-4567-1.tmp", 4567},
        {"00f00011.req.varo-99-100.tmp", 99},
        {"a.varo-1-2.tmp.varo-7-8.tmp", 7},
        {"VARO.SYS.XXXXXX", 0},       // the names of earlier versions are not known
        {".varo-12-3.tmp~", 0},
        {".varo-12-.tmp", 0},
        {".varo--3.tmp", 0},
        {".varo-12.tmp", 0},
        {".varo-1x-3.tmp", 0},
        {".varo-+1-3.tmp", 0},
        {"varo-12-3.tmp", 0},
        {".VARO-12-3.TMP", 0},
        {"2.msg", 0},
        {"", 0},
    };
    for (const auto& [name, owner] : cases) EXPECT_EQ(platform::temporaryOwner(name), owner) << name;
}

TEST(TempNames, StaleOnesOfGoneProcessesAreRemovedNothingElse) {
    ScratchDir dir;
    // A process id no process has (above the kernel's highest), a running one, our own.
    const std::string gone = "x.varo-99999999-1.tmp";
    // The parent of the test process stands for another process that is still running.
    const std::string running = "x.varo-" + std::to_string(getppid()) + "-1.tmp";
    const std::string ours = ".varo-" + std::to_string(getpid()) + "-1.tmp";
    for (const std::string& name : {gone, running, ours, std::string("x.tmp"),
                                    std::string("x.varo-99999999-1.tmp.keep")}) {
        writeText(dir / name, "x");
    }
    writeText(dir / "target", "theirs");
    ASSERT_EQ(symlink("target", (dir / ".varo-99999999-2.tmp").c_str()), 0);
    // A directory stays even under a stale name; only files and links are removed.
    ASSERT_EQ(mkdir((dir / ".varo-99999999-3.tmp").c_str(), 0700), 0);

    platform::removeStaleTempFiles(dir.path());
    EXPECT_FALSE(pathExists(dir / gone));
    EXPECT_FALSE(pathExists(dir / ".varo-99999999-2.tmp")) << "the link itself goes";
    EXPECT_EQ(readText(dir / "target"), "theirs");
    for (const std::string& name : {running, ours, std::string("x.tmp"),
                                    std::string("x.varo-99999999-1.tmp.keep"),
                                    std::string(".varo-99999999-3.tmp")}) {
        EXPECT_TRUE(pathExists(dir / name)) << name;
    }
}

TEST(TempFlags, MadeNewAndRegisteredOrNotAtAll) {
    ScratchDir dir;
    {
        // Both guards end with this block: `flag` takes its file along, while `other`, which never
        // held one, must leave both names in place.
        platform::TempFileGuard flag;
        ASSERT_TRUE(flag.createNew(dir / "n.bsy", "varo 1\n"));
        EXPECT_TRUE(flag.holds());
        EXPECT_EQ(platform::tempFilesInProgress(), 1);
        EXPECT_EQ(readText(dir / "n.bsy"), "varo 1\n");

        // Another's flag, or a link, is never made ours: it stays when we go.
        platform::TempFileGuard other;
        EXPECT_FALSE(other.createNew(dir / "n.bsy", "varo 2\n"));
        EXPECT_FALSE(other.holds());
        writeText(dir / "target", "theirs");
        ASSERT_EQ(symlink("target", (dir / "link.bsy").c_str()), 0);
        EXPECT_FALSE(other.createNew(dir / "link.bsy", ""));
        // The two failed attempts registered nothing, so only the first guard's file counts.
        EXPECT_EQ(platform::tempFilesInProgress(), 1);
    }
    EXPECT_FALSE(pathExists(dir / "n.bsy"));
    EXPECT_TRUE(pathExists(dir / "link.bsy"));
    EXPECT_EQ(readText(dir / "target"), "theirs");
    EXPECT_EQ(platform::tempFilesInProgress(), 0);

    // The signal path removes a flag that is held.
    platform::TempFileGuard flag;
    ASSERT_TRUE(flag.createNew(dir / "m.bsy", ""));
    platform::removeTempFilesInProgress();
    EXPECT_FALSE(pathExists(dir / "m.bsy"));
    // The file is already gone, so the guard gives up its claim before it is destroyed.
    flag.release();
}

}  // namespace
