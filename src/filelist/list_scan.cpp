#include "filelist/list_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fido/line_terms.h"
#include "filelist/list_choice.h"
#include "platform/input_file.h"
#include "platform/piece_reader.h"
#include "platform/text.h"
#include "settings/config.h"
#include "ui/boxes.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace filelist {

namespace {

constexpr std::size_t kPieceBytes = 149;
// Large enough that a search runs at the speed of the disk, small enough
// that the keyboard and the percentage are looked at far more often than
// every 20 ms.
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

// The piece matches when its base name (up to its first '.', blank or end)
// is `base`, letter case counting. Only a piece that starts a line is asked.
bool matches(const char* piece, std::size_t size, std::string_view base) {
    if (size < base.size() || (!base.empty() && piece[0] != base[0])) return false;
    if (std::memcmp(piece, base.data(), base.size()) != 0) return false;
    return size == base.size() || piece[base.size()] == '.' || piece[base.size()] == ' ';
}

// The matching line as shown: its first bytes without its line end,
// padded so that nothing of the percentage under it stays.
std::string shownLine(const char* piece, std::size_t size) {
    std::string_view line(piece, std::min(size, kShownBytes));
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

// Reads the list in blocks and walks the pieces 149-byte reads would give,
// looking at the keyboard and writing the percentage once per block.
ListEnd searchList(const platform::InputFile& file, std::string_view base, int row,
                   std::string& found) {
    const int64_t length = file.length();
    platform::PieceReader reader(file, kPieceBytes, kBlockBytes);
    bool matched = false;
    const auto onPiece = [base, &found, &matched](const platform::LinePiece& piece) {
        if (piece.continuesLine || !matches(piece.bytes.data(), piece.bytes.size(), base)) {
            return true;
        }
        found = shownLine(piece.bytes.data(), piece.bytes.size());
        matched = true;
        return false;
    };
    while (!reader.atEnd()) {
        if (const ListEnd keys = lookAtKeys(); keys != ListEnd::NotFound) return keys;
        reader.readBlock(onPiece);
        if (matched) return ListEnd::Found;
        showProgress(row, percentOf(reader.position(), length));
    }
    return ListEnd::NotFound;
}

bool isViewedList(const std::string& path, const std::string& viewed) {
    return !viewed.empty() && path.find(viewed) != std::string::npos;
}

// Searches one configured list and writes its result; false when the
// operator pressed Esc.
bool scanOne(const ScanRow& row, std::string_view base, const std::string& viewed) {
    platform::InputFile file;
    if (!file.open(row.path)) {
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
    switch (searchList(file, base, row.row, found)) {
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
