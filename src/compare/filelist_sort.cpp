#include "compare/filelist_sort.h"

#include <algorithm>
#include <new>
#include <vector>

#include "fido/line_terms.h"
#include "platform/directory.h"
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

// One block each time the position passes another eighteenth of the file.
class ProgressBar {
public:
    explicit ProgressBar(int64_t length) : step_(std::max<int64_t>(length / kBarSteps, 1)) {}
    void advance(int64_t position) {
        if (shown_ >= kBarSteps || position / step_ <= shown_) return;
        ui::print(kBlock);
        ++shown_;
        ui::presentThrottled();
    }

private:
    int64_t step_;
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

// The name column of every file entry of the old list, as work records,
// the list read in large blocks and the records written in large ones.
bool writeWorkRecords(platform::BinaryFile& oldList, platform::BinaryFile& work) {
    ProgressBar bar(oldList.length());
    platform::PieceSplitter splitter(kPieceBytes);
    std::vector<char> block(kBlockBytes);
    std::string records;
    records.reserve(kBlockBytes);
    bool ok = true;
    const auto onPiece = [&](const platform::LinePiece& piece) {
        if (piece.continuesLine) return;
        const std::optional<std::string_view> column = entryNameColumn(piece.bytes);
        if (!column) return;
        bar.advance(piece.offset + static_cast<int64_t>(piece.bytes.size()));
        records += *column;
        records += kCrLf;
        if (records.size() >= kBlockBytes) {
            ok = work.write(records) && ok;
            records.clear();
        }
    };
    for (;;) {
        const std::size_t got = oldList.read(block.data(), block.size());
        splitter.feed(std::string_view(block.data(), got), onPiece);
        if (got < block.size()) break;
    }
    splitter.finish(onPiece);
    return work.write(records) && ok;
}

// The work file read back whole: 15 bytes per old entry.
std::string readWorkRecords(platform::BinaryFile& work) {
    const int64_t length = std::max<int64_t>(work.length(), 0);
    std::string records(static_cast<std::size_t>(length), '\0');
    records.resize(work.read(records.data(), records.size()));
    ProgressBar bar(length);
    for (std::size_t at = 0; at + kRecordBytes <= records.size(); at += kRecordBytes) {
        bar.advance(static_cast<int64_t>(at));
    }
    return records;
}

void showPhase(const char* label, const std::string& field, uint8_t fieldAttr) {
    ui::printAt(0, 1, ui::kAttrNormal, label);
    ui::printAt(0, kBarCol, fieldAttr, field);
    ui::gotoRC(0, kBarCol);
    ui::presentThrottled();
}

SortedNames sortRecords(const std::string& records) {
    showPhase("Sorting:", "....." + std::string(31, ' '), ui::kAttrSortProgress);
    SortedNames sorted = sortNameColumns(records);
    showPhase("Writing:", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ", ui::kAttrSortBarField);
    for (int i = 0; i < sorted.groupsShown; ++i) ui::print(kBlock);
    return sorted;
}

// The path of the first file that cannot be opened, in the order new list,
// old list, sorted list, work file; nothing when all are open.
std::optional<std::string> openFiles(SortedOldList& lists, platform::BinaryFile& oldList,
                                     platform::BinaryFile& work, const std::string& newListPath,
                                     const std::string& oldListPath, const std::string& workPath) {
    // Files never block an open and are opened only when they are plain
    // files: a FIFO or device named as a list is refused here.
    if (!lists.newList.open(newListPath, platform::OpenMode::Read)) return newListPath;
    if (!oldList.open(oldListPath, platform::OpenMode::Read)) return oldListPath;
    if (lists.sortedPath.empty()) return std::string("sorted.txt");
    if (!lists.sorted.open(lists.sortedPath, platform::OpenMode::Create)) return lists.sortedPath;
    if (!work.open(workPath, platform::OpenMode::Create)) return workPath;
    return std::nullopt;
}

enum class SortEnd { Done, NoMemory, WorkUnwritten, SortedUnwritten };

// A work or sorted file that could not be written whole would make old
// names look new, so the sort then fails as for a file that cannot be made.
SortEnd writeSortedList(SortedOldList& lists, platform::BinaryFile& oldList,
                        platform::BinaryFile& work, const std::string& workPath) {
    bool written = writeWorkRecords(oldList, work);
    oldList.close();
    written = work.close() && written;
    if (!written || !work.open(workPath, platform::OpenMode::Read)) return SortEnd::WorkUnwritten;
    std::optional<SortedNames> sorted;
    try {
        sorted = sortRecords(readWorkRecords(work));
    } catch (const std::bad_alloc&) {
        return SortEnd::NoMemory;
    }
    work.close();
    platform::removeFile(workPath);
    // Closing tells whether the buffered lines reached the disk.
    if (!lists.sorted.write(sorted->lines) || !lists.sorted.close() ||
        !lists.sorted.open(lists.sortedPath, platform::OpenMode::Update) ||
        !lists.sorted.seek(static_cast<int64_t>(sorted->lines.size()))) {
        return SortEnd::SortedUnwritten;
    }
    lists.bucketStart = sorted->bucketStart;
    return SortEnd::Done;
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
    // A stable counting sort by the leading character: the old order stays
    // inside each group, the cost is linear, and each name is written once,
    // straight into its place.
    const auto columnAt = [&](std::size_t at) { return records.substr(at, kColumnBytes); };
    const auto forEachEntry = [&](auto&& onEntry) {
        for (std::size_t at = 0; at + kRecordBytes <= records.size(); at += kRecordBytes) {
            const std::string_view column = columnAt(at);
            if (entryNameColumn(column)) onEntry(bucketSlot(column[0]), platform::trimmedView(column));
        }
    };
    std::array<std::size_t, kBucketSlots + 1> firstByte{};
    forEachEntry([&](int slot, std::string_view name) {
        firstByte[slot + 1] += name.size() + 2;
    });
    SortedNames sorted;
    for (int slot = 0; slot < kBucketSlots; ++slot) {
        if (firstByte[slot + 1] > 0) {
            sorted.bucketStart[slot] = static_cast<int64_t>(firstByte[slot]);
            if (kFirstGroupChar + slot <= 'Z') ++sorted.groupsShown;
        }
        firstByte[slot + 1] += firstByte[slot];
    }
    sorted.lines.resize(firstByte[kBucketSlots]);
    forEachEntry([&](int slot, std::string_view name) {
        std::size_t& at = firstByte[slot];
        sorted.lines.replace(at, name.size(), name);
        sorted.lines.replace(at + name.size(), 2, kCrLf);
        at += name.size() + 2;
    });
    return sorted;
}

std::optional<SortedOldList> sortOldFilelist(const std::string& newListPath,
                                             const std::string& oldListPath,
                                             const FailureSink& failed) {
    SortedOldList lists;
    lists.sortedPath = runFile("sorted.txt");
    const std::string workPath = runFile("varo.$$$");
    platform::BinaryFile oldList;
    platform::BinaryFile work;
    if (const auto unopened = openFiles(lists, oldList, work, newListPath, oldListPath, workPath)) {
        work.close();
        return fail(lists, workPath, failed, "Could not open:", *unopened);
    }
    const ui::WindowId window = openProgressWindow();
    const SortEnd end = writeSortedList(lists, oldList, work, workPath);
    work.close();
    std::optional<SortedOldList> result;
    if (end == SortEnd::Done) {
        result = std::move(lists);
    } else if (end == SortEnd::NoMemory) {
        fail(lists, workPath, failed, "Not enough memory to read:", oldListPath);
    } else {
        fail(lists, workPath, failed, "Could not open:", end == SortEnd::WorkUnwritten ? workPath : lists.sortedPath);
    }
    ui::closeWindow(window);
    return result;
}

void discardSortedList(SortedOldList& lists) {
    lists.sorted.close();
    if (!lists.sortedPath.empty()) platform::removeFile(lists.sortedPath);
}

}  // namespace compare
