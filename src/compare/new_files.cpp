#include "compare/new_files.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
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
#include "platform/mapped_file.h"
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
constexpr int kInsideRows = 20;       // of the report window, rows 0 to 21
constexpr const char* kReportName = "differ.txt";

// File entries of the new list waiting for their lookups, in the list's
// order. An entry is settled once a few newer ones have asked for their
// slots, so that its own slot has had the time to come from memory. Its
// bytes are those of the window it lies in, which the queue is settled
// before letting go; a piece that lies elsewhere (the one made up of the end
// of a window and the start of the next) is copied.
class PendingEntries {
public:
    // Gives `onNew` the oldest entry when the queue is full and its name is
    // not among the old ones; false when onNew said to stop.
    template <typename OnNew>
    bool add(std::string_view piece, std::string_view window, const NameLookup& lookup,
             const OldNames& oldNames, OnNew&& onNew) {
        if (count_ == kEntries && !settleOldest(oldNames, onNew)) return false;
        Entry& entry = entries_[(first_ + count_++) % kEntries];
        entry.bytes = piece;
        if (piece.data() < window.data() || piece.data() >= window.data() + window.size()) {
            const std::size_t size = std::min(piece.size(), entry.kept.size());
            std::memcpy(entry.kept.data(), piece.data(), size);
            entry.bytes = std::string_view(entry.kept.data(), size);
        }
        entry.lookup = lookup;
        return true;
    }
    // The same for every entry waiting, in order, until onNew says to stop.
    template <typename OnNew>
    bool settle(const OldNames& oldNames, OnNew&& onNew) {
        while (count_ > 0) {
            if (!settleOldest(oldNames, onNew)) return false;
        }
        return true;
    }

private:
    static constexpr std::size_t kEntries = 16;
    struct Entry {
        std::string_view bytes;
        std::array<char, kPieceBytes> kept;
        NameLookup lookup;
    };

    template <typename OnNew>
    bool settleOldest(const OldNames& oldNames, OnNew&& onNew) {
        const Entry& entry = entries_[first_];
        first_ = (first_ + 1) % kEntries;
        --count_;
        return oldNames.contains(entry.lookup) || onNew(entry.bytes);
    }

    std::array<Entry, kEntries> entries_{};
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

// The report window: rows 0 to 21, the percentage in the gap of its title,
// and the new files scrolling up inside.
class ReportWindow {
public:
    // The lines of a UTF-8 list are shown in CP437, as the viewer shows them.
    explicit ReportWindow(bool utf8) : utf8_(utf8) {
        window_ = ui::openWindow(0, 0, kInsideRows + 1, 78,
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

    // Kept as it came until the window is drawn, so that lines coming
    // faster than the screen is presented cost a copy each and one
    // screenful per presentation.
    void showLine(std::string_view text) {
        Line& line = recent_[static_cast<std::size_t>(listed_ % kKeptLines)];
        line.size = std::min(text.size(), line.bytes.size());
        std::memcpy(line.bytes.data(), text.data(), line.size);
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
        if (listed_ == drawn_) return;
        const int64_t rows = kInsideRows;
        // Once the window has scrolled, its rows hold the newest lines.
        const int64_t first = listed_ >= rows ? listed_ - (rows - 1) : drawn_;
        if (listed_ >= rows) ui::clearWindow();
        for (int64_t line = first; line < listed_; ++line) {
            ui::printAt(static_cast<int>(line - (listed_ >= rows ? first : 0)), 0,
                        ui::kAttrReportText, shown(line));
        }
        drawn_ = listed_;
    }
    // A line as the window shows it: its first 75 characters.
    std::string shown(int64_t line) const {
        const Line& kept = recent_[static_cast<std::size_t>(line % kKeptLines)];
        const std::string_view text(kept.bytes.data(), kept.size);
        return utf8_ ? platform::toCp437Shown(text).text.substr(0, kShownBytes)
                     : std::string(text.substr(0, kShownBytes));
    }

    // The newest lines, as many as the window shows once it has scrolled
    // (one fewer than its rows), each as the report has it.
    static constexpr int64_t kKeptLines = kInsideRows - 1;
    struct Line {
        std::array<char, kPieceBytes> bytes;
        std::size_t size = 0;
    };

    bool utf8_ = false;
    ui::WindowId window_ = ui::kNoWindow;
    ui::WindowId percent_ = ui::kNoWindow;
    int64_t shownPercent_ = -1;
    std::array<Line, kKeptLines> recent_;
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

// The report's lines gathered into large writes.
class ReportLines {
public:
    explicit ReportLines(platform::BinaryFile& file) : file_(file) {
        buffer_.reserve(kBlockBytes + kPieceBytes + 2);
    }
    bool add(std::string_view text) {
        buffer_ += text;
        buffer_ += "\r\n";
        return buffer_.size() < kBlockBytes || flush();
    }
    // False when the file did not take them.
    bool flush() {
        if (buffer_.empty()) return true;
        const bool written = file_.write(buffer_);
        buffer_.clear();
        return written;
    }

private:
    platform::BinaryFile& file_;
    std::string buffer_;
};

bool escWaiting() {
    const std::optional<ui::Key> waiting = ui::peekKey();
    return waiting && *waiting == ui::key::kEsc;
}

// The new files of the new list, shown (when there is a window) and
// written to the report; -1 when the report could not take them. The list is
// read a few MiB at a time; the keyboard, the percentage and the screen are
// looked after before every few pieces: a look at the clock for each of a
// million lines would cost more than the search, and a few lines take far
// less than the 20 ms allowed.
int64_t listNewFiles(SortedOldList& lists, platform::BinaryFile& report, ReportWindow* window) {
    const OldNames& oldNames = lists.oldNames;
    const int64_t total = lists.newList.length();
    int64_t found = 0;
    int64_t pieces = 0;
    bool unwritten = false;
    PendingEntries pending;
    ReportLines lines(report);
    const auto onNew = [&](std::string_view piece) {
        const std::string_view text = platform::trimmedView(piece);
        if (window) window->showLine(text);
        if (!lines.add(text)) {
            unwritten = true;
            return false;
        }
        ++found;
        return true;
    };
    // The look before a piece, at the position where it starts: an Esc
    // stops the report once the entries before it are settled.
    const auto look = [&](int64_t position) {
        if (escWaiting()) {
            pending.settle(oldNames, onNew);
            return false;
        }
        if (window) {
            if (total > 0) window->showPercent(std::min<int64_t>(position * 100 / total, 100));
            window->presentThrottled();
        }
        return true;
    };
    std::string_view mappedBytes;  // of the list, while they are mapped
    const auto onPiece = [&](const platform::LinePiece& piece) {
        if (pieces++ % kLinesPerLook == 0 && !look(piece.offset)) return false;
        if (piece.continuesLine || !fido::isFileEntry(piece.bytes)) return true;
        return pending.add(piece.bytes, mappedBytes, oldNames.prepare(piece.bytes), oldNames,
                           onNew);
    };
    platform::PieceSplitter splitter(kPieceBytes);
    const auto stopped = [&] { return unwritten || !lines.flush() ? int64_t{-1} : found; };
    bool goOn = true;
    platform::forEachMappedWindow(lists.newList, [&](std::string_view mapped) {
        mappedBytes = mapped;
        goOn = splitter.feed(mapped, onPiece) && pending.settle(oldNames, onNew);
        mappedBytes = {};
        return goOn;
    });
    if (!goOn || !splitter.finish(onPiece) || !pending.settle(oldNames, onNew)) return stopped();
    // The look that found the list's end.
    if (pieces % kLinesPerLook == 0) look(splitter.fed());
    return stopped();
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
                                      const std::string& reportPath, CompareMode mode) {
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
    std::optional<ReportWindow> window;
    if (mode == CompareMode::Screens) window.emplace(isUtf8List(lists.newList));
    int64_t found = listNewFiles(lists, report, window ? &*window : nullptr);
    lists.newList.close();
    if (!report.close()) found = -1;
    if (found > 0 && !platform::moveOver(temporary, reportPath)) found = -1;
    if (found > 0) inProgress.release();
    if (found == 0) platform::removeFile(reportPath);
    if (found < 0) {
        // A report that lacks lines would tell of fewer new files than there are.
        discardSortedList(lists);
        if (window) window->close();
        failed("Could not write:", reportPath);
        return std::nullopt;
    }
    if (window) {
        window->showComplete();
        ui::flushKeys();
        ui::waitForKey();
        ui::flushKeys();
        window->close();
    }
    discardSortedList(lists);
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
