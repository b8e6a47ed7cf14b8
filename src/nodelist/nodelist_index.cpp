/*
 * Indexes a nodelist text so that its lines can be looked up by address, text or sysop name
 * without keeping them parsed. build() reads the list once and keeps a small record per line, its
 * offset and node number, while zone and net are kept once per run of neighbouring records.
 * Everything else is split again from the text when asked for, so the index holds on to the list
 * itself. A record's position in list order is the number that the lookups return and the
 * accessors take. The functions at the end load an index from a path and tell whether the file has
 * changed since.
 */
#include "nodelist/nodelist_index.h"

#include <algorithm>
#include <limits>

#include "nodelist/list_name.h"
#include "platform/text.h"

namespace nodelist {

namespace {

constexpr std::size_t kBytesPerLine = 64;  // a guess of the records to make room for

// Orders by zone first, then net: 2:5 comes before 2:20, and 2:20 before 3:1. The sort in build()
// and the search in find() must both use this order.
bool before(uint16_t zoneA, uint16_t netA, uint16_t zoneB, uint16_t netB) {
    return zoneA != zoneB ? zoneA < zoneB : netA < netB;
}

// Whether an index takes the line: it counts in 32 bits, and a longer line
// is no line of a list.
bool isIndexed(const NodeLine& line) {
    return line.length <= std::numeric_limits<uint16_t>::max() && line.start <= std::numeric_limits<uint32_t>::max();
}

// The line that starts at `start`, up to its line feed or the end-of-file
// byte before it.
std::string_view lineAt(std::string_view list, std::size_t start) {
    // A last line without a line feed works too: find gives npos, and substr then keeps the rest.
    // `start` must not lie past the end of the list, or substr throws.
    std::string_view line = list.substr(start);
    line = line.substr(0, line.find('\n'));
    return line.substr(0, line.find(kEndOfFile));
}

// Whether a sysop, blanks for underscores, names anyone.
bool namesSomeone(std::string_view sysop) {
    return sysop.find_first_not_of(" \t_") != std::string_view::npos;
}

// Whether the field holds the text as the field reads with blanks for
// underscores; `underscored` is the text with underscores for blanks, or
// empty when the text holds underscores itself.
bool fieldHolds(std::string_view field, std::string_view text, std::string_view underscored) {
    // A field with real blanks, such as "John Smith", would be missed by the underscored text
    // "John_Smith", so it is converted first. The usual field has none and is compared as it
    // stands, which saves building a string for each line.
    if (underscored.empty() || field.find(' ') != std::string_view::npos) {
        return platform::containsNoCase(blanksForUnderscores(field), text);
    }
    return platform::containsNoCase(field, underscored);
}

}  // namespace

NodelistIndex::NodelistIndex(std::string list) : owned_(std::move(list)) { build(); }

NodelistIndex::NodelistIndex(platform::MappedFile list) : mapped_(std::move(list)) { build(); }

void NodelistIndex::build() {
    const std::string_view list = text();
    records_.reserve(list.size() / kBytesPerLine);
    NetContext context;
    std::size_t refused = 0;
    NetRun run;  // the net of the records read last, kept here while it goes on
    skipped_ = readNodeLines(list, [&](std::span<const NodeLine> lines) {
        for (const NodeLine& line : lines) {
            // A refused line is left out before placeEntry, so it doesn't move the zone and net
            // for the lines after it.
            if (!isIndexed(line)) {
                ++refused;
                continue;
            }
            const fido::NodeAddress address = placeEntry(context, line.keyword, line.number);
            const auto index = static_cast<uint32_t>(records_.size());
            // The last test starts a run for the very first record, even if its zone and net are 0
            // and so equal those of the empty run.
            if (address.zone != run.zone || address.net != run.net || run.begin == run.end) {
                if (run.begin != run.end) runs_.push_back(run);
                run = {address.zone, address.net, index, index};
            }
            run.end = index + 1;
            // The offset is kept as two 16-bit halves, low half first: 0x00012345 becomes 0x2345
            // and 0x0001.
            records_.push_back({static_cast<uint16_t>(line.start), static_cast<uint16_t>(line.start >> 16),
                                address.node});
        }
    });
    if (run.begin != run.end) runs_.push_back(run);
    skipped_ += refused;
    // runs_ stays in list order for address(), which searches by record position; nets_ is the
    // copy sorted for find(). A net that appears in several places has several runs, and the
    // stable sort keeps these in list order.
    nets_ = runs_;
    std::stable_sort(nets_.begin(), nets_.end(), [](const NetRun& a, const NetRun& b) {
        return before(a.zone, a.net, b.zone, b.net);
    });
}

void NodelistIndex::readEntries(const std::function<void(std::size_t, const NodeFields&)>& take) const {
    std::size_t at = 0;
    const std::string_view list = text();
    readNodelistLines(list, [&](std::size_t start, const NodeFields& fields) {
        // The flags are the last field, so their end is the end of the line; the length runs from
        // the line's start to there.
        const std::size_t length = fields.flags.data() + fields.flags.size() - (list.data() + start);
        // The same test as in build(), so that `at` counts exactly the lines that have a record.
        // If the two differed, every later position would point to the wrong record.
        if (!isIndexed(NodeLine{.start = start, .length = length})) return false;
        take(at++, fields);
        return true;
    });
}

// Sorted by the start of the user-list line, so that a name search looks
// only at the sysops whose lines begin as its catchword does.
const std::vector<NodelistIndex::NamedRecord, platform::BigAllocator<NodelistIndex::NamedRecord>>&
NodelistIndex::byName() const {
    // Built on the first call and kept, as only name searches need it.
    if (namesOrdered_) return byName_;
    readEntries([&](std::size_t at, const NodeFields& fields) {
        if (!namesSomeone(fields.sysop)) return;
        byName_.push_back({nameKey(blanksForUnderscores(fields.sysop)), static_cast<uint32_t>(at)});
    });
    std::sort(byName_.begin(), byName_.end(), [](const NamedRecord& a, const NamedRecord& b) {
        // Equal keys fall back on list order, which makes the order definite.
        return a.key != b.key ? a.key < b.key : a.at < b.at;
    });
    namesOrdered_ = true;
    return byName_;
}

std::string_view NodelistIndex::field(std::size_t at, FieldSlot slot) const {
    const std::optional<NodeFields> fields = splitNodelistLine(lineAt(text(), records_[at].line()));
    if (!fields) return {};  // not so: the line was taken as a nodelist line
    // The order here must match the values of FieldSlot, which index the array.
    const std::string_view views[] = {fields->systemName, fields->place, fields->sysop,
                                      fields->phone,      fields->baud,  fields->flags};
    return views[slot];
}

fido::NodeAddress NodelistIndex::address(std::size_t at) const {
    // Finds the first run that begins after `at`; the one before it holds the record. With runs
    // beginning at 0, 5 and 9, position 7 finds the run at 9 and steps back to the one at 5. The
    // first run begins at 0, so there is a run to step back to for any valid position.
    const auto run = std::upper_bound(runs_.begin(), runs_.end(), at,
                                      [](std::size_t index, const NetRun& r) { return index < r.begin; });
    return {std::prev(run)->zone, std::prev(run)->net, records_[at].node, 0};
}

Keyword NodelistIndex::keyword(std::size_t at) const {
    const std::optional<NodeFields> fields = splitNodelistLine(lineAt(text(), records_[at].line()));
    return fields ? fields->keyword : Keyword::Node;  // not so: the line was taken as a nodelist line
}

NodeEntry NodelistIndex::entry(std::size_t at) const {
    NetContext context;  // the address comes from the index, not from the line alone
    NodeEntry entry = parseNodeEntry(lineAt(text(), records_[at].line()), context).value_or(NodeEntry{});
    entry.address = address(at);
    return entry;
}

// Jumps to the first run of the wanted net by binary search, then goes through the records of all
// its runs. When an address occurs twice, the earlier line in the list wins. An address with a
// point other than 0 finds nothing.
std::optional<std::size_t> NodelistIndex::find(const fido::NodeAddress& wanted) const {
    auto run = std::lower_bound(nets_.begin(), nets_.end(), wanted, [](const NetRun& r, const auto& a) {
        return before(r.zone, r.net, a.zone, a.net);
    });
    for (; run != nets_.end() && run->zone == wanted.zone && run->net == wanted.net; ++run) {
        for (uint32_t at = run->begin; at < run->end; ++at) {
            if (records_[at].node == wanted.node && wanted.point == 0) return at;
        }
    }
    return std::nullopt;
}

std::vector<std::size_t> NodelistIndex::search(SearchField what, std::string_view text) const {
    std::string underscored(text);
    std::replace(underscored.begin(), underscored.end(), ' ', '_');
    // A text with an underscore of its own must not be compared with the raw field, where it would
    // match underscores that stand for blanks. Clearing this makes fieldHolds convert the field
    // instead.
    if (text.find('_') != std::string_view::npos) underscored.clear();
    std::vector<std::size_t> found;
    readEntries([&](std::size_t at, const NodeFields& fields) {
        const bool hit = [&] {
            switch (what) {
                case SearchField::Address:
                    return platform::containsNoCase(fido::formatAddress(address(at)), text);
                case SearchField::Sysop:
                    return fieldHolds(fields.sysop, text, underscored);
                case SearchField::SystemName:
                    return fieldHolds(fields.systemName, text, underscored);
                default:
                    return fieldHolds(fields.place, text, underscored);
            }
        }();
        if (hit) found.push_back(at);
    });
    return found;
}

std::vector<std::size_t> NodelistIndex::nameCandidates(std::string_view catchword) const {
    // Without this, the bounds below would span every key and give all named records.
    if (catchword.empty()) return {};
    // The keys that begin with the catchword's first eight characters.
    uint64_t low = 0;
    // Missing characters count as 0 in the low bound and 0xFF in the high one: "Jo" gives
    // 0x6A6F000000000000 to 0x6A6FFFFFFFFFFFFF. From eight characters on both bounds are equal,
    // and the rest of the catchword is not looked at, so the results are candidates that the
    // caller has to compare in full. nameKey must pack its characters the same way, the first in
    // the highest byte.
    uint64_t high = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        const bool given = i < catchword.size();
        const auto c = static_cast<uint8_t>(given ? platform::toLowerAscii(catchword[i]) : 0);
        low = low << 8 | c;
        high = high << 8 | (given ? c : 0xFF);
    }
    const auto& named = byName();
    auto begin = std::lower_bound(named.begin(), named.end(), low,
                                  [](const NamedRecord& r, uint64_t key) { return r.key < key; });
    auto end = std::upper_bound(begin, named.end(), high,
                                [](uint64_t key, const NamedRecord& r) { return key < r.key; });
    std::vector<std::size_t> found;
    for (auto it = begin; it != end; ++it) found.push_back(it->at);
    // Back from key order to list order.
    std::sort(found.begin(), found.end());
    return found;
}

ListStamp listStampOf(const std::string& path) {
    ListStamp stamp;
    platform::BinaryFile file;
    if (!file.open(path, platform::OpenMode::Read)) return stamp;
    stamp.length = file.length();
    platform::fileDosStamp(path, stamp.stamp);
    return stamp;
}

LoadedIndex loadNodelistIndex(const std::string& path) {
    LoadedIndex loaded;
    // Taken before the file is mapped: if the file changes in between, the older stamp no longer
    // matches and indexIsCurrent reports the index as out of date.
    loaded.stamp = listStampOf(path);
    // Without a slash, rfind gives npos, and npos + 1 wraps to 0, which keeps the whole path.
    const std::string name = path.substr(path.rfind('/') + 1);
    platform::MappedFile mapped;
    if (!mapped.open(path)) {
        loaded.outcome = failed("Could not open " + name, "Automatic name lookup disabled!");
        return loaded;
    }
    // Records hold offsets in 32 bits, so a longer list is refused as a whole rather than indexed
    // in part.
    if (mapped.bytes().size() > std::numeric_limits<uint32_t>::max()) {
        loaded.outcome = failed(name + " is too long to index", "Automatic name lookup disabled!");
        return loaded;
    }
    loaded.index = NodelistIndex(std::move(mapped));
    loaded.outcome.path = path;
    return loaded;
}

bool indexIsCurrent(const LoadedIndex& loaded, const std::string& path) {
    // A failed load doesn't count as current, even when path and stamp agree. The stamp is
    // compared last, since it has to open the file.
    return loaded.outcome.ok() && loaded.outcome.path == path && listStampOf(path) == loaded.stamp;
}

}  // namespace nodelist
