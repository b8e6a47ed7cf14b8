#include "nodelist/nodelist_index.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "nodelist/list_name.h"
#include "platform/text.h"

namespace nodelist {

namespace {

constexpr std::size_t kBytesPerLine = 64;  // a guess of the records to make room for
constexpr std::size_t kBlock = 64;         // bytes looked at in one go by the scan

bool before(uint16_t zoneA, uint16_t netA, uint16_t zoneB, uint16_t netB) {
    return zoneA != zoneB ? zoneA < zoneB : netA < netB;
}

// Where the commas and line feeds of 64 bytes are, one bit for each byte,
// and whether an end-of-file byte is among them.
struct BlockMasks {
    uint64_t commas = 0;
    uint64_t lineFeeds = 0;
    bool ending = false;
};

BlockMasks masksOf(const char* block) {
    BlockMasks masks;
#ifdef __SSE2__
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i end = _mm_set1_epi8(kEndOfFile);
    __m128i ends = _mm_setzero_si128();
    for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
        const auto commas = static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, comma)));
        const auto lineFeeds = static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lineFeed)));
        masks.commas |= static_cast<uint64_t>(commas) << (16 * part);
        masks.lineFeeds |= static_cast<uint64_t>(lineFeeds) << (16 * part);
        ends = _mm_or_si128(ends, _mm_cmpeq_epi8(bytes, end));
    }
    masks.ending = _mm_movemask_epi8(ends) != 0;
#else
    for (std::size_t i = 0; i < kBlock; ++i) {
        masks.commas |= static_cast<uint64_t>(block[i] == ',') << i;
        masks.lineFeeds |= static_cast<uint64_t>(block[i] == '\n') << i;
        masks.ending = masks.ending || block[i] == kEndOfFile;
    }
#endif
    return masks;
}

// The lines of a list from the top, each with the commas of its fields, up
// to the end-of-file byte or the end of the bytes: found a block at a time,
// each byte looked at once.
class LineScan {
public:
    explicit LineScan(std::string_view text) : text_(text), end_(text.size()) { load(); }

    // The next line from `start` up to `end`, its line feed or the end of
    // the list; false when there is none.
    bool next(std::size_t& start, std::size_t& end, LineCommas& commas) {
        if (next_ >= end_) return false;
        start = next_;
        commas.count = 0;
        for (;;) {
            if (lineFeeds_ != 0) {
                const uint64_t before = (lineFeeds_ & -lineFeeds_) - 1;
                take(commas_ & before, start, commas);
                end = base_ + static_cast<std::size_t>(std::countr_zero(lineFeeds_));
                commas_ &= ~(before << 1 | 1);
                lineFeeds_ &= ~(before << 1 | 1);
                next_ = end + 1;
                return true;
            }
            take(commas_, start, commas);
            if (base_ + kBlock >= end_) {
                end = next_ = end_;
                return true;
            }
            base_ += kBlock;
            load();
        }
    }

private:
    void take(uint64_t bits, std::size_t start, LineCommas& commas) const {
        for (; bits != 0 && commas.count < commas.at.size(); bits &= bits - 1) {
            commas.at[commas.count++] = base_ + static_cast<std::size_t>(std::countr_zero(bits)) - start;
        }
    }

    void load() {
        const std::size_t left = text_.size() - std::min(base_, text_.size());
        BlockMasks masks;
        if (left >= kBlock) {
            masks = masksOf(text_.data() + base_);
        } else if (left > 0) {
            char last[kBlock] = {};
            std::memcpy(last, text_.data() + base_, left);
            masks = masksOf(last);
        }
        if (masks.ending) {
            const auto* block = text_.data() + base_;
            const auto at = static_cast<std::size_t>(
                static_cast<const char*>(std::memchr(block, kEndOfFile, std::min(left, kBlock))) - block);
            end_ = base_ + at;
            const uint64_t before = (uint64_t{1} << at) - 1;
            masks.commas &= before;
            masks.lineFeeds &= before;
        }
        commas_ = masks.commas;
        lineFeeds_ = masks.lineFeeds;
    }

    std::string_view text_;
    std::size_t end_;
    std::size_t next_ = 0;  // where the next line starts
    std::size_t base_ = 0;  // of the block in the masks
    uint64_t commas_ = 0;   // those not yet passed
    uint64_t lineFeeds_ = 0;
};

// Bytes a line is not to end with before it is split.
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Whether a sysop, blanks for underscores, names anyone.
bool namesSomeone(std::string_view sysop) {
    return sysop.find_first_not_of(" \t_") != std::string_view::npos;
}

// Whether the field holds the text as the field reads with blanks for
// underscores; `underscored` is the text with underscores for blanks, or
// empty when the text holds underscores itself.
bool fieldHolds(std::string_view field, std::string_view text, std::string_view underscored) {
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
    LineScan lines(list);
    std::size_t start = 0;
    std::size_t end = 0;
    LineCommas commas;
    while (lines.next(start, end, commas)) addLine(start, end, commas, context);
    std::stable_sort(nets_.begin(), nets_.end(), [](const NetRun& a, const NetRun& b) {
        return before(a.zone, a.net, b.zone, b.net);
    });
}

void NodelistIndex::addLine(std::size_t start, std::size_t end, const LineCommas& commas,
                            NetContext& context) {
    std::string_view line = text().substr(start, end - start);
    if (line.empty() || line == "\r" || line.front() == ';') return;
    while (!line.empty() && isLineEnd(line.back())) line.remove_suffix(1);
    const std::optional<NodeFields> fields = fieldsAtCommas(line, commas);
    if (!fields || line.size() > std::numeric_limits<uint16_t>::max() ||
        start > std::numeric_limits<uint32_t>::max()) {
        ++skipped_;
        return;
    }
    Record record;
    record.address = placeEntry(context, fields->keyword, fields->number);
    record.line = static_cast<uint32_t>(start);
    record.keyword = fields->keyword;
    auto offset = [&](const char* at) { return static_cast<uint16_t>(at - line.data()); };
    const std::string_view starts[] = {fields->systemName, fields->place, fields->sysop,
                                       fields->phone, fields->baud};
    for (int slot = 0; slot < 5; ++slot) record.bounds[slot] = offset(starts[slot].data()) - 1;
    record.bounds[5] = offset(fields->baud.data() + fields->baud.size());
    record.bounds[6] = static_cast<uint16_t>(line.size());
    const auto index = static_cast<uint32_t>(records_.size());
    records_.push_back(record);
    if (nets_.empty() || nets_.back().zone != record.address.zone ||
        nets_.back().net != record.address.net) {
        nets_.push_back({record.address.zone, record.address.net, index, index});
    }
    nets_.back().end = index + 1;
}

// Sorted by the start of the user-list line, so that a name search looks
// only at the sysops whose lines begin as its catchword does.
const std::vector<NodelistIndex::NamedRecord>& NodelistIndex::byName() const {
    if (namesOrdered_) return byName_;
    for (std::size_t at = 0; at < records_.size(); ++at) {
        if (!namesSomeone(field(at, kSysop))) continue;
        byName_.push_back({nameKey(sysop(at)), static_cast<uint32_t>(at)});
    }
    std::sort(byName_.begin(), byName_.end(), [](const NamedRecord& a, const NamedRecord& b) {
        return a.key != b.key ? a.key < b.key : a.at < b.at;
    });
    namesOrdered_ = true;
    return byName_;
}

std::string_view NodelistIndex::field(std::size_t at, FieldSlot slot) const {
    const Record& record = records_[at];
    const std::size_t lineEnd = record.bounds[6];
    const std::size_t start = std::min<std::size_t>(record.bounds[slot] + 1, lineEnd);
    const std::size_t end = slot == kFlags ? lineEnd : record.bounds[slot + 1];
    return text().substr(record.line + start, end - start);
}

NodeEntry NodelistIndex::entry(std::size_t at) const {
    return NodeEntry{.keyword = keyword(at),
                     .address = address(at),
                     .systemName = systemName(at),
                     .place = place(at),
                     .sysop = sysop(at),
                     .phone = blanksForUnderscores(field(at, kPhone)),
                     .baud = static_cast<uint32_t>(platform::leadingNumber(field(at, kBaud))),
                     .flags = splitFlags(flags(at))};
}

std::optional<std::size_t> NodelistIndex::find(const fido::NodeAddress& wanted) const {
    auto run = std::lower_bound(nets_.begin(), nets_.end(), wanted, [](const NetRun& r, const auto& a) {
        return before(r.zone, r.net, a.zone, a.net);
    });
    for (; run != nets_.end() && run->zone == wanted.zone && run->net == wanted.net; ++run) {
        for (uint32_t at = run->begin; at < run->end; ++at) {
            if (records_[at].address == wanted) return at;
        }
    }
    return std::nullopt;
}

std::vector<std::size_t> NodelistIndex::search(SearchField what, std::string_view text) const {
    std::string underscored(text);
    std::replace(underscored.begin(), underscored.end(), ' ', '_');
    if (text.find('_') != std::string_view::npos) underscored.clear();
    std::vector<std::size_t> found;
    for (std::size_t at = 0; at < records_.size(); ++at) {
        const bool hit = [&] {
            switch (what) {
                case SearchField::Address:
                    return platform::containsNoCase(fido::formatAddress(address(at)), text);
                case SearchField::Sysop:
                    return fieldHolds(field(at, kSysop), text, underscored);
                case SearchField::SystemName:
                    return fieldHolds(field(at, kSystem), text, underscored);
                default:
                    return fieldHolds(field(at, kPlace), text, underscored);
            }
        }();
        if (hit) found.push_back(at);
    }
    return found;
}

std::vector<std::size_t> NodelistIndex::nameCandidates(std::string_view catchword) const {
    if (catchword.empty()) return {};
    // The keys that begin with the catchword's first eight characters.
    uint64_t low = 0;
    uint64_t high = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        const bool given = i < catchword.size();
        const auto c = static_cast<uint8_t>(given ? platform::toLowerAscii(catchword[i]) : 0);
        low = low << 8 | c;
        high = high << 8 | (given ? c : 0xFF);
    }
    const std::vector<NamedRecord>& named = byName();
    auto begin = std::lower_bound(named.begin(), named.end(), low,
                                  [](const NamedRecord& r, uint64_t key) { return r.key < key; });
    auto end = std::upper_bound(begin, named.end(), high,
                                [](uint64_t key, const NamedRecord& r) { return key < r.key; });
    std::vector<std::size_t> found;
    for (auto it = begin; it != end; ++it) found.push_back(it->at);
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
    loaded.stamp = listStampOf(path);
    const std::string name = path.substr(path.rfind('/') + 1);
    platform::MappedFile mapped;
    if (!mapped.open(path)) {
        loaded.outcome = failed("Could not open " + name, "Automatic name lookup disabled!");
        return loaded;
    }
    if (mapped.bytes().size() > std::numeric_limits<uint32_t>::max()) {
        loaded.outcome = failed(name + " is too long to index", "Automatic name lookup disabled!");
        return loaded;
    }
    loaded.index = NodelistIndex(std::move(mapped));
    loaded.outcome.path = path;
    return loaded;
}

bool indexIsCurrent(const LoadedIndex& loaded, const std::string& path) {
    return loaded.outcome.ok() && loaded.outcome.path == path && listStampOf(path) == loaded.stamp;
}

}  // namespace nodelist
