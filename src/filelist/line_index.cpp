#include "filelist/line_index.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "filelist/chosen_list.h"
#include "platform/piece_reader.h"
#include "platform/text.h"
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

// One pass over the file, telling `emit` where each line starts; false when
// Esc was pressed. Another key typed first stays waiting for the viewer, and
// hides an Esc behind it.
template <typename Emit>
bool readPass(const LineIndex& index, Emit&& emit) {
    PercentDigits percent;
    platform::PieceReader reader(index.stream, kPieceBytes, kBlockBytes);
    bool endsWithLoneMark = false;
    const auto onPiece = [&emit, &endsWithLoneMark](const platform::LinePiece& piece) {
        emit(piece.offset);
        endsWithLoneMark = isLoneEndMark(piece);
    };
    percent.show(0, index.fileLength);
    for (;;) {
        if (escapeWaiting()) return false;
        if (!reader.readBlock(onPiece)) break;
        percent.show(reader.position(), index.fileLength);
    }
    // A last line without a line feed stays viewable: the end counts as one
    // more, empty read, as after a final line feed. Only a lone end-of-file
    // mark is itself the last, hidden line.
    if (!endsWithLoneMark) emit(reader.position());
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

bool allocateOffsets(LineIndex& index, int64_t lines) {
    index.offsets.reset(new (std::nothrow) int64_t[static_cast<std::size_t>(lines)]());
    index.lineCount = index.offsets ? lines : 0;
    return index.offsets != nullptr;
}

// Horspool's search with ASCII letters folded to lower case: it skips most
// bytes of a block unseen, as a filelist search over a large list needs.
class NoCaseSearch {
public:
    explicit NoCaseSearch(std::string_view needle) {
        for (char c : needle) needle_.push_back(platform::toLowerAscii(c));
        const std::size_t m = needle_.size();
        std::array<std::size_t, 256> folded{};
        folded.fill(m);
        for (std::size_t i = 0; i + 1 < m; ++i)
            folded[static_cast<uint8_t>(needle_[i])] = m - 1 - i;
        for (int b = 0; b < 256; ++b) {
            shift_[b] = folded[static_cast<uint8_t>(platform::toLowerAscii(static_cast<char>(b)))];
        }
    }

    std::size_t size() const { return needle_.size(); }

    // The first match at or after `from`; npos when none.
    std::size_t find(std::string_view text, std::size_t from) const {
        const std::size_t m = needle_.size();
        const char last = needle_[m - 1];
        for (std::size_t at = from; at + m <= text.size();) {
            const char c = text[at + m - 1];
            if (platform::toLowerAscii(c) == last && matchesAt(text, at)) return at;
            at += shift_[static_cast<uint8_t>(c)];
        }
        return std::string_view::npos;
    }

private:
    bool matchesAt(std::string_view text, std::size_t at) const {
        for (std::size_t i = 0; i + 1 < needle_.size(); ++i) {
            if (platform::toLowerAscii(text[at + i]) != needle_[i]) return false;
        }
        return true;
    }

    std::string needle_;
    std::array<std::size_t, 256> shift_{};
};

}  // namespace

bool loadLineIndex(const std::string& path, LineIndex& index, ui::WindowId& window) {
    if (!index.stream.open(path)) {
        ui::errorBox("Could not open Request List!", "");
        return false;
    }
    window = ui::openWindow(0, 0, 21, 78, kViewerFrame);
    ui::setTitle(kScanningTitle, ui::Align::Centre, ui::kAttrTitle);
    index.fileLength = std::max<int64_t>(0, index.stream.length());
    int64_t lines = 0;
    if (!readPass(index, [&lines](int64_t) { ++lines; })) return abandonLoad(index, window);
    if (!allocateOffsets(index, lines)) {
        ui::errorBox("Not enough memory to read:", path);
        return abandonLoad(index, window);
    }

    replaceTitle(kScanningTitle, kIndexingTitle, ui::Align::Centre);
    int64_t* offsets = index.offsets.get();
    int64_t noted = 0;
    const bool indexed = readPass(index, [offsets, lines, &noted](int64_t start) {
        if (noted < lines) offsets[noted] = start;  // the file may have grown since the count
        ++noted;
    });
    if (!indexed) return abandonLoad(index, window);
    // A file that shrank between the passes keeps the lines the second one found.
    index.lineCount = std::min(noted, lines);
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

int64_t findLineWith(const LineIndex& index, int64_t from, std::string_view text,
                     const std::function<void(int64_t)>& reached) {
    const int64_t last = index.lineCount - 2;
    if (text.empty() || from < 0 || from > last) return -1;
    const NoCaseSearch search(text);
    const int64_t* starts = index.offsets.get();
    std::vector<char> block(kBlockBytes);
    for (int64_t line = from; line <= last;) {
        // Whole lines only, so that no match is cut off by the end of a block.
        const int64_t begin = starts[line];
        const int64_t* limit =
            std::upper_bound(starts + line + 1, starts + last + 2, begin + int64_t{kBlockBytes});
        const int64_t next = std::max(line + 1, limit - starts - 1);
        const std::size_t size =
            std::min(block.size(), static_cast<std::size_t>(starts[next] - begin));
        const std::size_t got = index.stream.readAt(begin, block.data(), size);
        const std::string_view bytes(block.data(), got);
        for (std::size_t at = search.find(bytes, 0); at != std::string_view::npos;
             at = search.find(bytes, at + 1)) {
            const int64_t hit = begin + static_cast<int64_t>(at);
            const int64_t found = std::upper_bound(starts + line, starts + next, hit) - starts - 1;
            if (hit + static_cast<int64_t>(search.size()) <= starts[found + 1]) return found;
        }
        if (got < size) return -1;  // the file has shrunk: nothing more to read
        line = next;
        if (reached) reached(line - 1);
    }
    return -1;
}

}  // namespace filelist
