#include "compare/new_files.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "fido/line_terms.h"
#include "filelist/chosen_list.h"
#include "filelist/list_choice.h"
#include "platform/charset.h"
#include "platform/clock.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/piece_splitter.h"
#include "platform/temp_files.h"
#include "platform/text.h"
#include "settings/config.h"
#include "ui/boxes.h"
#include "ui/form.h"
#include "ui/keys.h"
#include "ui/palette.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace compare {

namespace {

constexpr std::size_t kPieceBytes = 119;
constexpr std::size_t kShownBytes = 75;
constexpr int64_t kLinesPerLook = 64;
constexpr std::size_t kBlockBytes = 256 * 1024;
constexpr int64_t kDrawEveryMs = 33;  // as often as the screen is presented
constexpr const char* kReportName = "differ.txt";

// Base names of old entries, in an open-addressing table. A base name of a
// file entry has at most 11 bytes (its '.' lies within the first 12), so a
// key is the length and the bytes in 12 bytes; length 0 marks a free slot.
// The table grows with the names it holds, not with the lines they came
// from, so that a list repeating few names keeps a small table in the cache.
class NameSet {
public:
    using Key = std::array<char, 12>;

    static std::optional<Key> pack(std::string_view name) {
        if (name.empty() || name.size() >= std::tuple_size_v<Key>) return std::nullopt;
        Key key{};
        key[0] = static_cast<char>(name.size());
        std::copy(name.begin(), name.end(), key.begin() + 1);
        return key;
    }
    // Both halves mixed into every bit (the finaliser of MurmurHash3).
    static uint64_t hashOf(const Key& key) {
        const auto [head, tail] = halves(key);
        uint64_t hash = head * 0x9E3779B97F4A7C15ull ^ (tail + 0x632BE59BD9B4E019ull);
        hash = (hash ^ hash >> 33) * 0xFF51AFD7ED558CCDull;
        hash = (hash ^ hash >> 33) * 0xC4CEB9FE1A85EC53ull;
        return hash ^ hash >> 33;
    }

    void insert(std::string_view name) {
        const std::optional<Key> key = pack(name);
        if (!key) return;
        if (4 * (held_ + 1) > 3 * slots_.size()) grow();
        Key& slot = slots_[find(*key, hashOf(*key))];
        if (slot[0] == 0) ++held_;
        slot = *key;
    }
    // Asks the processor for the key's first slot, so that a few lookups
    // wait for memory together rather than one after the other.
    void prefetch(uint64_t hash) const {
        if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
    }
    bool contains(const Key& key, uint64_t hash) const {
        return !slots_.empty() && same(slots_[find(key, hash)], key);
    }

private:
    static std::pair<uint64_t, uint32_t> halves(const Key& key) {
        uint64_t head = 0;
        uint32_t tail = 0;
        std::memcpy(&head, key.data(), sizeof head);
        std::memcpy(&tail, key.data() + sizeof head, sizeof tail);
        return {head, tail};
    }
    // Two loads each, where comparing the arrays would call memcmp.
    static bool same(const Key& a, const Key& b) { return halves(a) == halves(b); }

    // The slot holding the key, or the free slot where it belongs.
    std::size_t find(const Key& key, uint64_t hash) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = hash & mask;
        while (slots_[at][0] != 0 && !same(slots_[at], key)) at = (at + 1) & mask;
        return at;
    }

    void grow() {
        std::vector<Key> old(std::max<std::size_t>(16, 2 * slots_.size()), Key{});
        old.swap(slots_);
        for (const Key& key : old) {
            if (key[0] != 0) slots_[find(key, hashOf(key))] = key;
        }
    }

    std::vector<Key> slots_;
    std::size_t held_ = 0;
};

// A base name of the new list ready to be looked up: its group loaded and
// its slot asked for.
struct NameLookup {
    int slot = -1;  // the group; -1: no group can hold it
    NameSet::Key key{};
    uint64_t hash = 0;
};

// The old names, group by group: a group is read from the sorted list the
// first time a new entry of its leading character asks for it, from its
// start in the bucket table to the start of the next group (or the end).
class OldNames {
public:
    OldNames(platform::BinaryFile& sorted, const BucketTable& bucketStart)
        : sorted_(sorted), start_(bucketStart) {
        start_[kEndSlot] = std::max<int64_t>(sorted.length(), 0);
        char first = '\0';
        sorted_.seek(0);
        if (sorted_.read(&first, 1) == 1) firstGroup_ = first;
    }

    NameLookup prepare(std::string_view name) {
        NameLookup lookup;
        const std::optional<NameSet::Key> key = NameSet::pack(name);
        if (!key) return lookup;
        lookup.slot = bucketSlot(name[0]);
        if (lookup.slot < 0) return lookup;
        if (!loaded_[lookup.slot]) load(lookup.slot);
        lookup.key = *key;
        lookup.hash = NameSet::hashOf(*key);
        groups_[lookup.slot].prefetch(lookup.hash);
        return lookup;
    }
    bool contains(const NameLookup& lookup) const {
        return lookup.slot >= 0 && groups_[lookup.slot].contains(lookup.key, lookup.hash);
    }

private:
    void load(int slot) {
        loaded_[slot] = true;
        const int64_t begin = start_[slot];
        // Slot 0 marks a missing group too; only the list's first group starts there.
        if (begin == 0 && firstGroup_ != kFirstGroupChar + slot) return;
        int64_t end = start_[kEndSlot];
        for (int next = slot + 1; next < kEndSlot; ++next) {
            if (start_[next] != 0) {
                end = start_[next];
                break;
            }
        }
        std::string lines(static_cast<std::size_t>(std::max<int64_t>(end - begin, 0)), '\0');
        sorted_.seek(begin);
        lines.resize(sorted_.read(lines.data(), lines.size()));
        NameSet& names = groups_[slot];
        // Lines of a few bytes each: a look at every byte costs less than a
        // search call per line.
        const char* line = lines.data();
        const char* const last = line + lines.size();
        while (line < last) {
            const char* feed = line;
            while (feed + 1 < last && *feed != '\n') ++feed;
            const std::string_view text(line, static_cast<std::size_t>(feed + 1 - line));
            names.insert(fido::baseName(platform::trimmedView(text)));
            line = feed + 1;
        }
    }

    platform::BinaryFile& sorted_;
    BucketTable start_;
    char firstGroup_ = '\0';
    std::array<bool, kEndSlot> loaded_{};
    std::array<NameSet, kEndSlot> groups_;
};

// File entries of the new list waiting for their lookups, in the list's
// order, each with a copy of its bytes (the block they came from moves on).
class PendingEntries {
public:
    static constexpr std::size_t kEntries = 16;

    bool full() const { return count_ == kEntries; }
    void add(std::string_view piece, const NameLookup& lookup) {
        Entry& entry = entries_[count_++];
        entry.size = std::min(piece.size(), entry.bytes.size());
        std::memcpy(entry.bytes.data(), piece.data(), entry.size);
        entry.lookup = lookup;
    }
    // Gives `onNew` each entry whose name the old list lacks, in order,
    // until it returns false; false then. Empties the queue.
    template <typename OnNew>
    bool settle(const OldNames& oldNames, OnNew&& onNew) {
        const std::size_t count = std::exchange(count_, 0);
        for (std::size_t i = 0; i < count; ++i) {
            const Entry& entry = entries_[i];
            if (oldNames.contains(entry.lookup)) continue;
            if (!onNew(std::string_view(entry.bytes.data(), entry.size))) return false;
        }
        return true;
    }

private:
    struct Entry {
        std::array<char, kPieceBytes> bytes;
        std::size_t size = 0;
        NameLookup lookup;
    };
    std::array<Entry, kEntries> entries_{};
    std::size_t count_ = 0;
};

// The report window: rows 0 to 21, the percentage in the gap of its title,
// and the new files scrolling up inside.
class ReportWindow {
public:
    // The lines of a UTF-8 list are shown in CP437, as the viewer shows them.
    explicit ReportWindow(bool utf8) : utf8_(utf8) {
        window_ = ui::openWindow(0, 0, 21, 78,
                                 ui::WindowFrame{.style = ui::FrameStyle::DoubleTop,
                                                 .frameAttr = ui::kAttrFrame,
                                                 .textAttr = ui::kAttrReportText});
        ui::setTitle("[ Completed:    % ]", ui::Align::Centre, ui::kAttrTitle);
        // A frameless strip over the blank gap before the '%' of the title.
        percent_ = ui::openWindow(0, 43, 0, 45, ui::WindowFrame{.textAttr = ui::kAttrTitle});
        ui::activateWindow(window_);
    }
    void close() {
        ui::closeWindow(percent_);
        ui::closeWindow(window_);
    }

    void showPercent(int64_t percent) {
        if (percent == shownPercent_) return;
        shownPercent_ = percent;
        ui::activateWindow(percent_);
        ui::printAt(0, 0, ui::kAttrReportPercent, std::to_string(percent));
        ui::activateWindow(window_);
    }

    // Kept until the window is drawn, so that lines coming faster than the
    // screen is presented cost one screenful per presentation.
    void showLine(std::string_view text) {
        recent_.emplace_back(utf8_ ? platform::toCp437Shown(text).text.substr(0, kShownBytes)
                                   : std::string(text.substr(0, kShownBytes)));
        if (static_cast<int>(recent_.size()) >= ui::insideRows()) recent_.pop_front();
        ++listed_;
    }

    // Draws the lines listed since the last time and presents the screen,
    // at most about 30 times a second.
    void presentThrottled() {
        const int64_t now = platform::monotonicMs();
        if (now - lastDrawMs_ < kDrawEveryMs) return;
        lastDrawMs_ = now;
        draw();
        ui::present();
    }

    void showComplete() {
        draw();
        ui::closeWindow(percent_);
        ui::activateWindow(window_);
        const ui::FrameChars frame = ui::frameChars(ui::FrameStyle::DoubleTop);
        ui::setTitle(std::string(ui::insideCols(), static_cast<char>(frame.top)), ui::Align::Left,
                     ui::kAttrFrame);
        ui::setTitle("Scanning COMPLETE - PRESS ANY KEY!", ui::Align::Right, ui::kAttrTitle);
    }

private:
    // As if every line had been printed on the next row, the window
    // scrolling up one row after a line on its last: the last row stays
    // blank under the newest lines once the window is full. Cells as they
    // are, so that bytes of the list never act as codes.
    void draw() {
        const int rows = ui::insideRows();
        if (listed_ == drawn_) return;
        if (listed_ >= rows) {
            ui::clearWindow();
            for (std::size_t i = 0; i < recent_.size(); ++i) {
                ui::printAt(static_cast<int>(i), 0, ui::kAttrReportText, recent_[i]);
            }
        } else {
            for (int64_t line = drawn_; line < listed_; ++line) {
                ui::printAt(static_cast<int>(line), 0, ui::kAttrReportText,
                            recent_[static_cast<std::size_t>(line)]);
            }
        }
        drawn_ = listed_;
    }

    bool utf8_ = false;
    ui::WindowId window_ = ui::kNoWindow;
    ui::WindowId percent_ = ui::kNoWindow;
    int64_t shownPercent_ = -1;
    std::deque<std::string> recent_;  // the newest lines, one fewer than the rows
    int64_t listed_ = 0;
    int64_t drawn_ = 0;
    int64_t lastDrawMs_ = 0;
};

// Whether the new list is UTF-8 text rather than CP437; read from its start.
bool isUtf8List(platform::BinaryFile& list) {
    list.seek(0);
    return platform::isUtf8Text(
        [&list](char* into, std::size_t room) { return list.read(into, room); });
}

bool escWaiting() {
    const std::optional<ui::Key> waiting = ui::peekKey();
    return waiting && *waiting == ui::key::kEsc;
}

// The new files of the new list, shown and written to the report; -1 when
// the report could not take them. The list is read in large blocks; the
// keyboard, the percentage and the screen are looked after before every
// few pieces: a look at the clock for each of a million lines would cost
// more than the search, and a few lines take far less than the 20 ms allowed.
int64_t listNewFiles(SortedOldList& lists, platform::BinaryFile& report, ReportWindow& window) {
    OldNames oldNames(lists.sorted, lists.bucketStart);
    const int64_t total = lists.newList.length();
    lists.newList.seek(0);
    int64_t found = 0;
    int64_t pieces = 0;
    bool unwritten = false;
    PendingEntries pending;
    const auto onNew = [&](std::string_view piece) {
        const std::string_view text = platform::trimmedView(piece);
        window.showLine(text);
        if (!report.write(text) || !report.write("\r\n")) {
            unwritten = true;
            return false;
        }
        ++found;
        return true;
    };
    // The look before a piece, at the position where it starts, once the
    // entries before it are settled.
    const auto look = [&](int64_t position) {
        if (!pending.settle(oldNames, onNew)) return false;
        if (escWaiting()) return false;
        if (total > 0) window.showPercent(std::min<int64_t>(position * 100 / total, 100));
        window.presentThrottled();
        return true;
    };
    const auto onPiece = [&](const platform::LinePiece& piece) {
        if (pieces++ % kLinesPerLook == 0 && !look(piece.offset)) return false;
        if (piece.continuesLine || !fido::isFileEntry(piece.bytes)) return true;
        pending.add(piece.bytes, oldNames.prepare(fido::baseName(piece.bytes)));
        return !pending.full() || pending.settle(oldNames, onNew);
    };
    platform::PieceSplitter splitter(kPieceBytes);
    std::vector<char> block(kBlockBytes);
    const auto stopped = [&] { return unwritten ? int64_t{-1} : found; };
    for (;;) {
        const std::size_t got = lists.newList.read(block.data(), block.size());
        if (!splitter.feed(std::string_view(block.data(), got), onPiece)) return stopped();
        if (got < block.size()) break;
    }
    if (!splitter.finish(onPiece) || !pending.settle(oldNames, onNew)) return stopped();
    // The look that found the list's end.
    if (pieces % kLinesPerLook == 0) look(splitter.fed());
    return found;
}

// The report goes over the name in one step: until it is there, a file of
// that name stays as it was. The report's name afterwards.
std::string moveReport(const std::string& name) {
    if (platform::isDirectory(name)) {
        ui::errorBox("Not renamed: " + name + " is a directory!", "The report stays in differ.txt");
        return kReportName;
    }
    if (platform::moveOver(kReportName, name)) return name;
    ui::errorBox("Could not rename DIFFER.TXT to " + name + "!", "The report stays in differ.txt");
    return kReportName;
}

// The list to compare: from the previous directory or a chosen drive, then
// the file picker; an archive is unpacked into the slot's directory.
struct ListRole {
    const char* prompt;
    filelist::UnpackSlot slot;
};
constexpr ListRole kNewList{" Select NEW file!", filelist::UnpackSlot::New};
constexpr ListRole kOldList{" Select OLD file!", filelist::UnpackSlot::Old};

// The files chosen for a comparison, and the unpack directories they use.
struct Choice {
    const settings::Config& config;
    filelist::ChosenList& chosen;
    filelist::UnpackDirs& unpacked;
    std::string pickedNew;  // the paths picked, before any unpacking
    std::string pickedOld;
};

std::optional<std::string> chooseList(Choice& choice, const ListRole& role,
                                      const std::string& remembered) {
    const ui::WindowId window = ui::openWindow(15, 2, 17, 21,
                                               ui::WindowFrame{.style = ui::FrameStyle::Single,
                                                               .frameAttr = ui::kAttrNoticeFrame,
                                                               .textAttr = ui::kAttrNoticeWindow,
                                                               .shadow = true});
    ui::print(role.prompt);
    std::optional<std::string> path = filelist::pickListFile(choice.chosen, false);
    ui::closeWindow(window);
    platform::changeDirectory(remembered);
    if (!path) return std::nullopt;
    (role.slot == filelist::UnpackSlot::New ? choice.pickedNew : choice.pickedOld) = *path;
    const int packer = filelist::packerIndexOf(*path);
    if (packer < 0) return path;
    choice.unpacked.use(role.slot);
    return platform::trimmed(filelist::unpackList(
        role.slot, *path, choice.config.packers[packer].command, choice.chosen.unpackLimit));
}

}  // namespace

std::optional<int64_t> reportNewFiles(SortedOldList& lists, const FailureSink& failed,
                                      const std::string& reportPath) {
    // Written under a temporary name of ours and renamed over the report once
    // complete: a signal, a full disk or a link of that name never leaves a
    // cut report that looks finished, and the old one stays until then.
    const std::string directory = platform::directoryOf(reportPath);
    platform::removeStaleTempFiles(directory);  // what a killed comparison left
    const std::string temporary =
        platform::temporaryPath(directory, std::string(platform::fileNameOf(reportPath)));
    platform::TempFileGuard inProgress(temporary);
    platform::BinaryFile report;
    // A directory of that name could never be replaced by the report.
    if (platform::isDirectory(reportPath) ||
        !report.open(temporary, platform::OpenMode::CreateNew)) {
        lists.newList.close();
        discardSortedList(lists);
        failed("Could not open:", reportPath);
        return std::nullopt;
    }
    ReportWindow window(isUtf8List(lists.newList));
    int64_t found = listNewFiles(lists, report, window);
    lists.newList.close();
    if (!report.close()) found = -1;
    if (found > 0 && !platform::moveOver(temporary, reportPath)) found = -1;
    if (found > 0) inProgress.release();
    if (found == 0) platform::removeFile(reportPath);
    if (found < 0) {
        // A report that lacks lines would tell of fewer new files than there are.
        discardSortedList(lists);
        window.close();
        failed("Could not write:", reportPath);
        return std::nullopt;
    }

    window.showComplete();
    ui::flushKeys();
    ui::waitForKey();
    ui::flushKeys();
    discardSortedList(lists);
    window.close();
    return found;
}

std::string renameReport() {
    const ui::WindowId window = ui::openWindow(8, 10, 10, 48, ui::kDialogFrame);
    ui::printAt(0, 1, ui::kAttrNormal, "Rename DIFFER.TXT to:");
    std::string name;
    ui::editField(ui::Field{
        .row = 0, .col = 23, .value = &name, .width = 13, .upperCase = true, .validate = {}});
    platform::trim(name);
    const std::string report = name.empty() ? kReportName : moveReport(name);
    ui::closeWindow(window);
    return report;
}

std::string comparisonLogText(const Comparison& comparison) {
    std::string text = "compare " + comparison.newList + " " + comparison.oldList + ": ";
    if (comparison.newFiles == 0) return text + "no new files";
    return text + std::to_string(comparison.newFiles) +
           (comparison.newFiles == 1 ? " new file, " : " new files, ") + comparison.report;
}

std::optional<Comparison> compareFilelists(const settings::Config& config,
                                           filelist::ChosenList& chosen) {
    const FailureSink shown = [](std::string_view line1, std::string_view line2) {
        ui::errorBox(line1, line2);
    };
    filelist::UnpackDirs unpacked;
    Choice choice{config, chosen, unpacked};
    const std::string remembered = platform::currentDirectory();
    const std::optional<std::string> newList = chooseList(choice, kNewList, remembered);
    const std::optional<std::string> oldList =
        newList ? chooseList(choice, kOldList, remembered) : std::nullopt;
    std::optional<Comparison> done;
    if (oldList) {
        if (std::optional<SortedOldList> lists = sortOldFilelist(*newList, *oldList, shown)) {
            if (const std::optional<int64_t> found = reportNewFiles(*lists, shown)) {
                // With no new files there is no report to rename.
                done = Comparison{choice.pickedNew, choice.pickedOld, *found,
                                  *found > 0 ? renameReport() : std::string()};
            }
        }
    }
    filelist::removeUnpackDirs(unpacked);
    return done;
}

}  // namespace compare
