#include "compare/filelist_sort.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "fido/line_terms.h"
#include "platform/directory.h"
#include "platform/mapped_file.h"
#include "platform/piece_splitter.h"
#include "platform/rundir.h"
#include "platform/text.h"
#include "ui/boxes.h"
#include "ui/palette.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace compare {

namespace {

constexpr std::size_t kPieceBytes = 119;
constexpr std::size_t kBlockBytes = 256 * 1024;
constexpr std::size_t kRecordBytes = 15;  // a name column and CR LF
constexpr std::size_t kColumnBytes = 13;
constexpr int kBarSteps = 18;  // blocks per pass; two passes fill the 36-cell field
constexpr int kBarCol = 10;
constexpr const char* kBlock = "\xB1";
constexpr const char* kCrLf = "\r\n";

// Our own files lie in the run directory only; empty when there is none.
std::string runFile(const char* name) {
    const std::string& run = platform::runDirectory();
    return run.empty() ? std::string() : platform::joinPath(run, name);
}

// One block each time the position passes another eighteenth of the file
// (position / step > blocks shown), told by one comparison per entry; a bar
// that is not shown never comes to its next block.
class ProgressBar {
public:
    ProgressBar(int64_t length, bool shown)
        : step_(std::max<int64_t>(length / kBarSteps, 1)),
          next_(shown ? step_ : std::numeric_limits<int64_t>::max()) {}
    void advance(int64_t position) {
        if (position < next_ || shown_ >= kBarSteps) return;
        ui::print(kBlock);
        ++shown_;
        next_ += step_;
        ui::presentThrottled();
    }

private:
    int64_t step_;
    int64_t next_;  // the position that shows the next block
    int64_t shown_ = 0;
};

ui::WindowId openProgressWindow() {
    const ui::WindowId window = ui::openWindow(8, 10, 10, 58,
                                               ui::WindowFrame{.style = ui::FrameStyle::DoubleTop,
                                                               .frameAttr = ui::kAttrFrame,
                                                               .textAttr = ui::kAttrSortProgress,
                                                               .shadow = true});
    ui::printAt(0, 1, ui::kAttrNormal, "Reading:");
    ui::printAt(0, kBarCol, ui::kAttrSortBarField, std::string(2 * kBarSteps, ' '));
    ui::gotoRC(0, kBarCol);
    return window;
}

// The sorted list in memory: each group's lines (a name trimmed, and CR LF)
// in blocks, in the order of the old list, written out group by group.
class SortedLines {
public:
    void add(std::string_view column) {
        Group& group = groups_[bucketSlot(column[0])];
        if (group.blocks.empty() || group.blocks.back().used + kRecordBytes > kBlockLines) {
            group.blocks.push_back(Block{std::make_unique_for_overwrite<char[]>(kBlockLines)});
        }
        Block& block = group.blocks.back();
        const std::string_view name = platform::trimmedView(column);
        std::memcpy(block.bytes.get() + block.used, name.data(), name.size());
        std::memcpy(block.bytes.get() + block.used + name.size(), kCrLf, 2);
        block.used += name.size() + 2;
        group.bytes += static_cast<int64_t>(name.size()) + 2;
        ++lines_;
    }

    int64_t lines() const { return lines_; }
    int64_t bytes() const {
        int64_t sum = 0;
        for (const Group& group : groups_) sum += group.bytes;
        return sum;
    }
    // Where each group starts, and the groups from '0' to 'Z' that occur.
    void fillStarts(BucketTable& bucketStart, int& groupsShown) const {
        int64_t at = 0;
        for (int slot = 0; slot < kBucketSlots; ++slot) {
            if (groups_[slot].bytes == 0) continue;
            bucketStart[slot] = at;
            if (kFirstGroupChar + slot <= 'Z') ++groupsShown;
            at += groups_[slot].bytes;
        }
    }
    // Each block of lines in the order of the sorted list, until onBlock
    // returns false; false then.
    template <typename OnBlock>
    bool forEachBlock(OnBlock&& onBlock) const {
        for (const Group& group : groups_) {
            for (const Block& block : group.blocks) {
                if (!onBlock(std::string_view(block.bytes.get(), block.used))) return false;
            }
        }
        return true;
    }

private:
    static constexpr std::size_t kBlockLines = 32 * 1024;
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t used = 0;
    };
    struct Group {
        std::vector<Block> blocks;
        int64_t bytes = 0;
    };
    std::array<Group, kBucketSlots> groups_;
    int64_t lines_ = 0;
};

// What the reading of the old list fills: the old names; on the screens
// also the work file, the lines of the sorted list and the progress bar.
struct OldListSinks {
    OldNames& names;
    platform::BinaryFile* work = nullptr;
    SortedLines* sorted = nullptr;
};

// The old list read a few MiB at a time: the name of every file entry into
// the old names and, on the screens, its name column into a work record (the
// records written in large blocks) and into the sorted list's lines. False
// when the work file did not take every record.
bool readOldList(platform::BinaryFile& oldList, const OldListSinks& sinks) {
    ProgressBar bar(oldList.length(), sinks.work != nullptr);
    platform::PieceSplitter splitter(kPieceBytes);
    std::string records;
    if (sinks.work) records.reserve(kBlockBytes + kRecordBytes);
    bool ok = true;
    const auto onPiece = [&](const platform::LinePiece& piece) {
        if (piece.continuesLine || !fido::isFileEntry(piece.bytes)) return;
        sinks.names.add(piece.bytes);
        if (!sinks.work) return;
        bar.advance(piece.offset + static_cast<int64_t>(piece.bytes.size()));
        const std::string_view column = fido::nameColumn(piece.bytes);
        records += column;
        records += kCrLf;
        sinks.sorted->add(column);
        if (records.size() >= kBlockBytes) {
            ok = sinks.work->write(records) && ok;
            records.clear();
        }
    };
    platform::forEachMappedWindow(oldList, [&](std::string_view window) {
        return splitter.feed(window, onPiece);
    });
    splitter.finish(onPiece);
    sinks.names.settle();
    return !sinks.work || (sinks.work->write(records) && ok);
}

// The second pass of the bar, over the work records: their lines are
// already in memory, so it only shows where they stand.
void showRecordsPassed(int64_t records) {
    ProgressBar bar(records * static_cast<int64_t>(kRecordBytes), true);
    for (int64_t at = 0; at < records; ++at) bar.advance(at * static_cast<int64_t>(kRecordBytes));
}

void showPhase(const char* label, const std::string& field, uint8_t fieldAttr) {
    ui::printAt(0, 1, ui::kAttrNormal, label);
    ui::printAt(0, kBarCol, fieldAttr, field);
    ui::gotoRC(0, kBarCol);
    ui::presentThrottled();
}

void showSortedGroups(int groupsShown) {
    showPhase("Sorting:", "....." + std::string(31, ' '), ui::kAttrSortProgress);
    showPhase("Writing:", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ", ui::kAttrSortBarField);
    for (int i = 0; i < groupsShown; ++i) ui::print(kBlock);
}

// The path of the first file that cannot be opened, in the order new list,
// old list, sorted list, work file; nothing when all are open.
std::optional<std::string> openFiles(SortedOldList& lists, platform::BinaryFile& oldList,
                                     platform::BinaryFile& work, const std::string& newListPath,
                                     const std::string& oldListPath, const std::string& workPath,
                                     CompareMode mode) {
    // Files never block an open and are opened only when they are plain
    // files: a FIFO or device named as a list is refused here.
    if (!lists.newList.open(newListPath, platform::OpenMode::Read)) return newListPath;
    if (!oldList.open(oldListPath, platform::OpenMode::Read)) return oldListPath;
    if (mode == CompareMode::CommandLine) return std::nullopt;
    if (lists.sortedPath.empty()) return std::string("sorted.txt");
    if (!lists.sorted.open(lists.sortedPath, platform::OpenMode::Create)) return lists.sortedPath;
    if (!work.open(workPath, platform::OpenMode::Create)) return workPath;
    return std::nullopt;
}

enum class SortEnd { Done, NoMemory, WorkUnwritten, SortedUnwritten };

// The old list into the work file, the sorted list and the old names.
SortEnd sortThroughWorkFile(SortedOldList& lists, platform::BinaryFile& oldList,
                            platform::BinaryFile& work, const std::string& workPath) {
    SortedLines sorted;
    bool written = readOldList(oldList, OldListSinks{lists.oldNames, &work, &sorted});
    oldList.close();
    written = work.close() && written;
    platform::removeFile(workPath);
    if (!written) return SortEnd::WorkUnwritten;
    showRecordsPassed(sorted.lines());
    int groupsShown = 0;
    sorted.fillStarts(lists.bucketStart, groupsShown);
    showSortedGroups(groupsShown);
    // Closing tells whether the buffered lines reached the disk.
    const bool linesWritten =
        sorted.forEachBlock([&](std::string_view lines) { return lists.sorted.write(lines); });
    if (!linesWritten || !lists.sorted.close() ||
        !lists.sorted.open(lists.sortedPath, platform::OpenMode::Update) ||
        !lists.sorted.seek(sorted.bytes())) {
        return SortEnd::SortedUnwritten;
    }
    return SortEnd::Done;
}

// A work or sorted file that could not be written whole would make old
// names look new, so the sort then fails as for a file that cannot be made;
// a sort that runs out of memory fails as the old list's.
SortEnd sortOldList(SortedOldList& lists, platform::BinaryFile& oldList, platform::BinaryFile& work,
                    const std::string& workPath, CompareMode mode) {
    try {
        if (mode == CompareMode::Screens) return sortThroughWorkFile(lists, oldList, work, workPath);
        readOldList(oldList, OldListSinks{lists.oldNames});
        return SortEnd::Done;
    } catch (const std::bad_alloc&) {
        return SortEnd::NoMemory;
    }
}

std::optional<SortedOldList> fail(SortedOldList& lists, const std::string& workPath,
                                  const FailureSink& failed, std::string_view line1,
                                  std::string_view line2) {
    failed(line1, line2);
    lists.newList.close();
    lists.sorted.close();
    if (!lists.sortedPath.empty()) platform::removeFile(lists.sortedPath);
    if (!workPath.empty()) platform::removeFile(workPath);
    return std::nullopt;
}

}  // namespace

int bucketSlot(char leading) {
    if (leading < kFirstGroupChar || leading > kLastGroupChar) return -1;
    return leading - kFirstGroupChar;
}

std::optional<std::string_view> entryNameColumn(std::string_view piece) {
    if (!fido::isFileEntry(piece)) return std::nullopt;
    return fido::nameColumn(piece);
}

SortedNames sortNameColumns(std::string_view records) {
    // Grouped by the leading character as the names come: the old order
    // stays inside each group, the cost is linear.
    SortedLines lines;
    for (std::size_t at = 0; at + kRecordBytes <= records.size(); at += kRecordBytes) {
        const std::string_view column = records.substr(at, kColumnBytes);
        if (entryNameColumn(column)) lines.add(column);
    }
    SortedNames sorted;
    lines.fillStarts(sorted.bucketStart, sorted.groupsShown);
    lines.forEachBlock([&](std::string_view block) {
        sorted.lines += block;
        return true;
    });
    return sorted;
}

std::optional<SortedOldList> sortOldFilelist(const std::string& newListPath,
                                             const std::string& oldListPath,
                                             const FailureSink& failed, CompareMode mode) {
    SortedOldList lists;
    std::string workPath;
    if (mode == CompareMode::Screens) {
        lists.sortedPath = runFile("sorted.txt");
        workPath = runFile("varo.$$$");
    }
    platform::BinaryFile oldList;
    platform::BinaryFile work;
    if (const auto unopened =
            openFiles(lists, oldList, work, newListPath, oldListPath, workPath, mode)) {
        work.close();
        return fail(lists, workPath, failed, "Could not open:", *unopened);
    }
    const ui::WindowId window =
        mode == CompareMode::Screens ? openProgressWindow() : ui::kNoWindow;
    const SortEnd end = sortOldList(lists, oldList, work, workPath, mode);
    work.close();
    std::optional<SortedOldList> result;
    if (end == SortEnd::Done) {
        result = std::move(lists);
    } else if (end == SortEnd::NoMemory) {
        fail(lists, workPath, failed, "Not enough memory to read:", oldListPath);
    } else {
        fail(lists, workPath, failed, "Could not open:", end == SortEnd::WorkUnwritten ? workPath : lists.sortedPath);
    }
    if (window != ui::kNoWindow) ui::closeWindow(window);
    return result;
}

void discardSortedList(SortedOldList& lists) {
    lists.sorted.close();
    if (!lists.sortedPath.empty()) platform::removeFile(lists.sortedPath);
}

}  // namespace compare
