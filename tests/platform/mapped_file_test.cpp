/*
 * Tests files mapped into memory, as one view of the whole file and as a series of windows handed
 * to a callback. Most of the care goes to files that change while mapped: they are renamed over,
 * deleted or cut short. Reading a mapped page that lies wholly past the file's end raises a bus
 * error, which the mapping code has to turn into zero bytes and, for a single view, record in
 * wasCut. That must hold for its own mappings only, as the last test shows.
 */
#include "platform/mapped_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/files.h"
#include "scratch_dir.h"

namespace {

TEST(MappedFile, HoldsTheFilesBytesAsTheyWere) {
    ScratchDir dir;
    std::string bytes = "Zone,2,Europe\r\n";
    bytes += std::string(5000, 'x') + '\0' + "\x1A";  // past a page, a zero byte, the end-of-file byte
    writeText(dir / "list", bytes);
    platform::MappedFile mapped;
    ASSERT_TRUE(mapped.open(dir / "list"));
    EXPECT_TRUE(mapped.isOpen());
    EXPECT_EQ(mapped.bytes(), bytes);

    // The name may go or be replaced: the bytes stay those of the file mapped.
    writeText(dir / "new", "another list");
    // The rename puts a different file under the name, while the mapping keeps hold of the old
    // one. The same goes for the unlink below.
    ASSERT_EQ(std::rename((dir / "new").c_str(), (dir / "list").c_str()), 0);
    EXPECT_EQ(mapped.bytes(), bytes);
    ASSERT_EQ(unlink((dir / "list").c_str()), 0);
    EXPECT_EQ(mapped.bytes(), bytes);

    // The source must end up closed and empty, or two objects would hold one mapping.
    platform::MappedFile moved = std::move(mapped);
    EXPECT_FALSE(mapped.isOpen());
    EXPECT_TRUE(mapped.bytes().empty());
    EXPECT_EQ(moved.bytes(), bytes);
    moved.close();
    EXPECT_FALSE(moved.isOpen());
    EXPECT_TRUE(moved.bytes().empty());
}

TEST(MappedFile, BytesReleasedAreReadAgainWhenLookedAt) {
    ScratchDir dir;
    const long page = sysconf(_SC_PAGESIZE);
    std::string bytes;
    // The running numbers make the pages differ, so a page read back from the wrong place would
    // show. The size ends a little over 100 bytes past five pages, which leaves the last page
    // partly filled.
    for (int i = 0; bytes.size() < static_cast<std::size_t>(5 * page + 100); ++i) bytes += std::to_string(i) + '\n';
    writeText(dir / "list", bytes);
    platform::InputFile file;
    ASSERT_TRUE(file.open(dir / "list"));
    platform::MappedFile mapped;
    ASSERT_TRUE(mapped.open(file));
    // This comparison also reads every page in, so there is something to release below.
    ASSERT_EQ(mapped.bytes(), bytes);
    // Whole pages, parts of pages, the last partial page, past the end.
    const std::pair<std::size_t, std::size_t> releases[] = {
        {0, static_cast<std::size_t>(2 * page)}, {10, 20}, {static_cast<std::size_t>(page) + 1, 3000},
        {static_cast<std::size_t>(4 * page), bytes.size()}, {bytes.size(), 100}};
    // Ranges need not begin or end on a page, and may run past the file: the fourth starts at page
    // 4 with the full size as its count, and the last starts at the very end.
    for (const auto& [offset, count] : releases) mapped.release(offset, count);
    EXPECT_EQ(mapped.bytes(), bytes);
    EXPECT_FALSE(mapped.wasCut());
}

TEST(MappedFile, AnEmptyFileOpensWithNoBytes) {
    ScratchDir dir;
    writeText(dir / "empty", "");
    platform::MappedFile mapped;
    // mmap refuses a length of zero, so an empty file has to count as open without a mapping
    // behind it.
    ASSERT_TRUE(mapped.open(dir / "empty"));
    EXPECT_TRUE(mapped.bytes().empty());
}

TEST(MappedFile, OnlyPlainFilesOpen) {
    ScratchDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    platform::MappedFile mapped;
    EXPECT_FALSE(mapped.open(dir / "missing"));
    EXPECT_FALSE(mapped.open(dir.path()));
    EXPECT_FALSE(mapped.open(dir / "fifo"));  // and it does not wait for a writer
    EXPECT_FALSE(mapped.open("/dev/zero"));
    EXPECT_FALSE(mapped.isOpen());
}

// A list of some MiB comes in windows that follow each other; the whole of
// them is the file as it is when the reading starts, also when it was cut
// short since it was opened; a reader that has seen enough stops it.
TEST(MappedWindows, GiveTheWholeFileInTurn) {
    ScratchDir dir;
    std::string bytes;
    for (int line = 0; bytes.size() < (std::size_t{9} << 20) + 123; ++line) {
        bytes += "FILE" + std::to_string(line) + ".ZIP  1000  a file\r\n";
    }
    writeText(dir / "list", bytes);
    platform::BinaryFile list;
    ASSERT_TRUE(list.open(dir / "list", platform::OpenMode::Read));

    std::string seen;
    int windows = 0;
    // The callback's result decides whether the next window is given; true goes on.
    EXPECT_TRUE(platform::forEachMappedWindow(list, [&](std::string_view window) {
        EXPECT_FALSE(window.empty());
        seen += window;
        ++windows;
        return true;
    }));
    EXPECT_EQ(seen, bytes);
    EXPECT_GT(windows, 1);

    windows = 0;
    // The first window gives 1 < 2 and goes on, the second gives 2 < 2 and stops. A reading
    // stopped by its callback returns false, as an error would.
    EXPECT_FALSE(platform::forEachMappedWindow(list, [&](std::string_view) { return ++windows < 2; }));
    EXPECT_EQ(windows, 2);

    // The file stays open across the cut, so the length has to be taken afresh when the reading
    // starts and not remembered from the open.
    ASSERT_EQ(truncate((dir / "list").c_str(), 1000), 0);
    seen.clear();
    EXPECT_TRUE(platform::forEachMappedWindow(list, [&](std::string_view window) {
        seen += window;
        return true;
    }));
    EXPECT_EQ(seen, bytes.substr(0, 1000));
}

TEST(MappedWindows, AFileCutShortWhileAWindowIsReadGivesZerosForWhatWasLost) {
    ScratchDir dir;
    const std::string bytes(std::size_t{6} << 20, 'A');  // two windows
    writeText(dir / "list", bytes);
    platform::BinaryFile list;
    ASSERT_TRUE(list.open(dir / "list", platform::OpenMode::Read));
    std::string seen;
    EXPECT_TRUE(platform::forEachMappedWindow(list, [&](std::string_view window) {
        // Nothing has been collected yet in the first window, so the cut is made once, before any
        // of its bytes are copied.
        if (seen.empty()) {
            EXPECT_EQ(truncate((dir / "list").c_str(), 4096), 0);
        }
        seen += window;
        return true;
    }));
    // The total stays at the length found at the start. Lost bytes are replaced, not left out, so
    // offsets counted by a reader remain right.
    ASSERT_EQ(seen.size(), bytes.size());
    EXPECT_EQ(seen.substr(0, 4096), std::string(4096, 'A'));
    // Finding no byte other than zero from 4096 on covers the rest of the first window and all of
    // the second.
    EXPECT_EQ(seen.find_first_not_of('\0', 4096), std::string::npos);
}

TEST(MappedWindows, AnEmptyOrClosedFileGivesNone) {
    ScratchDir dir;
    writeText(dir / "empty", "");
    platform::BinaryFile file;
    const auto none = [](std::string_view) {
        ADD_FAILURE() << "a window of nothing";
        return true;
    };
    // A file that is not open is a failure, while an empty one counts as read to its end. Neither
    // calls the callback.
    EXPECT_FALSE(platform::forEachMappedWindow(file, none));
    ASSERT_TRUE(file.open(dir / "empty", platform::OpenMode::Read));
    EXPECT_TRUE(platform::forEachMappedWindow(file, none));
}

}  // namespace

namespace {

// Lengths follow the system's page size, so a cut at a page boundary falls where the test means it
// to on any machine.
std::string pagesOf(char fill, long pages) {
    return std::string(static_cast<std::size_t>(pages * sysconf(_SC_PAGESIZE)), fill);
}

TEST(MappedFile, BytesCutOffWhileMappedReadAsZeros) {
    ScratchDir dir;
    const long page = sysconf(_SC_PAGESIZE);
    writeText(dir / "list", pagesOf('A', 3));
    // The two rounds map the file by name and through a file already open, since both ways need
    // the same protection.
    for (const bool fromOpenFile : {false, true}) {
        platform::InputFile file;
        ASSERT_TRUE(file.open(dir / "list"));
        platform::MappedFile mapped;
        ASSERT_TRUE(fromOpenFile ? mapped.open(file) : mapped.open(dir / "list"));
        // The cut comes after the mapping and before any byte is looked at, so the lost pages are
        // missed only on reading.
        ASSERT_EQ(truncate((dir / "list").c_str(), page), 0);  // another program cuts it short
        const std::string_view bytes = mapped.bytes();
        ASSERT_EQ(bytes.size(), static_cast<std::size_t>(3 * page));
        EXPECT_EQ(bytes[0], 'A');
        EXPECT_EQ(bytes[static_cast<std::size_t>(page) - 1], 'A');
        // The third page is read before the second, so zeros must appear whichever lost page is
        // touched first.
        EXPECT_EQ(bytes[static_cast<std::size_t>(2 * page)], '\0');
        EXPECT_EQ(bytes[static_cast<std::size_t>(page)], '\0');
        EXPECT_TRUE(mapped.wasCut());
        // The file is made whole for the new mapping below and for the next round.
        writeText(dir / "list", pagesOf('A', 3));
        ASSERT_TRUE(mapped.open(dir / "list"));
        EXPECT_FALSE(mapped.wasCut());  // a new mapping starts whole
    }
}

TEST(MappedFile, ABusErrorOfAnotherMappingStillEndsTheProgram) {
    ScratchDir dir;
    const long page = sysconf(_SC_PAGESIZE);
    writeText(dir / "list", pagesOf('A', 2));
    platform::MappedFile guarded;  // our handler is in place
    ASSERT_TRUE(guarded.open(dir / "list"));
    writeText(dir / "other", pagesOf('B', 2));
    // The statement runs in a child process, which maps a second file itself, cuts it to nothing
    // and reads its second page. A handler that swallowed every bus error would let that read
    // return, and the child would then exit with 2 or 3, which the condition below does not
    // accept.
    EXPECT_EXIT(
        {
            const int fd = ::open((dir / "other").c_str(), O_RDONLY);
            auto* other = static_cast<volatile char*>(
                mmap(nullptr, static_cast<std::size_t>(2 * page), PROT_READ, MAP_SHARED, fd, 0));
            if (ftruncate(::open((dir / "other").c_str(), O_RDWR), 0) != 0) std::exit(4);
            std::exit(other[page] == 'B' ? 2 : 3);  // never reached: the read faults
        },
        // Killed by the signal; under a sanitizer, ended by its report of it.
        [](int status) { return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 1); },
        "");
}

}  // namespace
