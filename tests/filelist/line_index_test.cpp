/*
 * Checks filelist::loadLineIndex, which goes over a file twice, counting its lines under the title
 * SCANNING and storing their offsets under Indexing, and leaves a window open for the viewer.
 * During both passes it looks at the keyboard with a timeout of 0, and the tests hook in there:
 * backends derived from HeadlessBackend press keys or note the screen at each look. LineIndexTest
 * holds the directory, index and window that a load fills. A test that installs its own backend
 * hands the screen back to the fixture's keys before that backend goes out of scope.
 */
#include "filelist/line_index.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "ui/keys.h"
#include "ui/window.h"

namespace {

using filelist::LineIndex;

// A headless backend that presses Esc at the first look at the keyboard
// after the title has changed to the indexing pass's.
class EscWhileIndexing : public ui::HeadlessBackend {
public:
    ui::Key readKey(int timeoutMs) override {
        // A timeout of 0 is a look without waiting. pressed_ limits this to one Esc, so later
        // looks get what the base class has.
        if (timeoutMs == 0 && !pressed_ && ui::rowText(0).find("Indexing") != std::string::npos) {
            pressed_ = true;
            return ui::key::kEsc;
        }
        return HeadlessBackend::readKey(timeoutMs);
    }

private:
    bool pressed_ = false;
};

// Keeps the title row as each look at the keyboard saw it.
class TitleWatcher : public ui::HeadlessBackend {
public:
    ui::Key readKey(int timeoutMs) override {
        // The row is kept before the key is fetched, so it shows the title as it stood at that
        // look.
        if (timeoutMs == 0) titles.push_back(ui::rowText(0));
        return HeadlessBackend::readKey(timeoutMs);
    }
    std::vector<std::string> titles;
};

class LineIndexTest : public varo_test::CoreTest {
protected:
    // Writes the file anew and loads it; false means that the load was stopped or failed.
    bool load(const std::string& bytes) {
        dir.write("LIST.TXT", bytes);
        return filelist::loadLineIndex(dir.file("LIST.TXT"), index, window);
    }

    std::vector<int64_t> offsets() const {
        // Takes lineCount entries, the last of which is where reading ended, not the start of a
        // line that can be viewed.
        return std::vector<int64_t>(index.offsets.get(), index.offsets.get() + index.lineCount);
    }

    varo_test::TempDir dir;
    LineIndex index;
    ui::WindowId window = ui::kNoWindow;
};

struct PieceCase {
    const char* what;
    std::string bytes;
    std::vector<int64_t> offsets;  // lineCount is their number
};

TEST_F(LineIndexTest, LinesAreTheReadsOfAtMost119BytesUpToALineFeed) {
    // Pieces of 119 start at 0, 119 and 238; the last has 12 x and the line end, 14 bytes, and so
    // ends at 252.
    const std::string longLine = std::string(250, 'x') + "\r\n";
    // The CR is the 119th byte and closes the first piece, which leaves the LF as a line of its
    // own from 119 to 120.
    const std::string line118 = std::string(118, 'y') + "\r\n";
    // A mark after the last line feed adds no line, so the offsets still end at 12 in a file of 13
    // bytes. At the end of an unfinished line it counts as part of it: "abc" and the mark end at
    // 4.
    const PieceCase cases[] = {
        {"three CR LF lines", "A\r\nBB\r\nCCC\r\n", {0, 3, 7, 12}},
        {"an end-of-file mark after them", "A\r\nBB\r\nCCC\r\n\x1A", {0, 3, 7, 12}},
        {"250 bytes and CR LF", longLine, {0, 119, 238, 252}},
        {"118 bytes and CR LF", line118, {0, 119, 120}},
        {"an empty file", "", {0}},
        {"a last line without a line feed", "A\r\nlast", {0, 3, 7}},
        {"119 bytes without a line feed", std::string(119, 'z'), {0, 119}},
        {"a mark at the end of an unfinished line", "abc\x1A", {0, 4}},
        {"blank lines", "\n\n\r\n", {0, 1, 2, 4}},
    };
    for (const PieceCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(load(c.bytes));
        EXPECT_EQ(offsets(), c.offsets);
        EXPECT_EQ(index.viewableLines(), static_cast<int64_t>(c.offsets.size()) - 1);
        // Each successful load opens a window, so it is closed before the next case.
        ui::closeWindow(window);
    }
}

TEST_F(LineIndexTest, ReadingALineGivesItsBytesLineEndIncluded) {
    ASSERT_TRUE(load("FIRST.ZIP  12\r\n" + std::string(250, 'x') + "\r\nlast"));
    EXPECT_EQ(filelist::readIndexedLine(index, 0), "FIRST.ZIP  12\r\n");
    EXPECT_EQ(filelist::readIndexedLine(index, 1), std::string(119, 'x'));
    EXPECT_EQ(filelist::readIndexedLine(index, 3), "xxxxxxxxxxxx\r\n");
    EXPECT_EQ(filelist::readIndexedLine(index, 4), "last");
    // Entry 5 is the end offset and 99 lies outside the index; both read as an empty line.
    EXPECT_EQ(filelist::readIndexedLine(index, 5), "");
    EXPECT_EQ(filelist::readIndexedLine(index, 99), "");
}

// Lines of every length, and runs without a line feed far longer than a
// block, give the same line starts as reading the file piece by piece.
TEST_F(LineIndexTest, BlockReadsGiveTheLineStartsOfPieceReads) {
    // The fixed seed gives the same file on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string bytes;
    while (bytes.size() < 1'500'000) {
        const int length = std::uniform_int_distribution<int>(0, 400)(random);
        bytes.append(static_cast<std::size_t>(length), 'a');
        bytes += random() % 3 == 0 ? "\r\n" : "\n";
        // About one line in 500 is followed by 300,000 bytes without a line feed, which then run
        // on into the next line.
        if (random() % 500 == 0) bytes.append(300'000, 'b');
    }
    dir.write("LIST.TXT", bytes);
    std::vector<int64_t> expected;
    platform::BinaryFile file;
    ASSERT_TRUE(file.open(dir.file("LIST.TXT"), platform::OpenMode::Read));
    std::string piece;
    // The position is noted before each read, so the one before the failing read is kept too and
    // matches the end offset in the index.
    do {
        expected.push_back(file.tell());
    } while (file.readPiece(piece, filelist::kPieceBytes));

    ASSERT_TRUE(filelist::loadLineIndex(dir.file("LIST.TXT"), index, window));
    EXPECT_EQ(index.lineCount, static_cast<int64_t>(expected.size()));
    // Compared as a plain bool, so a failure does not print the two long vectors.
    EXPECT_TRUE(offsets() == expected);
}

TEST_F(LineIndexTest, TheTitleShowsThePassesAndTheirPercentage) {
    TitleWatcher watcher;
    ui::initScreen(watcher);
    std::string bytes;
    while (bytes.size() < 1'000'000) bytes += "FILE.ZIP  1234  A file of some other system\r\n";
    ASSERT_TRUE(load(bytes));

    auto seen = [&watcher](const std::string& text) {
        for (const std::string& row : watcher.titles) {
            if (row.find(text) != std::string::npos) return true;
        }
        return false;
    };
    EXPECT_TRUE(seen("[ SCANNING 0  % ]"));
    EXPECT_TRUE(seen("[ SCANNING 100% ]"));
    EXPECT_TRUE(seen("[ Indexing: 0  % ]"));
    EXPECT_TRUE(seen("[ Indexing: 100% ]"));
    for (const std::string& row : watcher.titles) {
        // The number is padded to three places, so "0  %" and "100%" are equally wide and a title
        // does not shift as it counts.
        const std::size_t at = row.find('[');
        ASSERT_NE(at, std::string::npos);
        EXPECT_TRUE(at == 31 || at == 30) << row;
    }
    // Loaded: the title at the right end, the border back where the others stood.
    EXPECT_EQ(textAt(0, 60, 18), "[ View & Request ]");
    EXPECT_EQ(attrAt(0, 60), 0x1E);
    // Columns 1 to 59 must be border again, with nothing left of the progress titles.
    EXPECT_EQ(textAt(0, 1, 59), std::string(59, '\xCD'));
    EXPECT_EQ(attrAt(0, 42), 0x0B);
    // The watcher ends with this test, so the screen gets the fixture's backend back first.
    ui::initScreen(keys);
}

TEST_F(LineIndexTest, AnEmptyFileShowsZeroPercentAndNothingToView) {
    TitleWatcher watcher;
    ui::initScreen(watcher);
    ASSERT_TRUE(load(""));
    bool sawZero = false;
    for (const std::string& row : watcher.titles) {
        // A size of 0 gives nothing to work out a percentage from, yet the title has to show 0.
        sawZero = sawZero || row.substr(31, 17) == "[ SCANNING 0  % ]";
    }
    EXPECT_TRUE(sawZero);
    // The one entry is the end offset, hence no line to view.
    EXPECT_EQ(index.lineCount, 1);
    EXPECT_EQ(index.viewableLines(), 0);
    ui::initScreen(keys);
}

TEST_F(LineIndexTest, DigitsStandInTheGapInTheirColour) {
    // Stop at the first look of the second pass: the first pass's last digits are gone.
    class Snapshot : public ui::HeadlessBackend {
    public:
        ui::Key readKey(int timeoutMs) override {
            // Takes the colours at the first look that shows 100. A digitAttr of 0 means not seen
            // yet, so the checks below also fail if that title never appears.
            if (timeoutMs == 0 && ui::rowText(0).find("SCANNING 100") != std::string::npos &&
                digitAttr == 0) {
                // The title starts at column 31 and "[ SCANNING " has 11 characters, so the digits
                // start at 42.
                digitAttr = ui::cellAt(0, 42).attr;
                titleAttr = ui::cellAt(0, 31).attr;
            }
            return HeadlessBackend::readKey(timeoutMs);
        }
        uint8_t digitAttr = 0;
        uint8_t titleAttr = 0;
    } snapshot;
    ui::initScreen(snapshot);
    ASSERT_TRUE(load("A\r\n"));
    EXPECT_EQ(snapshot.digitAttr, 0x1C);
    EXPECT_EQ(snapshot.titleAttr, 0x1E);
    ui::initScreen(keys);
}

TEST_F(LineIndexTest, EscInTheCountingPassLeavesNothingBehind) {
    // Queued before the load, so the first look at the keyboard finds it.
    keys.pushKey(ui::key::kEsc);
    EXPECT_FALSE(load("A\r\nB\r\n"));
    EXPECT_FALSE(index.stream.isOpen());
    EXPECT_FALSE(ui::windowIsOpen(window));
    EXPECT_FALSE(ui::peekKey().has_value());  // the Esc was taken out
}

TEST_F(LineIndexTest, EscInTheIndexingPassLeavesNothingBehind) {
    EscWhileIndexing backend;
    ui::initScreen(backend);
    EXPECT_FALSE(load("A\r\nB\r\n"));
    EXPECT_FALSE(index.stream.isOpen());
    // This pass stores offsets, so a stop must also give up their memory, besides the stream and
    // the window.
    EXPECT_EQ(index.offsets, nullptr);
    EXPECT_FALSE(ui::windowIsOpen(window));
    EXPECT_EQ(ui::rowText(0), std::string(80, ' '));
    ui::initScreen(keys);
}

TEST_F(LineIndexTest, AKeyTypedBeforeEscKeepsTheLoadAndIsTheViewersFirstKey) {
    // The load sees the waiting 'a' but leaves it in the queue, and the Esc behind it does not
    // stop anything. Both are still there afterwards, in the order typed.
    keys.pushKey('a');
    keys.pushKey(ui::key::kEsc);
    ASSERT_TRUE(load("A\r\nB\r\n"));
    EXPECT_TRUE(ui::windowIsOpen(window));
    EXPECT_EQ(ui::readKey(), 'a');
    EXPECT_EQ(ui::readKey(), ui::key::kEsc);
}

TEST_F(LineIndexTest, WhatCannotBeOpenedIsReported) {
    // A plain open of a FIFO for reading waits for a writer, so a loader that tried it would hang
    // here instead of failing.
    ASSERT_EQ(mkfifo(dir.file("FIFO").c_str(), 0600), 0);
    platform::makeDirectory(dir.file("DIR"));
    for (const std::string name : {"MISSING.TXT", "FIFO", "DIR", ""}) {
        SCOPED_TRACE(name);
        keys.recordScreens(true);
        // Queued in advance to close the error box.
        keys.pushKey(ui::key::kEnter);
        // The empty name is passed as it is; joined to the directory it would no longer be empty.
        EXPECT_FALSE(filelist::loadLineIndex(name.empty() ? "" : dir.file(name), index, window));
        EXPECT_TRUE(keys.sawText("Could not open Request List!"));
        EXPECT_TRUE(keys.sawText("[ ERROR ]"));
        EXPECT_FALSE(index.stream.isOpen());
        EXPECT_EQ(ui::activeWindow(), ui::kNoWindow);
    }
}

// An index that cannot be allocated: the address space is cut short in a
// child process, so that the allocation really fails.
TEST_F(LineIndexTest, AnIndexThatDoesNotFitIsReported) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory needs the address space";
#else
    // Over 33 million lines at 8 bytes an offset need far more than the 96 MB of room the child is
    // left with.
    dir.write("MANY.TXT", std::string(32u << 20, '\n'));  // 256 MB of offsets
    const std::string path = dir.file("MANY.TXT");
    // The limit holds for the child alone. Its exit code names the check that failed: 1 the load
    // succeeded, 2 the message or path was not shown, 3 a window stayed open, 4 the stream did; 0
    // is the expected end.
    EXPECT_EXIT(
        {
            rlimit limit{};
            getrlimit(RLIMIT_AS, &limit);
            long pages = 0;
            if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
                // The first number in statm is the size of the address space in pages. It is
                // counted at 4096 bytes a page, and the limit is set 96 MB above that.
                if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
                std::fclose(statm);
            }
            limit.rlim_cur = static_cast<rlim_t>(pages) * 4096 + (96u << 20);
            setrlimit(RLIMIT_AS, &limit);
            // Nothing typed while loading; a key for the box once it is shown.
            class Presented : public ui::HeadlessBackend {
            public:
                ui::Key readKey(int timeoutMs) override {
                    // Looks with a timeout of 0 or more get no key, so the load runs on. A
                    // negative one waits for a key, which is when the box is up: the screen is
                    // noted and Enter closes it.
                    if (timeoutMs >= 0) return ui::key::kNone;
                    screens += ui::screenDump();
                    return ui::key::kEnter;
                }
                std::string screens;
            } presented;
            ui::initScreen(presented);
            const bool loaded = filelist::loadLineIndex(path, index, window);
            const bool told =
                presented.screens.find("Not enough memory to read:") != std::string::npos &&
                presented.screens.find(path) != std::string::npos;
            std::_Exit(loaded                                ? 1
                       : !told                               ? 2
                       : ui::activeWindow() != ui::kNoWindow ? 3
                       : index.stream.isOpen()               ? 4
                                                             : 0);
        },
        ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
