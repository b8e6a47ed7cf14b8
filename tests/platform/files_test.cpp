/*
 * Exercises the buffered binary file and the whole-file operations: rename, replace, write new,
 * read and time stamp. Each test works in a scratch directory, sets up its files there, makes the
 * call, and then reads the disk again to see both the result and what must have stayed untouched.
 * Links, FIFOs and devices stand under the names in several tests, because an open or a
 * replacement must not reach through them. Tests that plan faults reset the process-wide plan
 * before counting and again at the end.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <vector>

#include "as_nobody.h"
#include "platform/directory.h"
#include "platform/faults.h"
#include "platform/temp_files.h"
#include "scratch_dir.h"

namespace {

// Reads a file to its end in pieces of at most maxBytes and returns their sizes. When pieces is
// given, the texts are appended to it without clearing it first, so a caller using it twice must
// empty it in between. A false return from readPiece ends the loop and must leave the piece empty.
std::vector<std::size_t> pieceSizes(const std::string& path, std::size_t maxBytes,
                                    std::vector<std::string>* pieces = nullptr) {
    platform::BinaryFile file;
    EXPECT_TRUE(file.open(path, platform::OpenMode::Read));
    std::vector<std::size_t> sizes;
    std::string piece;
    while (file.readPiece(piece, maxBytes)) {
        sizes.push_back(piece.size());
        if (pieces) pieces->push_back(piece);
    }
    EXPECT_TRUE(piece.empty());
    return sizes;
}

TEST(BinaryFile, ReadPieceSplitsLongLinesAndKeepsLineEnds) {
    ScratchDir dir;
    using Sizes = std::vector<std::size_t>;

    writeText(dir / "long", std::string(250, 'x') + "\r\n");
    // 250 letters and the two bytes of the line end make 252: two full pieces take 238 and leave
    // 14.
    EXPECT_EQ(pieceSizes(dir / "long", 119), (Sizes{119, 119, 14}));

    writeText(dir / "edge", std::string(118, 'x') + "\r\nnext\r\n");
    std::vector<std::string> pieces;
    // The 118 letters and the CR fill the first piece exactly, so the LF comes alone in the
    // second. A CR LF pair can therefore be split between two pieces, and a caller joining pieces
    // has to allow for that.
    EXPECT_EQ(pieceSizes(dir / "edge", 119, &pieces), (Sizes{119, 1, 6}));
    EXPECT_EQ(pieces[0].back(), '\r');
    EXPECT_EQ(pieces[1], "\n");

    // No translation: NUL, the DOS end-of-file mark and a last line without LF.
    writeText(dir / "raw", std::string("a\0\x1A\n", 4) + "tail");
    pieces.clear();
    EXPECT_EQ(pieceSizes(dir / "raw", 119, &pieces), (Sizes{4, 4}));
    // The length is given because a string made from the bare literal would end at the NUL after
    // the "a".
    EXPECT_EQ(pieces[0], std::string("a\0\x1A\n", 4));

    writeText(dir / "empty", "");
    EXPECT_EQ(pieceSizes(dir / "empty", 119), Sizes{});

    platform::BinaryFile file;
    ASSERT_TRUE(file.open(dir / "long", platform::OpenMode::Read));
    std::string line;
    ASSERT_TRUE(file.readLine(line));
    // The line keeps its CR LF, hence 252 and not 250.
    EXPECT_EQ(line.size(), 252u);
    EXPECT_EQ(file.tell(), 252);
    // A read at the end fails and leaves the position where it was.
    EXPECT_FALSE(file.readLine(line));
    EXPECT_EQ(file.tell(), 252);
}

TEST(BinaryFile, OpenModes) {
    ScratchDir dir;
    const std::string path = dir / "f";
    platform::BinaryFile file;
    // Read and Update need an existing file. The failed opens leave the object usable for the next
    // open.
    EXPECT_FALSE(file.open(path, platform::OpenMode::Read));
    EXPECT_FALSE(file.open(path, platform::OpenMode::Update));

    ASSERT_TRUE(file.open(path, platform::OpenMode::CreateNew));
    EXPECT_TRUE(file.write("hello"));
    EXPECT_TRUE(file.close());
    // CreateNew refuses a name that is taken and does not touch the contents.
    EXPECT_FALSE(file.open(path, platform::OpenMode::CreateNew));
    EXPECT_EQ(readText(path), "hello");

    // Update starts at the first byte and cuts nothing off, so one letter written turns "hello"
    // into "Jello".
    ASSERT_TRUE(file.open(path, platform::OpenMode::Update));
    EXPECT_TRUE(file.write("J"));
    EXPECT_TRUE(file.close());
    EXPECT_EQ(readText(path), "Jello");

    // Create, unlike Update, empties a file that is already there.
    ASSERT_TRUE(file.open(path, platform::OpenMode::Create));
    EXPECT_EQ(file.length(), 0);
    EXPECT_TRUE(file.close());

    for (auto mode : {platform::OpenMode::Read, platform::OpenMode::Update,
                      platform::OpenMode::Create, platform::OpenMode::CreateNew}) {
        EXPECT_FALSE(file.open(dir.path(), mode));
        EXPECT_FALSE(file.isOpen());
    }
}

TEST(BinaryFile, MixedReadWriteSeekTruncate) {
    ScratchDir dir;
    platform::BinaryFile file;
    ASSERT_TRUE(file.open(dir / "f", platform::OpenMode::Create));
    // The word goes out low byte first, as 0x83 and then 0x09, which the raw contents at the end
    // of the test show.
    EXPECT_TRUE(file.writeWord(0x0983));
    EXPECT_TRUE(file.write("abcdef"));
    EXPECT_EQ(file.length(), 8);  // counts data still in the buffer
    EXPECT_EQ(file.tell(), 8);

    ASSERT_TRUE(file.seek(0));
    bool ok = false;
    EXPECT_EQ(file.readWord(&ok), 0x0983);
    EXPECT_TRUE(ok);
    char c = 0;
    // The word took bytes 0 and 1. The read of "a" moves from 2 to 3, the "B" written replaces the
    // "b" at 3, and the next read takes the "c" at 4, leaving the position at 5. A buffer not
    // synchronised between reading and writing would put the "B" in the wrong place.
    EXPECT_EQ(file.read(&c, 1), 1u);
    EXPECT_EQ(c, 'a');
    // Writing straight after reading, and reading straight after writing.
    EXPECT_TRUE(file.write("B"));
    EXPECT_EQ(file.read(&c, 1), 1u);
    EXPECT_EQ(c, 'c');
    EXPECT_EQ(file.tell(), 5);
    // The cut is made at the current position, so "def" is dropped and the position becomes the
    // end of the file.
    EXPECT_TRUE(file.truncateHere());
    EXPECT_EQ(file.length(), 5);
    EXPECT_TRUE(file.atEnd());
    EXPECT_EQ(file.tell(), 5);

    // A word that cannot be read gives 0, which is also a valid word, so only the flag tells the
    // two apart.
    EXPECT_EQ(file.readWord(&ok), 0);
    EXPECT_FALSE(ok);
    ASSERT_TRUE(file.seek(2));
    EXPECT_FALSE(file.atEnd());
    EXPECT_EQ(file.tell(), 2);
    // readAll starts at the current position, not at the beginning: after the seek to 2 it returns
    // the three bytes behind the word.
    EXPECT_EQ(file.readAll(), (std::vector<uint8_t>{'a', 'B', 'c'}));
    EXPECT_EQ(file.tell(), 5);
    EXPECT_TRUE(file.close());
    EXPECT_EQ(readText(dir / "f"),
              "\x83\x09"
              "aBc");
}

TEST(BinaryFile, CloseReportsAFailedWrite) {
    ScratchDir dir;
    platform::BinaryFile file;
    // A file-size limit of 0 makes the flush at the close fail, as a full disk would.
    struct sigaction ignore {
    }, previous{};
    // By default SIGXFSZ ends the process when a write passes the size limit. Ignored, it lets the
    // write fail with an error the file can report.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    ASSERT_TRUE(file.open(dir / "f", platform::OpenMode::Create));
    rlimit none = saved;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &none);
    // The results are kept and checked only after the limit is restored. The limit holds for the
    // whole process, so a failure message going to a file could not be written either.
    const bool buffered = file.write("x");  // the failure shows at the flush
    const bool closed = file.close();
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_TRUE(buffered);
    EXPECT_FALSE(closed);

    platform::resetFaults();
    ASSERT_TRUE(file.open(dir / "f", platform::OpenMode::Create));
    // Here the fault hits the second write call itself, without waiting for the buffer to be
    // flushed.
    platform::planFault({.op = platform::FileOp::Write, .nth = 2, .error = ENOSPC});
    EXPECT_TRUE(file.write("a"));
    EXPECT_FALSE(file.write("b"));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_TRUE(file.failed());
    // The failure is remembered: the close reports it even though the error was already returned
    // by the write.
    EXPECT_FALSE(file.close());
    platform::resetFaults();
}

TEST(BinaryFile, OnlyPlainFilesOpenAndNothingWaits) {
    ScratchDir dir;
    // Opening a FIFO for reading normally waits until something opens it for writing, and nothing
    // does so here.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    ASSERT_TRUE(platform::makeDirectory(dir / "directory"));
    // /dev/zero has no end, so a read of the whole file would never finish if this open were
    // allowed.
    ASSERT_EQ(symlink("/dev/zero", (dir / "zero-link").c_str()), 0);
    alarm(20);  // an open that waits for a writer ends the test program
    for (const std::string& path :
         {dir / "fifo", dir / "directory", dir / "zero-link", std::string("/dev/null")}) {
        for (platform::OpenMode mode :
             {platform::OpenMode::Read, platform::OpenMode::Update, platform::OpenMode::Create}) {
            platform::BinaryFile file;
            EXPECT_FALSE(file.open(path, mode)) << path << " mode " << static_cast<int>(mode);
        }
    }
    alarm(0);
    struct stat info {};
    // lstat looks at the name itself. The Create mode in the loop must not have put a plain file
    // in place of the FIFO.
    ASSERT_EQ(lstat((dir / "fifo").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "left as it was";
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(platform::readFile(dir / "fifo", bytes));
}

TEST(BinaryFile, RecreateReplacesWhateverHasTheNameAndFollowsNoLink) {
    ScratchDir dir;
    writeText(dir / "target", "keep");
    ASSERT_EQ(symlink((dir / "target").c_str(), (dir / "link").c_str()), 0);
    // A hard link shares its contents with the target, so writing in place under this name would
    // change "target" too.
    ASSERT_EQ(link((dir / "target").c_str(), (dir / "hard").c_str()), 0);
    for (const char* name : {"link", "hard", "new"}) {
        platform::BinaryFile file;
        ASSERT_TRUE(file.open(dir / name, platform::OpenMode::Recreate)) << name;
        EXPECT_TRUE(file.write("fresh"));
        EXPECT_TRUE(file.close());
        struct stat info {};
        ASSERT_EQ(lstat((dir / name).c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode)) << name;
        // A count of 1 shows that the name now belongs to a file of its own. Had "hard" been
        // emptied and rewritten in place, the count would still be above 1.
        EXPECT_EQ(info.st_nlink, 1u) << name;
        EXPECT_EQ(readText(dir / name), "fresh");
    }
    EXPECT_EQ(readText(dir / "target"), "keep");
}

TEST(BinaryFile, ReadLineHasABound) {
    ScratchDir dir;
    writeText(dir / "endless", std::string(platform::kMaxLineBytes * 2 + 5, 'x'));
    // With no line feed in the file, the bound alone ends a piece: two full ones and the 5 bytes
    // left over.
    EXPECT_EQ(pieceSizes(dir / "endless", platform::kMaxLineBytes),
              (std::vector<std::size_t>{platform::kMaxLineBytes, platform::kMaxLineBytes, 5}));
    platform::BinaryFile file;
    ASSERT_TRUE(file.open(dir / "endless", platform::OpenMode::Read));
    std::string line;
    ASSERT_TRUE(file.readLine(line));
    // A line longer than the bound comes back cut, not as an error, so a file without line ends
    // cannot make the string grow without limit.
    EXPECT_EQ(line.size(), platform::kMaxLineBytes);
}

TEST(BinaryFile, MoveHandsTheOpenFileOver) {
    ScratchDir dir;
    platform::BinaryFile first;
    ASSERT_TRUE(first.open(dir / "f", platform::OpenMode::Create));
    platform::BinaryFile second(std::move(first));
    EXPECT_FALSE(first.isOpen());
    EXPECT_TRUE(second.write("x"));
    // The file goes back to the object it was first moved from, which must be usable again. The
    // byte written in between still has to reach the disk at the close.
    first = std::move(second);
    EXPECT_TRUE(first.close());
    EXPECT_EQ(readText(dir / "f"), "x");
}

TEST(Files, RenameNeverOverwrites) {
    ScratchDir dir;
    writeText(dir / "a.tmp", "new");
    writeText(dir / "2.msg", "old");
    // A plain POSIX rename silently replaces an existing target, so this refusal has to come from
    // renameFile itself.
    EXPECT_FALSE(platform::renameFile(dir / "a.tmp", dir / "2.msg"));
    EXPECT_EQ(readText(dir / "2.msg"), "old");
    EXPECT_TRUE(platform::renameFile(dir / "a.tmp", dir / "3.msg"));
    EXPECT_EQ(readText(dir / "3.msg"), "new");
    EXPECT_FALSE(platform::fileExists(dir / "a.tmp"));
}

TEST(Files, ExistsAndIsDirectory) {
    ScratchDir dir;
    writeText(dir / "f", "");
    // The link is made before "sub" exists. fileExists looks at the name alone, while isDirectory
    // follows the link, so its answer changes once the directory is made.
    ASSERT_EQ(symlink((dir / "sub").c_str(), (dir / "link").c_str()), 0);
    EXPECT_TRUE(platform::fileExists(dir / "link"));  // dangling, but the name is taken
    EXPECT_FALSE(platform::isDirectory(dir / "link"));
    ASSERT_TRUE(platform::makeDirectory(dir / "sub"));
    EXPECT_TRUE(platform::isDirectory(dir / "link"));
    EXPECT_FALSE(platform::isDirectory(dir / "f"));
    EXPECT_TRUE(platform::removeFile(dir / "f"));
    EXPECT_FALSE(platform::fileExists(dir / "f"));
    EXPECT_FALSE(platform::removeFile(dir / "f"));
}

TEST(Files, ReplaceFileKeepsModeAndLeavesNoTemporary) {
    ScratchDir dir;
    const std::string path = dir / "VARO.SYS";
    writeText(path, "old");
    // The new contents arrive in a new file that is renamed over the old one, so the mode has to
    // be carried across or it would be lost.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(platform::replaceFile(path, {'n', 'e', 'w'}));
    EXPECT_EQ(readText(path), "new");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permission bits with set-id and sticky.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    ASSERT_EQ(platform::listDirectory(dir.path(), "*").size(), 1u);

    std::vector<uint8_t> bytes;
    EXPECT_TRUE(platform::readFile(path, bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{'n', 'e', 'w'}));
    EXPECT_FALSE(platform::readFile(dir / "missing", bytes));
}

// A link under the name is replaced by a plain file: what it names, here or
// anywhere, stays as it was, and a dangling link is no way to make a file.
TEST(Files, ReplaceFileReplacesALinkNeverWhatItNames) {
    ScratchDir dir;
    writeText(dir / "target", "theirs");
    ASSERT_EQ(chmod((dir / "target").c_str(), 0644), 0);
    // Relative targets are looked up from the link's own directory. In the second round the link
    // dangles, and a replacement that followed it would create "no-such-file".
    for (const char* to : {"target", "no-such-file"}) {
        ASSERT_EQ(symlink(to, (dir / "link.SYS").c_str()), 0);
        ASSERT_TRUE(platform::replaceFile(dir / "link.SYS", {'x'})) << to;
        struct stat info {};
        ASSERT_EQ(lstat((dir / "link.SYS").c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode)) << to;
        EXPECT_EQ(readText(dir / "link.SYS"), "x") << to;
        EXPECT_EQ(readText(dir / "target"), "theirs") << to;
        EXPECT_FALSE(pathExists(dir / "no-such-file")) << to;
        // symlink fails on a name that is taken, so the name is freed for the next round.
        ASSERT_EQ(unlink((dir / "link.SYS").c_str()), 0);
    }
    std::vector<uint8_t> bytes;
    ASSERT_EQ(symlink("target", (dir / "link").c_str()), 0);
    EXPECT_FALSE(platform::readOwnFile(dir / "link", bytes)) << "a link is not read as ours";
    EXPECT_TRUE(platform::readFile(dir / "link", bytes)) << "an outside file may be a link";
    EXPECT_TRUE(platform::readOwnFile(dir / "target", bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x74, 0x68, 0x65, 0x69, 0x72, 0x73}));
}

TEST(Files, CreatingOpensNeverWriteThroughALink) {
    ScratchDir dir;
    writeText(dir / "target", "theirs");
    ASSERT_EQ(symlink("target", (dir / "link").c_str()), 0);
    // Both modes refuse a link outright, where Recreate and replaceFile put a plain file in its
    // place.
    for (platform::OpenMode mode : {platform::OpenMode::Create, platform::OpenMode::CreateNew}) {
        platform::BinaryFile file;
        EXPECT_FALSE(file.open(dir / "link", mode));
        EXPECT_EQ(readText(dir / "target"), "theirs");
    }
}

// What a killed replacement left beside the file goes with the next one;
// a temporary file of a process still running stays.
TEST(Files, ReplaceFileRemovesTheTemporariesOfGoneWriters) {
    ScratchDir dir;
    writeText(dir / "VARO.SYS", "old");
    // A process id no process has (above the kernel's highest), and one that runs.
    writeText(dir / "VARO.SYS.varo-99999999-1.tmp", "half");
    // The writer's process id is part of the temporary name. The parent's id is that of another
    // running process, so sparing only the caller's own temporaries would not be enough.
    const std::string running = "VARO.SYS.varo-" + std::to_string(getppid()) + "-1.tmp";
    writeText(dir / running, "being written");
    ASSERT_TRUE(platform::replaceFile(dir / "VARO.SYS", {'n'}));
    EXPECT_FALSE(pathExists(dir / "VARO.SYS.varo-99999999-1.tmp"));
    EXPECT_TRUE(pathExists(dir / running));
    EXPECT_EQ(readText(dir / "VARO.SYS"), "n");
}

TEST(Files, ReplaceFileFailureLeavesTheOldFile) {
    ScratchDir dir;
    EXPECT_FALSE(platform::replaceFile(dir / "no/such/dir/VARO.SYS", {'x'}));
    ASSERT_TRUE(platform::makeDirectory(dir / "VARO.SYS"));
    EXPECT_FALSE(platform::replaceFile(dir / "VARO.SYS", {'x'}));  // not a file: untouched
    EXPECT_TRUE(platform::isDirectory(dir / "VARO.SYS"));
    EXPECT_EQ(platform::listDirectory(dir.path(), "*").size(), 1u);

    // Root is not held back by permission bits, so a read-only directory proves something only
    // where they apply.
    varo_test::runWherePermissionsBind({dir.path()}, [&] {
        ASSERT_TRUE(platform::makeDirectory(dir / "ro"));
        writeText(dir / "ro/VARO.SYS", "old");
        // The file itself stays writable. It is the directory that refuses, since the temporary
        // file has to be made and renamed in it.
        ASSERT_EQ(chmod((dir / "ro").c_str(), 0500), 0);
        EXPECT_FALSE(platform::replaceFile(dir / "ro/VARO.SYS", {'x'}));
        EXPECT_EQ(readText(dir / "ro/VARO.SYS"), "old");
        // Entries can be removed only from a writable directory, so the mode is given back for the
        // cleanup.
        chmod((dir / "ro").c_str(), 0700);
    });
}

// Every step of a replacement failing in turn, each way a disk can fail:
// the old file stays whole and no new file is left beside it.
TEST(Files, ReplaceFileSurvivesAFaultAtEveryStep) {
    ScratchDir dir;
    const std::string path = dir / "VARO.SYS";
    writeText(path, "old");
    platform::resetFaults();
    ASSERT_TRUE(platform::replaceFile(path, {'n', 'e', 'w'}));
    // A run without faults tells how many steps there are, so the loop below reaches each one:
    // three steps with four errors make 12 rounds.
    const int calls = platform::faultCallCount();
    EXPECT_EQ(calls, 3) << "create, write, rename";
    for (int error : {ENOSPC, EACCES, EIO, EXDEV}) {
        for (int nth = 1; nth <= calls; ++nth) {
            writeText(path, "old");
            platform::resetFaults();
            // No kind is named, so nth counts calls of every kind: 1 stops the create, 2 the write
            // and 3 the rename. With EXDEV at the rename, falling back to a copy over the old file
            // is not allowed either.
            platform::planFault({.nth = nth, .error = error});
            EXPECT_FALSE(platform::replaceFile(path, {'n', 'e', 'w'})) << nth << " " << error;
            EXPECT_EQ(readText(path), "old") << nth << " " << error;
            EXPECT_EQ(platform::listDirectory(dir.path(), "*").size(), 1u) << nth << " " << error;
            EXPECT_EQ(platform::tempFilesInProgress(), 0);
        }
    }
    platform::resetFaults();
}

// A new file is written over nothing: not a file, not a link, dangling or
// not; and a fault at any step leaves neither it nor its temporary file.
TEST(Files, WriteNewFileNeverOverwritesAndLeavesNothingOnAFault) {
    ScratchDir dir;
    writeText(dir / "NODELIST.358", "theirs");
    ASSERT_EQ(symlink("NODELIST.358", (dir / "link").c_str()), 0);
    ASSERT_EQ(symlink("no-such-file", (dir / "dangling").c_str()), 0);
    for (const char* taken : {"NODELIST.358", "link", "dangling"}) {
        EXPECT_FALSE(platform::writeNewFile(dir / taken, "ours")) << taken;
    }
    EXPECT_EQ(readText(dir / "NODELIST.358"), "theirs");
    EXPECT_FALSE(pathExists(dir / "no-such-file"));
    ASSERT_TRUE(platform::writeNewFile(dir / "NODELIST.365", std::string("ours\0\x1A", 6)));
    EXPECT_EQ(readText(dir / "NODELIST.365"), std::string("ours\0\x1A", 6));
    // Four names: the two plain files and the two links. The three refused calls must have left no
    // temporary beside them.
    EXPECT_EQ(platform::listDirectory(dir.path(), "*").size(), 4u);

    platform::resetFaults();
    ASSERT_TRUE(platform::writeNewFile(dir / "NODELIST.006", "x"));
    const int calls = platform::faultCallCount();
    EXPECT_EQ(calls, 3) << "create, write, rename";
    for (int nth = 1; nth <= calls; ++nth) {
        // The name must be free, or the call would be refused for that and not for the planned
        // fault. The end of each round puts a file back so that this removal succeeds the next
        // time.
        ASSERT_TRUE(platform::removeFile(dir / "NODELIST.006"));
        platform::resetFaults();
        platform::planFault({.nth = nth, .error = ENOSPC});
        EXPECT_FALSE(platform::writeNewFile(dir / "NODELIST.006", "x")) << nth;
        EXPECT_EQ(platform::listDirectory(dir.path(), "*").size(), 4u) << nth;
        EXPECT_EQ(platform::tempFilesInProgress(), 0);
        writeText(dir / "NODELIST.006", "");
    }
    platform::resetFaults();
}

TEST(Files, DosStampIsLocalModificationTime) {
    ScratchDir dir;
    writeText(dir / "f", "");
    tm local{};
    local.tm_year = 2021 - 1900;
    // Months count from 0 here, so 2 is March and appears as 3 in the stamp.
    local.tm_mon = 2;
    local.tm_mday = 4;
    local.tm_hour = 5;
    local.tm_min = 6;
    local.tm_sec = 9;
    // A negative value lets mktime work out whether summer time applies. The stamp is local time
    // as well, so the test holds in any time zone.
    local.tm_isdst = -1;
    const timeval times[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
    ASSERT_EQ(utimes((dir / "f").c_str(), times), 0);
    platform::DosStamp stamp;
    ASSERT_TRUE(platform::fileDosStamp(dir / "f", stamp));
    // The year is counted from 1980: 2021 gives 41, above four bits of month and five of day.
    EXPECT_EQ(stamp.date, (41 << 9) | (3 << 5) | 4);
    // Seconds are stored in units of two, so 9 becomes 4 and the odd second is lost.
    EXPECT_EQ(stamp.time, (5 << 11) | (6 << 5) | 4);
    EXPECT_FALSE(platform::fileDosStamp(dir / "missing", stamp));
}

}  // namespace
