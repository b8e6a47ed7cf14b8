#include "userlist/name_lookup.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "fido/node_address.h"
#include "platform/text.h"
#include "settings/config.h"
#include "ui/boxes.h"
#include "ui/keys.h"
#include "ui/picklist.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace userlist {

namespace {

// Below this many bytes the rest of a run is read line by line.
constexpr int64_t kLinearBytes = 2048;
constexpr int kMaxVisibleMatches = 17;
constexpr int kScrollingRows = 16;

// Reads the list in line pieces, counting the bytes read.
class ListReader {
public:
    explicit ListReader(platform::BinaryFile& file) : file_(file) {}

    bool seek(int64_t offset) { return file_.seek(offset); }
    int64_t position() { return file_.tell(); }
    bool next(std::string& piece, std::size_t maxBytes) {
        const bool got = file_.readPiece(piece, maxBytes);
        bytesRead_ += static_cast<int64_t>(piece.size());
        return got;
    }
    int64_t bytesRead() const { return bytesRead_; }

private:
    platform::BinaryFile& file_;
    int64_t bytesRead_ = 0;
};

struct Range {
    int64_t start = 0;
    int64_t end = 0;
};

std::string folded(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = platform::toLowerAscii(c);
    return out;
}

// How the first characters of a piece compare with a folded catchword:
// below, matching, or above it in the list's order.
int comparePrefix(std::string_view piece, std::string_view catchword) {
    for (std::size_t i = 0; i < catchword.size(); ++i) {
        if (i >= piece.size()) return -1;
        const auto have = static_cast<unsigned char>(platform::toLowerAscii(piece[i]));
        const auto want = static_cast<unsigned char>(catchword[i]);
        if (have != want) return have < want ? -1 : 1;
    }
    return 0;
}

// The part of the list the index leaves for a catchword's initial.
Range searchRange(const IndexTable& index, char initial, int64_t length) {
    const char letter =
        initial >= 'a' && initial <= 'z' ? static_cast<char>(initial - 'a' + 'A') : initial;
    if (letter < 'A' || letter > 'Z') return {0, length};
    IndexTable table = index;
    table[kEndSlot] = static_cast<int32_t>(std::min<int64_t>(length, INT32_MAX));
    Range range{table[letter - 'A'], table[kEndSlot]};
    for (int slot = letter - 'A' + 1; slot <= kEndSlot; ++slot) {
        if (table[slot] != 0) {
            range.end = table[slot];
            break;
        }
    }
    range.start = std::clamp<int64_t>(range.start, 0, length);
    range.end = std::clamp<int64_t>(range.end, 0, length);
    return range;
}

// The first line start after `offset`, or `limit` when none comes before it.
int64_t lineStartAfter(ListReader& reader, int64_t offset, int64_t limit) {
    std::string piece;
    reader.seek(offset);
    while (reader.position() < limit && reader.next(piece, kPieceBytes)) {
        if (piece.back() == '\n') return reader.position();
    }
    return limit;
}

// Where reading must begin so that no match is missed: every line before it
// sorts below the catchword.
int64_t firstCandidate(ListReader& reader, Range range, std::string_view catchword) {
    int64_t low = range.start;
    int64_t high = range.end;
    std::string piece;
    while (high - low > kLinearBytes) {
        const int64_t mid = low + (high - low) / 2;
        const int64_t line = lineStartAfter(reader, mid, high);
        if (line >= high) {
            high = mid + 1;
            continue;
        }
        reader.next(piece, kPieceBytes);
        if (comparePrefix(piece, catchword) < 0) {
            low = line;
        } else {
            high = line;
        }
    }
    return low;
}

void addMatch(NameMatches& found, std::string_view piece) {
    if (found.lines.size() == kMaxMatches) {
        found.tooMany = true;
        return;
    }
    std::string line = platform::trimmed(piece);
    line.resize(std::min(line.size(), kMatchChars));
    found.lines.push_back(std::move(line));
}

std::optional<fido::NodeAddress> addressNumbers(std::string_view text, std::string_view ownZone) {
    std::string full(text);
    if (full.find(':') == std::string::npos) full = std::string(ownZone) + ":" + full;
    if (!fido::isFullAddress(full)) return std::nullopt;
    return fido::parseNodeAddress(full);
}

std::string_view zoneOf(std::string_view address) { return address.substr(0, address.find(':')); }

std::string nameOfLine(std::string_view line) {
    return platform::trimmed(line.substr(0, std::min(line.size(), kNameColumns)));
}

ui::WindowId openScanNotice() {
    const ui::WindowId notice = ui::openWindow(8, 30, 10, 50,
                                               ui::WindowFrame{.style = ui::FrameStyle::DoubleTop,
                                                               .frameAttr = ui::kAttrScanWindow,
                                                               .textAttr = ui::kAttrScanWindow,
                                                               .shadow = true});
    ui::printAt(0, 1, ui::kAttrScanNotice, "Scanning for name");
    ui::present();
    return notice;
}

enum class Scan { Found, NotFound, Escaped };

Scan scanForAddress(platform::BinaryFile& list, std::string_view ownAddress,
                    const std::string& address, std::string& sysop) {
    bool escaped = false;
    const std::optional<std::string> line =
        firstLineOfAddress(list, address, ownAddress, [&escaped] {
            escaped = ui::peekKey() == ui::key::kEsc;
            ui::presentThrottled();
            return escaped;
        });
    if (escaped) {
        ui::flushKeys();
        return Scan::Escaped;
    }
    if (!line) return Scan::NotFound;
    sysop = nameOfLine(*line);
    return Scan::Found;
}

// The pick list of the matches, the bar on `start`; the index chosen, or -1
// after Esc.
int pickMatch(const std::vector<std::string>& lines, int start) {
    const int count = static_cast<int>(lines.size());
    const int visible = count <= kMaxVisibleMatches ? count : kScrollingRows;
    ui::PickList list;
    list.entries = lines;
    list.top = 3;
    list.left = 10;
    list.bottom = 4 + visible;
    list.frame = ui::kDialogFrame;
    list.barAttr = ui::kAttrBar;
    list.start = start;
    const ui::PickResult picked = ui::runPickList(list);
    return picked.end == ui::PickEnd::Chosen ? picked.index : -1;
}

// The first of the lines whose address is `address`; -1 when none is.
int lineOfAddress(const std::vector<std::string>& lines, std::string_view address,
                  std::string_view ownAddress) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lineHasAddress(lines[i], address, ownAddress)) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

std::optional<std::string> firstLineOfAddress(platform::BinaryFile& list,
                                              std::string_view address,
                                              std::string_view ownAddress,
                                              const std::function<bool()>& stop) {
    const std::string wanted = platform::trimmed(address);
    const std::string own = platform::trimmed(ownAddress);
    list.seek(0);
    std::string piece;
    while (list.readPiece(piece, kAddressPieceBytes)) {
        if (stop && stop()) return std::nullopt;
        if (lineHasAddress(piece, wanted, own)) return platform::trimmed(piece);
    }
    return std::nullopt;
}

NameMatches matchNames(platform::BinaryFile& list, const IndexTable& index,
                       std::string_view catchword) {
    NameMatches found;
    if (catchword.empty()) return found;
    const std::string wanted = folded(catchword);
    const Range range = searchRange(index, catchword[0], list.length());
    ListReader reader(list);
    const int64_t from = firstCandidate(reader, range, wanted);

    reader.seek(from);
    std::string piece;
    bool first = true;
    while ((first || reader.position() < range.end) && !found.tooMany &&
           reader.next(piece, kPieceBytes)) {
        first = false;
        const int order = comparePrefix(piece, wanted);
        if (order > 0) break;  // sorted: nothing further begins with it
        if (order == 0) addMatch(found, piece);
    }
    found.bytesRead = reader.bytesRead();
    return found;
}

std::string sysopOfLine(std::string_view line) {
    const std::string name = nameOfLine(line);
    const std::size_t comma = name.find(',');
    if (comma == std::string::npos) return name;
    const std::string surname = platform::trimmed(std::string_view(name).substr(0, comma));
    const std::string given = platform::trimmed(std::string_view(name).substr(comma + 1));
    return given.empty() ? surname : given + " " + surname;
}

std::string addressOfLine(std::string_view line, std::string_view ownAddress) {
    const std::string rest = platform::trimmed(line.substr(std::min(line.size(), kNameColumns)));
    if (rest.find(':') != std::string::npos) return rest;
    return std::string(zoneOf(ownAddress)) + ":" + rest;
}

bool sameAddress(std::string_view listAddress, std::string_view target,
                 std::string_view ownAddress) {
    const std::string_view ownZone = zoneOf(ownAddress);
    const auto wanted = addressNumbers(target, ownZone);
    return wanted && addressNumbers(listAddress, ownZone) == wanted;
}

bool lineHasAddress(std::string_view line, std::string_view target, std::string_view ownAddress) {
    return line.size() > kNameColumns &&
           sameAddress(platform::trimmed(line.substr(kNameColumns)), target, ownAddress);
}

bool findSysopByName(UserList& users, std::string_view ownAddress, std::string& sysop,
                     std::string& address, bool confirming) {
    // A blank name would match every line.
    platform::trim(sysop);
    if (sysop.empty()) return true;
    const std::string own = platform::trimmed(ownAddress);
    const NameMatches found = matchNames(users.file, users.index, sysop);
    if (found.lines.empty()) {
        ui::errorBox("No such catchword found in list", "Try again or reindex FIDOUSER.LST");
        sysop.clear();
        return false;
    }
    if (found.tooMany) {
        ui::errorBox("Found too many matching names!", "Be more specific - only 60 listed!");
    }
    const int typed = confirming ? lineOfAddress(found.lines, address, own) : -1;
    const int chosen = pickMatch(found.lines, std::max(typed, 0));
    if (chosen < 0) {
        sysop.clear();
        address.clear();
        return true;
    }
    const std::string& line = found.lines[static_cast<std::size_t>(chosen)];
    sysop = sysopOfLine(line);
    if (chosen == typed) return true;
    address = addressOfLine(line, own);
    address.resize(std::min(address.size(), kTargetAddressCap));
    return true;
}

bool findSysopByAddress(UserList& users, std::string_view ownAddress, const std::string& address,
                        std::string& sysop) {
    const ui::WindowId notice = openScanNotice();
    const Scan result = scanForAddress(users.file, ownAddress, address, sysop);
    ui::closeWindow(notice);
    if (result == Scan::NotFound) {
        ui::errorBox("Could not find a name in", "your current FIDOUSER.LST");
    }
    return result == Scan::Found;
}

}  // namespace userlist
