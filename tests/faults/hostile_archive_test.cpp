// Archives made to harm: a member that is a link (to any local file) or a
// device is never read as the list, and an archive that unpacks to more
// than the limit has its unpacker stopped. Real archives, built here.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "core_fixture.h"
#include "filelist/chosen_list.h"
#include "filelist/list_choice.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/process.h"
#include "ui/keys.h"

namespace {

using filelist::UnpackSlot;

// Runs a shell line of the test itself (building archives), quietly.
bool shell(const std::string& line) {
    return std::system(("(" + line + ") >/dev/null 2>&1").c_str()) == 0;
}

class HostileArchiveTest : public varo_test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        startDirectory = platform::currentDirectory();
        platform::changeDirectory(dir.path());
        keys.recordScreens(true);
    }
    void TearDown() override {
        filelist::UnpackDirs used;
        used.use(UnpackSlot::New);
        used.remove();
        platform::changeDirectory(startDirectory);
        CoreTest::TearDown();
    }
    std::string unpack(const std::string& archive, const std::string& command) {
        return filelist::unpackList(UnpackSlot::New, dir.file(archive), command, limit);
    }
    static std::string unpackDir() { return filelist::unpackDirectory(UnpackSlot::New); }

    std::string startDirectory;
    varo_test::TempDir dir;
    int64_t limit = 0;  // the unpacking's own: 4 GiB or the free space
};

// zip --symlinks stores the link itself; unzip makes it again.
TEST_F(HostileArchiveTest, ALinkMemberIsNeverReadAsTheList) {
    dir.write("SECRET.TXT", "PRIVATE\r\n");
    ASSERT_TRUE(shell("cd " + dir.path() + " && ln -s " + dir.file("SECRET.TXT") +
                      " LIST.TXT && zip -q --symlinks LINK.ZIP LIST.TXT && rm LIST.TXT"));
    keys.pushKey('x');  // closes the box
    EXPECT_EQ(unpack("LINK.ZIP", "unzip -o -qq"), "");
    EXPECT_TRUE(keys.sawText("The unpacked list is not a plain file!"));
    EXPECT_TRUE(keys.sawText("Links and devices are not read - check the archive."));
    EXPECT_EQ(platform::fileKind(platform::joinPath(unpackDir(), "LIST.TXT")),
              platform::FileKind::Link) << "the unpacker did make the link";

    // Among several members the operator's pick is judged the same way.
    dir.write("REAL.TXT", "FILE.ZIP  1000\r\n");
    ASSERT_TRUE(shell("cd " + dir.path() + " && ln -s " + dir.file("SECRET.TXT") +
                      " LIST.TXT && zip -q --symlinks TWO.ZIP LIST.TXT REAL.TXT"));
    platform::removeTree(unpackDir());
    keys.pushKeys({ui::key::kDown, ui::key::kEnter, 'x'});  // "..", then LIST.TXT
    EXPECT_EQ(unpack("TWO.ZIP", "unzip -o -qq"), "");
    EXPECT_TRUE(keys.sawText("The unpacked list is not a plain file!"));
}

// An unpacker that leaves a FIFO where the list should be.
TEST_F(HostileArchiveTest, AFifoIsRefused) {
    dir.write("fifo.sh", "#!/bin/sh\nmkfifo LIST.TXT\n");
    ASSERT_TRUE(shell("chmod +x " + dir.file("fifo.sh")));
    keys.pushKey('x');
    EXPECT_EQ(unpack("A.ZIP", dir.file("fifo.sh")), "");
    EXPECT_TRUE(keys.sawText("The unpacked list is not a plain file!"));
}

// A small bomb: 64 MiB of zeros in a zip of a few dozen KiB.
TEST_F(HostileArchiveTest, AnArchiveThatUnpacksPastTheLimitIsRefused) {
    ASSERT_TRUE(shell("cd " + dir.path() +
                      " && dd if=/dev/zero bs=1M count=64 2>/dev/null | zip -q BOMB.ZIP -"));
    limit = int64_t{12} << 20;
    keys.pushKey('x');
    EXPECT_EQ(unpack("BOMB.ZIP", "unzip -o -qq"), "");
    EXPECT_TRUE(keys.sawText("The archive unpacks to more than 12 MiB"));
    EXPECT_TRUE(keys.sawText("It is not viewed - unpack it by hand."));

    // Under the limit the same archive is unpacked.
    limit = int64_t{100} << 20;
    platform::removeTree(unpackDir());
    EXPECT_EQ(unpack("BOMB.ZIP", "unzip -o -qq"), platform::joinPath(unpackDir(), "-"));
}

// An unpacker that never stops writing is killed once it passes the limit.
TEST_F(HostileArchiveTest, AnUnpackerWritingForeverIsStopped) {
    dir.write("forever.sh", "#!/bin/sh\nexec dd if=/dev/zero of=LIST.TXT bs=64k\n");
    ASSERT_TRUE(shell("chmod +x " + dir.file("forever.sh")));
    limit = int64_t{1} << 20;
    keys.pushKey('x');
    EXPECT_EQ(unpack("A.ZIP", dir.file("forever.sh")), "");
    EXPECT_TRUE(keys.sawText("The archive unpacks to more than 1 MiB"));
    EXPECT_EQ(platform::currentDirectory(), dir.path());
}

TEST(ChildWatch, AStoppedChildIsKilledAndSaysSo) {
    int looks = 0;
    const platform::RunResult stopped =
        platform::runProgram({"sleep", "30"}, {.interval = std::chrono::milliseconds(10),
                                               .keepGoing = [&] { return ++looks < 3; }});
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.exitCode, 128 + SIGKILL);
    EXPECT_GE(looks, 3);
    const platform::RunResult ended =
        platform::runProgram({"true"}, {.keepGoing = [] { return true; }});
    EXPECT_FALSE(ended.stopped);
    EXPECT_EQ(ended.exitCode, 0);
}

}  // namespace

// A cut archive: the unpacker leaves part of the list and says it failed.
// What it left is not viewed, and the box names it and its status.
TEST_F(HostileArchiveTest, AnUnpackerThatFailsIsToldWithItsStatus) {
    dir.write("cut.sh", "#!/bin/sh\nprintf 'HALF.ZIP  10 cut\\r\\n' > LIST.TXT\nexit 3\n");
    ASSERT_TRUE(shell("chmod +x " + dir.file("cut.sh")));
    keys.pushKey('x');
    EXPECT_EQ(unpack("CUT.ZIP", dir.file("cut.sh")), "");
    EXPECT_TRUE(keys.sawText("Unpacking failed: cut.sh ended with exit status 3"));
    EXPECT_TRUE(keys.sawText("CUT.ZIP is not viewed"));

    // The command line is told the same two lines instead of a box.
    std::vector<std::string> told;
    platform::removeTree(unpackDir());
    EXPECT_EQ(filelist::unpackList(UnpackSlot::New, dir.file("CUT.ZIP"), dir.file("cut.sh"), 0,
                                   [&told](std::string_view line1, std::string_view line2) {
                                       told = {std::string(line1), std::string(line2)};
                                   }),
              "");
    EXPECT_EQ(told, (std::vector<std::string>{
                        "Unpacking failed: cut.sh ended with exit status 3",
                        "CUT.ZIP is not viewed"}));
}
