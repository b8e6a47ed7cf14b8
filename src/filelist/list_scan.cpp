#include "filelist/list_scan.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <cstdint>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "fido/line_terms.h"
#include "filelist/list_choice.h"
#include "platform/block_search.h"
#include "platform/input_file.h"
#include "platform/mapped_file.h"
#include "platform/text.h"
#include "settings/config.h"
#include "ui/boxes.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace filelist {

namespace {

constexpr std::size_t kPieceBytes = 149;
// Small enough that the keyboard and the percentage are looked at far more
// often than every 20 ms, large enough that doing so costs nothing.
constexpr std::size_t kBlockBytes = 256 * 1024;
constexpr std::size_t kShownBytes = 31;
constexpr int kResultCol = 16;
constexpr int kLabelAliasCol = 7;

enum class ListEnd { Found, NotFound, Skipped, Aborted };

// A configured list as the scan shows it: the window row of its label and
// result, its alias and its path (either may be empty, not both).
struct ScanRow {
    int row = 0;
    std::string alias;
    std::string path;
};

// Every slot with an alias or a path gets a row of its own, so that each
// result stands beside its label and the question stays inside the window.
std::vector<ScanRow> scanRows(ScanMode mode, const settings::Config& config) {
    const int lastSlot = mode == ScanMode::Scan ? 0 : settings::kFilelistSlots - 1;
    std::vector<ScanRow> rows;
    for (int slot = 0; slot <= lastSlot; ++slot) {
        const settings::FilelistSlot& s = config.filelists[slot];
        ScanRow row{static_cast<int>(rows.size()) + 1, s.alias, platform::trimmed(s.path)};
        if (!platform::trimmed(row.alias).empty() || !row.path.empty()) rows.push_back(row);
    }
    return rows;
}

// Where a line that begins with the base name may start: after a line feed
// (the file's start counts as one). A read begins every line, so such a
// line starts a piece; the piece matches when its base name (up to its
// first '.', blank or end) is `base`, letter case counting.
class LineStartSearch {
public:
    explicit LineStartSearch(std::string_view base)
        : search_(std::string(1, '\n').append(base), platform::LetterCase::Exact), base_(base) {}

    // Bytes of the block before that the next block must be searched with,
    // so that a line feed, the name and the byte after it are seen together.
    std::size_t overlap() const { return base_.size() + 1; }

    // The start of the first matching line in `bytes` (a line feed before
    // it); npos when none. `atEnd`: the bytes end where the file ends.
    std::size_t find(std::string_view bytes, bool atEnd) const {
        for (std::size_t at = search_.find(bytes); at != std::string_view::npos;
             at = search_.find(bytes, at + 1)) {
            const std::size_t line = at + 1;
            const std::size_t after = line + base_.size();
            // Seen whole by the next block; or, at the end, no line after a last line feed.
            if (after == bytes.size() && (!atEnd || base_.empty())) continue;
            if (matchesAt(bytes, after)) return line;
        }
        return std::string_view::npos;
    }

private:
    // A line begins with the base name, up to `after`: the piece matches
    // when it ends there (the file's end, or a read cut after the name or
    // after its line feed) or goes on with '.' or ' '.
    bool matchesAt(std::string_view bytes, std::size_t after) const {
        if (base_.size() > kPieceBytes) return false;
        const std::size_t feed = base_.find('\n');
        if (feed != std::string_view::npos) return feed + 1 == base_.size();
        if (base_.size() == kPieceBytes) return true;
        return after == bytes.size() || bytes[after] == '.' || bytes[after] == ' ';
    }

    platform::BlockSearch search_;
    std::string base_;
};

// The matching line as shown: its first bytes without its line end,
// padded so that nothing of the percentage under it stays.
std::string shownLine(std::string_view text, std::size_t lineStart) {
    const std::string_view line = text.substr(lineStart, kShownBytes);
    std::string shown(line.substr(0, line.find_first_of("\r\n")));
    shown.resize(kShownBytes, ' ');
    return shown;
}

int percentOf(int64_t done, int64_t length) {
    if (length <= 0) return 0;
    return static_cast<int>(std::min<int64_t>(100, done * 100 / length));
}

// The look at the keyboard between two blocks: Esc ends the scan, Space
// skips the list, any other key is thrown away.
ListEnd lookAtKeys() {
    const std::optional<ui::Key> k = ui::peekKey();
    if (!k) return ListEnd::NotFound;
    if (*k == ui::key::kEsc) return ListEnd::Aborted;
    ui::flushKeys();
    return *k == ui::key::kSpace ? ListEnd::Skipped : ListEnd::NotFound;
}

void showProgress(int row, int percent) {
    ui::printAt(row, kResultCol, ui::kAttrListScanAlert, std::to_string(percent) + " %");
    ui::presentThrottled();
}

// Whether the file's first line matches: the start counts as a line feed.
bool firstLineMatches(const LineStartSearch& search, std::string_view text) {
    const std::string head = '\n' + std::string(text.substr(0, search.overlap()));
    return search.find(head, head.size() - 1 == text.size()) == 1;
}

// The blocks of one list, searched by this thread from the front and a
// helper thread from the back, until they meet; far apart, the two do not
// wait for each other's page tables. The first match in the file wins, and
// the helper takes no block after a match already found. The helper only
// reads the mapped bytes: the screen and the keyboard stay with this thread.
class BlockRace {
public:
    enum class End { Front, Back };

    BlockRace(std::string_view text, const LineStartSearch& search)
        : text_(text), search_(search), untaken_(blocksOf(text.size())) {}

    // The next block not yet taken from that end; nothing when none is left.
    std::optional<std::size_t> take(End end) {
        uint64_t range = untaken_.load();
        for (;;) {
            const uint64_t front = range >> 32;
            const uint64_t back = range & kBackMask;
            if (front == back) return std::nullopt;
            const uint64_t taken = end == End::Front ? front : back - 1;
            if (taken * kBlockBytes > firstMatch_.load()) return std::nullopt;
            const uint64_t rest = end == End::Front ? (front + 1) << 32 | back : front << 32 | taken;
            if (untaken_.compare_exchange_weak(range, rest)) return static_cast<std::size_t>(taken);
        }
    }
    void search(std::size_t block) {
        const std::size_t position = block * kBlockBytes;
        const std::size_t from = position - std::min(position, search_.overlap());
        const std::size_t end = std::min(text_.size(), position + kBlockBytes);
        const std::size_t line = search_.find(text_.substr(from, end - from), end == text_.size());
        if (line != std::string_view::npos) noteMatch(from + line);
        searched_.fetch_add(end - position);
    }
    void stop() { untaken_.store(0); }

    std::size_t searched() const { return searched_.load(); }
    // After both threads are done: the start of the first matching line.
    std::size_t firstMatch() const { return firstMatch_.load(); }

private:
    static constexpr uint64_t kBackMask = 0xFFFFFFFF;
    // The untaken blocks from the front (high half) to the back (low half).
    static uint64_t blocksOf(std::size_t bytes) { return (bytes + kBlockBytes - 1) / kBlockBytes; }

    void noteMatch(std::size_t line) {
        std::size_t known = firstMatch_.load();
        while (line < known && !firstMatch_.compare_exchange_weak(known, line)) {
        }
    }

    std::string_view text_;
    const LineStartSearch& search_;
    std::atomic<uint64_t> untaken_;
    std::atomic<std::size_t> searched_{0};
    std::atomic<std::size_t> firstMatch_{std::string_view::npos};
};

// This thread's share of a list: the blocks from the front, with a look at
// the keyboard before each and the percentage after it. Found: the first
// line matches.
ListEnd searchFront(BlockRace& race, const LineStartSearch& search, std::string_view text,
                    int row) {
    for (bool first = true;; first = false) {
        const std::optional<std::size_t> block = race.take(BlockRace::End::Front);
        // An empty list, too, gets its look at the keyboard.
        if (!block && !first) return ListEnd::NotFound;
        if (const ListEnd keys = lookAtKeys(); keys != ListEnd::NotFound) return keys;
        if (first && firstLineMatches(search, text)) return ListEnd::Found;
        if (!block) return ListEnd::NotFound;
        race.search(*block);
        showProgress(row, percentOf(static_cast<int64_t>(race.searched()),
                                    static_cast<int64_t>(text.size())));
    }
}

// The helper that searches from the back; without one (no thread could be
// started) this thread searches every block.
std::optional<std::jthread> helperFor(BlockRace& race) {
    try {
        return std::jthread([&race] {
            while (const std::optional<std::size_t> block = race.take(BlockRace::End::Back)) {
                race.search(*block);
            }
        });
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

// Searches the mapped list on two cores. Each block is searched with the end
// of the one before, so that a line feed, the name and the byte after it are
// seen together.
ListEnd searchList(std::string_view text, std::string_view base, int row, std::string& found) {
    const LineStartSearch search(base);
    BlockRace race(text, search);
    std::optional<std::jthread> helper = helperFor(race);
    const ListEnd end = searchFront(race, search, text, row);
    if (end != ListEnd::NotFound) race.stop();
    helper.reset();  // joined: every block taken has been searched
    if (end != ListEnd::NotFound && end != ListEnd::Found) return end;
    const std::size_t match = end == ListEnd::Found ? 0 : race.firstMatch();
    if (match == std::string_view::npos) return ListEnd::NotFound;
    found = shownLine(text, match);
    return ListEnd::Found;
}

bool isViewedList(const std::string& path, const std::string& viewed) {
    return !viewed.empty() && path.find(viewed) != std::string::npos;
}

// Searches one configured list and writes its result; false when the
// operator pressed Esc.
bool scanOne(const ScanRow& row, std::string_view base, const std::string& viewed) {
    platform::InputFile file;
    platform::MappedFile mapped;
    if (!file.open(row.path) || !mapped.open(file)) {
        ui::printAt(row.row, kResultCol, ui::kAttrListScanAlert, "LIST NOT FOUND");
        return true;
    }
    if (isViewedList(row.path, viewed)) {
        ui::printAt(row.row, kResultCol, ui::kAttrListScanAlert, "CURRENT LIST!");
        return true;
    }
    // An archive's bytes are no list: searching them would say "Not found!".
    if (packerIndexOf(row.path) >= 0) {
        ui::printAt(row.row, kResultCol, ui::kAttrListScanAlert, "PACKED, NOT SCANNED");
        return true;
    }
    std::string found;
    switch (searchList(mapped.bytes(), base, row.row, found)) {
        case ListEnd::Aborted:
            return false;
        case ListEnd::Skipped:
            ui::printAt(row.row, kResultCol, ui::kAttrListScanSkipped, "SKIPPED LIST");
            break;
        case ListEnd::Found:
            ui::printAt(row.row, kResultCol, ui::kAttrListScanFound, found);
            break;
        case ListEnd::NotFound:
            ui::printAt(row.row, kResultCol, ui::kAttrListScanMissing, "Not found!   ");
            break;
    }
    ui::present();
    return true;
}

}  // namespace

bool scanOtherLists(ScanMode mode, std::string_view name, const settings::Config& config,
                    const std::string& viewedList) {
    const std::vector<ScanRow> rows = scanRows(mode, config);
    const int count = static_cast<int>(rows.size());
    const ui::WindowId window = ui::openWindow(5, 10, 9 + count, 69,
                                               ui::WindowFrame{.style = ui::FrameStyle::DoubleTop,
                                                               .frameAttr = ui::kAttrListScanLabel,
                                                               .textAttr = ui::kAttrNormal,
                                                               .shadow = true});
    ui::setTitle("[ Checking " + std::string(name) + " ]", ui::Align::Right, ui::kAttrTitle);
    for (const ScanRow& row : rows) {
        if (platform::trimmed(row.alias).empty()) continue;
        ui::printAt(row.row, 0, ui::kAttrListScanLabel, " List: ");
        ui::printAt(row.row, kLabelAliasCol, ui::kAttrListScanAlias, row.alias);
    }
    const std::string_view base = fido::baseName(name);
    for (const ScanRow& row : rows) {
        if (row.path.empty()) continue;
        if (!scanOne(row, base, viewedList)) {
            ui::closeWindow(window);
            ui::flushKeys();
            return false;
        }
    }
    ui::flushKeys();
    ui::gotoRC(count + 2, 1);
    ui::setTextAttr(ui::kAttrListScanLabel);
    const bool yes = ui::askYesNo("Request file [Y,n]", true);
    ui::closeWindow(window);
    return yes;
}

}  // namespace filelist
