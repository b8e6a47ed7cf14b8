#include "filelist/line_index.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "filelist/chosen_list.h"
#include "platform/block_search.h"
#include "platform/mapped_file.h"
#include "platform/piece_reader.h"
#include "ui/boxes.h"
#include "ui/keys.h"
#include "ui/palette.h"
#include "ui/screen.h"

namespace filelist {

namespace {

// Large enough that the file costs few reads, small enough to stay in the cache;
// the keyboard and the percentage are looked after once per block.
constexpr std::size_t kBlockBytes = 256 * 1024;
constexpr char kEndOfFileMark = 0x1A;

constexpr char kScanningTitle[] = "[ SCANNING    % ]";
constexpr char kIndexingTitle[] = "[ Indexing:    % ]";
constexpr char kViewTitle[] = "[ View & Request ]";
constexpr int kPercentCol = 42;
constexpr int kPercentWidth = 3;

constexpr ui::WindowFrame kViewerFrame{.style = ui::FrameStyle::DoubleTop,
                                       .frameAttr = ui::kAttrFrame,
                                       .textAttr = ui::kAttrNormal,
                                       .shadow = false};

// The percentage in the gap of the title, above the window's top border. A
// new one starts blank, as the title it belongs to.
class PercentDigits {
public:
    PercentDigits()
        : layer_(ui::addLayer(0, kPercentCol, 1, kPercentWidth, ui::Cell{' ', ui::kAttrTitle})) {}
    ~PercentDigits() { ui::removeLayer(layer_); }
    PercentDigits(const PercentDigits&) = delete;
    PercentDigits& operator=(const PercentDigits&) = delete;

    // Written over the old digits without erasing them first: it only grows.
    void show(int64_t position, int64_t length) {
        const int64_t percent = length > 0 ? std::min<int64_t>(100, position * 100 / length) : 0;
        const std::string digits = std::to_string(percent);
        ui::Layer& layer = ui::editLayer(layer_);
        for (std::size_t i = 0; i < digits.size(); ++i) {
            layer.at(0, static_cast<int>(i)) =
                ui::Cell{static_cast<uint8_t>(digits[i]), ui::kAttrProgressDigits};
        }
        ui::presentThrottled();
    }

private:
    ui::LayerId layer_;
};

bool escapeWaiting() {
    const std::optional<ui::Key> waiting = ui::peekKey();
    return waiting && *waiting == ui::key::kEsc;
}

// A lone end-of-file mark without a line feed is the file's last read.
bool isLoneEndMark(const platform::LinePiece& piece) {
    return piece.bytes.size() == 1 && piece.bytes[0] == kEndOfFileMark;
}

// The length of every read, noted while the file is read: one byte each (a
// read is at most kPieceBytes), in chunks, so that nothing is copied while
// it grows; the starts follow from them when the table is filled.
class ChunkedLengths {
public:
    static constexpr std::size_t kChunkReads = 1 << 20;  // 1 MB of lengths
    static_assert(kPieceBytes <= 0xFF);

    // False when memory ran out.
    bool add(std::size_t length) {
        if (used_ == kChunkReads || chunks_.empty()) {
            std::unique_ptr<uint8_t[]> chunk(new (std::nothrow) uint8_t[kChunkReads]);
            if (!chunk) return false;
            chunks_.push_back(std::move(chunk));
            used_ = 0;
        }
        chunks_.back()[used_++] = static_cast<uint8_t>(length);
        return true;
    }
    int64_t count() const {
        return chunks_.empty() ? 0
                               : static_cast<int64_t>((chunks_.size() - 1) * kChunkReads + used_);
    }
    // The lengths from read `read` to the end of its chunk.
    const uint8_t* from(int64_t read) const {
        const auto i = static_cast<std::size_t>(read);
        return chunks_[i / kChunkReads].get() + i % kChunkReads;
    }
    // Gives back the chunk that ends before read `read`, once used.
    void releaseBefore(int64_t read) {
        const auto i = static_cast<std::size_t>(read);
        if (i % kChunkReads == 0 && i > 0) chunks_[i / kChunkReads - 1].reset();
    }

private:
    std::vector<std::unique_ptr<uint8_t[]>> chunks_;
    std::size_t used_ = 0;
};

enum class PassEnd { Done, Escaped, NoMemory };

// The one read of the file, noting the length of each read and whether the
// last is a lone end-of-file mark. Another key
// typed first stays waiting for the viewer, and hides an Esc behind it.
PassEnd readPass(const LineIndex& index, ChunkedLengths& lengths, bool& endsWithLoneMark) {
    PercentDigits percent;
    platform::PieceReader reader(index.stream, kPieceBytes, kBlockBytes);
    bool noMemory = false;
    const auto onPiece = [&](const platform::LinePiece& piece) {
        endsWithLoneMark = isLoneEndMark(piece);
        noMemory = !lengths.add(piece.bytes.size());
        return !noMemory;
    };
    percent.show(0, index.fileLength);
    for (;;) {
        if (escapeWaiting()) return PassEnd::Escaped;
        if (!reader.readBlock(onPiece)) break;
        if (noMemory) return PassEnd::NoMemory;
        percent.show(reader.position(), index.fileLength);
    }
    return PassEnd::Done;
}

// The line starts summed up from the lengths into the index's table, in
// steps of kStepLines lines (each within one chunk of lengths) with the
// indexing percentage; false after Esc.
bool fillOffsets(LineIndex& index, ChunkedLengths& lengths) {
    constexpr int64_t kStepLines = 1 << 17;
    static_assert(ChunkedLengths::kChunkReads % kStepLines == 0);
    PercentDigits percent;
    percent.show(0, index.fileLength);
    int64_t* offsets = index.offsets.get();
    int64_t start = 0;
    for (int64_t line = 0;;) {
        if (escapeWaiting()) return false;
        if (line == index.lineCount) break;
        const int64_t stepEnd = std::min(line + kStepLines, index.lineCount);
        const int64_t measured = std::min(stepEnd, lengths.count());
        if (line < measured) {
            const uint8_t* length = lengths.from(line);
            for (; line < measured; ++line) {
                offsets[line] = start;
                start += *length++;
            }
        }
        for (; line < stepEnd; ++line) offsets[line] = start;  // the end's empty read
        lengths.releaseBefore(line);
        percent.show(line < index.lineCount ? offsets[line - 1] : index.fileLength,
                     index.fileLength);
    }
    return true;
}

// Puts a new title in place of the old one, whose place gets the border back.
void replaceTitle(std::string_view old, std::string_view title, ui::Align align) {
    const ui::FrameChars frame = ui::frameChars(kViewerFrame.style);
    ui::setTitle(std::string(old.size(), static_cast<char>(frame.top)), ui::Align::Centre,
                 kViewerFrame.frameAttr);
    ui::setTitle(title, align, ui::kAttrTitle);
}

bool abandonLoad(LineIndex& index, ui::WindowId window) {
    index.stream.close();
    index.offsets.reset();
    ui::closeWindow(window);
    ui::flushKeys();
    return false;
}

// Left untouched until filled, so that its pages are taken one chunk at a time.
bool allocateOffsets(LineIndex& index, int64_t lines) {
    const std::size_t bytes = static_cast<std::size_t>(lines) * sizeof(int64_t);
    try {
        index.offsets = LineStarts(static_cast<int64_t*>(platform::allocateBig(bytes)), {bytes});
    } catch (const std::bad_alloc&) {
        index.offsets.reset();
    }
    index.lineCount = index.offsets ? lines : 0;
    return index.offsets != nullptr;
}

}  // namespace

bool loadLineIndex(const std::string& path, LineIndex& index, ui::WindowId& window) {
    if (!index.stream.open(path)) {
        ui::errorBox("Could not open Request List!", "");
        return false;
    }
    window = ui::openWindow(0, 0, 21, 78, kViewerFrame);
    ui::setTitle(kScanningTitle, ui::Align::Centre, ui::kAttrTitle);
    index.fileLength = std::max<int64_t>(0, index.stream.length());
    ChunkedLengths lengths;
    bool endsWithLoneMark = false;
    const PassEnd read = readPass(index, lengths, endsWithLoneMark);
    if (read == PassEnd::Escaped) return abandonLoad(index, window);
    // A last line without a line feed stays viewable: the end counts as one
    // more, empty read, as after a final line feed. Only a lone end-of-file
    // mark is itself the last, hidden line.
    const int64_t lines = lengths.count() + (endsWithLoneMark ? 0 : 1);
    if (read == PassEnd::NoMemory || !allocateOffsets(index, lines)) {
        ui::errorBox("Not enough memory to read:", path);
        return abandonLoad(index, window);
    }

    replaceTitle(kScanningTitle, kIndexingTitle, ui::Align::Centre);
    if (!fillOffsets(index, lengths)) return abandonLoad(index, window);
    replaceTitle(kIndexingTitle, kViewTitle, ui::Align::Right);
    return true;
}

std::string readIndexedLine(const LineIndex& index, int64_t line) {
    if (line < 0 || line >= index.lineCount) return "";
    char bytes[kPieceBytes];
    const std::size_t got = index.stream.readAt(index.offsets[line], bytes, sizeof bytes);
    const void* feed = std::memchr(bytes, '\n', got);
    const std::size_t size = feed ? static_cast<const char*>(feed) - bytes + 1 : got;
    return std::string(bytes, size);
}

bool continuesLine(const LineIndex& index, int64_t line) {
    if (line <= 0 || line >= index.lineCount) return false;
    char before = '\n';
    index.stream.readAt(index.offsets[line] - 1, &before, 1);
    return before != '\n';
}

int64_t findLineWith(const LineIndex& index, int64_t from, std::string_view text,
                     const std::function<void(int64_t)>& reached) {
    const int64_t last = index.lineCount - 2;
    if (text.empty() || from < 0 || from > last) return -1;
    const platform::BlockSearch search(text, platform::LetterCase::Folded);
    const int64_t* starts = index.offsets.get();
    // The list is searched where it is mapped; one that cannot be mapped is
    // read into a block.
    platform::MappedFile mapped;
    mapped.open(index.stream);
    std::vector<char> block(mapped.isOpen() ? 0 : kBlockBytes);
    const auto bytesAt = [&](int64_t begin, std::size_t size) {
        if (!mapped.isOpen()) {
            return std::string_view(block.data(), index.stream.readAt(begin, block.data(), size));
        }
        const std::string_view all = mapped.bytes();
        return all.substr(std::min(all.size(), static_cast<std::size_t>(begin)), size);
    };
    for (int64_t line = from; line <= last;) {
        // Whole lines only, so that no match is cut off by the end of a block.
        const int64_t begin = starts[line];
        const int64_t* limit =
            std::upper_bound(starts + line + 1, starts + last + 2, begin + int64_t{kBlockBytes});
        const int64_t next = std::max(line + 1, limit - starts - 1);
        const std::size_t size =
            std::min(kBlockBytes, static_cast<std::size_t>(starts[next] - begin));
        const std::string_view bytes = bytesAt(begin, size);
        for (std::size_t at = search.find(bytes, 0); at != std::string_view::npos;
             at = search.find(bytes, at + 1)) {
            const int64_t hit = begin + static_cast<int64_t>(at);
            const int64_t found = std::upper_bound(starts + line, starts + next, hit) - starts - 1;
            if (hit + static_cast<int64_t>(search.size()) <= starts[found + 1]) return found;
        }
        // The file has shrunk: nothing more to read.
        if (bytes.size() < size) return -1;
        mapped.release(static_cast<std::size_t>(begin), size);
        line = next;
        if (reached) reached(line - 1);
    }
    return -1;
}

}  // namespace filelist
