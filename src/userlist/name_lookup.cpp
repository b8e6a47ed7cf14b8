#include "userlist/name_lookup.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "fido/node_address.h"
#include "nodelist/sysop_lookup.h"
#include "platform/block_search.h"
#include "platform/piece_splitter.h"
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

    bool seek(int64_t offset) {
        startsKnown_ = false;
        return file_.seek(offset);
    }
    int64_t position() { return file_.tell(); }
    bool next(std::string& piece, std::size_t maxBytes) {
        startsLine_ = startsKnown_;
        const bool got = file_.readPiece(piece, maxBytes);
        bytesRead_ += static_cast<int64_t>(piece.size());
        startsKnown_ = got && piece.back() == '\n';
        return got;
    }
    // The piece last read is known to start a line: the one before it, read
    // since the last seek, ended with a line feed.
    bool startsLine() const { return startsLine_; }
    int64_t bytesRead() const { return bytesRead_; }

private:
    platform::BinaryFile& file_;
    int64_t bytesRead_ = 0;
    bool startsKnown_ = false;
    bool startsLine_ = false;
};

struct Range {
    int64_t start = 0;
    int64_t end = 0;
};

// The orders a user list may be sorted in: by its bytes, with the ASCII
// letters or all the letters of code page 437 folded to upper or to lower
// case. The name search is told the order of none of them.
constexpr int kOrders = 4;
using OrderKeys = std::array<std::array<uint8_t, 256>, kOrders>;

OrderKeys orderKeys() {
    OrderKeys keys{};
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const bool ascii = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
        keys[0][b] = static_cast<uint8_t>(ascii ? platform::upperCase(c) : c);
        keys[1][b] = static_cast<uint8_t>(ascii ? platform::foldCase(c) : c);
        keys[2][b] = static_cast<uint8_t>(platform::upperCase(c));
        keys[3][b] = static_cast<uint8_t>(platform::foldCase(c));
    }
    return keys;
}

// Where a line stands beside the catchword in the list, whichever of the
// orders it is sorted in: below (every earlier line is below too), above
// (so is every later one), or anywhere else, which may match.
enum class Place { Below, Within, Above };

class CatchwordPlace {
public:
    explicit CatchwordPlace(std::string_view catchword) : keys_(orderKeys()) {
        // Per order and character, the lowest and highest key of the letters
        // the catchword's character matches.
        for (int order = 0; order < kOrders; ++order) {
            for (char c : catchword) {
                uint8_t lowest = 255;
                uint8_t highest = 0;
                for (int b = 0; b < 256; ++b) {
                    if (platform::foldCase(static_cast<char>(b)) != platform::foldCase(c)) continue;
                    lowest = std::min(lowest, keys_[order][b]);
                    highest = std::max(highest, keys_[order][b]);
                }
                lowest_[order].push_back(lowest);
                highest_[order].push_back(highest);
            }
        }
    }

    Place of(std::string_view piece) const {
        bool below = true;
        bool above = true;
        for (int order = 0; order < kOrders && (below || above); ++order) {
            below = below && compare(piece, order, lowest_[order]) < 0;
            above = above && compare(piece, order, highest_[order]) > 0;
        }
        return below ? Place::Below : above ? Place::Above : Place::Within;
    }

private:
    // The piece's first characters against a bound, by the keys of an order;
    // a piece too short is below.
    int compare(std::string_view piece, int order, const std::vector<uint8_t>& bound) const {
        for (std::size_t i = 0; i < bound.size(); ++i) {
            if (i >= piece.size()) return -1;
            const uint8_t key = keys_[order][static_cast<uint8_t>(piece[i])];
            if (key != bound[i]) return key < bound[i] ? -1 : 1;
        }
        return 0;
    }

    OrderKeys keys_;
    std::array<std::vector<uint8_t>, kOrders> lowest_;
    std::array<std::vector<uint8_t>, kOrders> highest_;
};

bool beginsWith(std::string_view piece, std::string_view catchword) {
    return piece.size() >= catchword.size() &&
           platform::equalsNoCase(piece.substr(0, catchword.size()), catchword);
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
int64_t firstCandidate(ListReader& reader, Range range, const CatchwordPlace& place) {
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
        if (place.of(piece) == Place::Below) {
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

// A text every line with the target address holds: the net number and its
// slash (a list address has no other form of it, leading zeros aside).
std::string netMark(std::string_view target, std::string_view ownAddress) {
    const auto wanted = addressNumbers(target, zoneOf(ownAddress));
    return wanted ? std::to_string(wanted->net) + "/" : std::string();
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

void tellNoName() { ui::errorBox("Could not find a name in", "your current FIDOUSER.LST"); }

// The nodelist's name of the sysop at the address, as a user list writes it.
bool sysopInNodelist(const nodelist::NodelistIndex& index, std::string_view ownAddress,
                     const std::string& address, std::string& sysop) {
    const std::optional<fido::NodeAddress> wanted =
        addressNumbers(platform::trimmed(address), zoneOf(platform::trimmed(ownAddress)));
    const std::optional<std::string> name =
        wanted ? nodelist::listNameAt(index, *wanted) : std::nullopt;
    if (!name) {
        tellNoName();
        return false;
    }
    sysop = *name;
    return true;
}

}  // namespace

NameMatches matchListNames(UserList& users, std::string_view catchword) {
    if (!users.nodelist) return matchNames(users.file, users.index, catchword);
    nodelist::CatchwordMatches found = nodelist::matchCatchword(users.nodelist->index, catchword);
    return NameMatches{std::move(found.lines), found.tooMany};
}

NameMatches matchNames(platform::BinaryFile& list, const IndexTable& index,
                       std::string_view catchword) {
    NameMatches found;
    if (catchword.empty()) return found;
    const CatchwordPlace place(catchword);
    const Range range = searchRange(index, catchword[0], list.length());
    ListReader reader(list);
    const int64_t from = firstCandidate(reader, range, place);

    reader.seek(from);
    std::string piece;
    bool first = true;
    while ((first || reader.position() < range.end) && !found.tooMany &&
           reader.next(piece, kPieceBytes)) {
        first = false;
        // Sorted: nothing further begins with it. The rest of a long line
        // says nothing of the order.
        if (reader.startsLine() && place.of(piece) == Place::Above) break;
        if (beginsWith(piece, catchword)) addMatch(found, piece);
    }
    found.bytesRead = reader.bytesRead();
    return found;
}

AddressLine findAddressLine(platform::BinaryFile& list, std::string_view target,
                            std::string_view ownAddress, const std::function<bool()>& stop,
                            int64_t from) {
    AddressLine result;
    const std::string mark = netMark(target, ownAddress);
    if (mark.empty()) return result;  // no line has what is no address
    platform::PieceSplitter splitter(kAddressPieceBytes);
    std::vector<char> block(kAddressBlockBytes);
    const char* blockEnd = nullptr;
    const char* nextMark = nullptr;  // in the block, at or after the piece's start
    const platform::BlockSearch markSearch(mark, platform::LetterCase::Exact);
    const auto markFrom = [&](const char* from) {
        const std::size_t at =
            markSearch.find(std::string_view(from, static_cast<std::size_t>(blockEnd - from)));
        return at != std::string_view::npos ? from + at : blockEnd;
    };
    const auto onPiece = [&](const platform::LinePiece& piece) {
        const char* begin = piece.bytes.data();
        const char* end = begin + piece.bytes.size();
        // A piece within the block is only looked at when it holds the mark;
        // one carried over from the block before is always.
        if (begin >= block.data() && end <= blockEnd) {
            if (nextMark < begin) nextMark = markFrom(begin);
            if (nextMark + mark.size() > end) return true;
        }
        if (!lineHasAddress(piece.bytes, target, ownAddress)) return true;
        result = AddressLine{AddressScan::Found, std::string(piece.bytes),
                             from + piece.offset + static_cast<int64_t>(piece.bytes.size())};
        return false;
    };
    list.seek(from);
    for (;;) {
        if (stop && stop()) return AddressLine{AddressScan::Stopped, {}, from};
        const std::size_t got = list.read(block.data(), block.size());
        blockEnd = block.data() + got;
        nextMark = block.data();
        nextMark = markFrom(nextMark);
        if (!splitter.feed(std::string_view(block.data(), got), onPiece)) return result;
        if (got < block.size()) break;
    }
    blockEnd = nullptr;
    splitter.finish(onPiece);
    return result;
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
    const NameMatches found = matchListNames(users, sysop);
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
    if (users.nodelist) return sysopInNodelist(users.nodelist->index, ownAddress, address, sysop);
    const ui::WindowId notice = openScanNotice();
    const AddressLine hit = findAddressLine(
        users.file, platform::trimmed(address), platform::trimmed(ownAddress), [] {
            if (ui::peekKey() == ui::key::kEsc) {
                ui::flushKeys();
                return true;
            }
            ui::presentThrottled();
            return false;
        });
    ui::closeWindow(notice);
    if (hit.end == AddressScan::NotFound) tellNoName();
    if (hit.end == AddressScan::Found) sysop = nameOfLine(hit.line);
    return hit.end == AddressScan::Found;
}

}  // namespace userlist
