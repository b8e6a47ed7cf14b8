#include "nodelist/nodelist_index.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <tuple>

#include "nodelist/list_name.h"
#include "platform/text.h"

namespace nodelist {

namespace {

constexpr std::size_t kNameKeys = 1 << 16;  // the first two characters
constexpr std::size_t kThirds = 256;
constexpr std::size_t kBytesPerLine = 64;  // a guess of the records to make room for

bool before(uint16_t zoneA, uint16_t netA, uint16_t zoneB, uint16_t netB) {
    return zoneA != zoneB ? zoneA < zoneB : netA < netB;
}

bool isEmptyLine(std::string_view line) {
    return line.empty() || line == "\r" || line.front() == kEndOfFile;
}

}  // namespace

NodelistIndex::NodelistIndex(std::string list) : text_(std::move(list)) {
    const std::size_t size = std::min(text_.find(kEndOfFile), text_.size());
    records_.reserve(size / kBytesPerLine);
    NetContext context;
    for (std::size_t at = 0; at < size;) {
        const void* lineFeed = std::memchr(text_.data() + at, '\n', size - at);
        const std::size_t end =
            lineFeed == nullptr ? size : static_cast<const char*>(lineFeed) - text_.data();
        addLine(at, end, context);
        at = end + 1;
    }
    std::stable_sort(nets_.begin(), nets_.end(), [](const NetRun& a, const NetRun& b) {
        return before(a.zone, a.net, b.zone, b.net);
    });
    groupNames();
}

void NodelistIndex::addLine(std::size_t start, std::size_t end, NetContext& context) {
    const std::string_view line(text_.data() + start, end - start);
    if (isEmptyLine(line) || line.front() == ';') return;
    const std::optional<NodeFields> fields = splitNodelistLine(line);
    if (!fields || line.size() > std::numeric_limits<uint16_t>::max() ||
        start > std::numeric_limits<uint32_t>::max()) {
        ++skipped_;
        return;
    }
    Record record;
    record.address = placeEntry(context, fields->keyword, fields->number);
    record.line = static_cast<uint32_t>(start);
    record.keyword = fields->keyword;
    const std::string_view views[kFieldSlots] = {fields->systemName, fields->place, fields->sysop,
                                                 fields->phone,      fields->baud,  fields->flags};
    for (int slot = 0; slot < kFieldSlots; ++slot) {
        record.fields[slot] = {static_cast<uint16_t>(views[slot].data() - line.data()),
                               static_cast<uint16_t>(views[slot].size())};
    }
    // One run from the system name to the end of the sysop, commas and all.
    char* text = text_.data() + start + record.fields[kSystem].start;
    char* const last = text_.data() + start + record.fields[kSysop].start + record.fields[kSysop].length;
    for (; text < last; ++text) *text = *text == '_' ? ' ' : *text;
    const auto index = static_cast<uint32_t>(records_.size());
    records_.push_back(record);
    if (nets_.empty() || nets_.back().zone != record.address.zone ||
        nets_.back().net != record.address.net) {
        nets_.push_back({record.address.zone, record.address.net, index, index});
    }
    nets_.back().end = index + 1;
}

// Two counting sorts (by the third character, then by the first two), so
// that a name search looks only at the sysops whose names begin as its
// catchword does.
void NodelistIndex::groupNames() {
    std::vector<uint32_t> named;
    std::vector<uint32_t> keys(records_.size());
    for (std::size_t at = 0; at < records_.size(); ++at) {
        const std::string_view name = sysop(at);
        if (name.find_first_not_of(" \t") == std::string_view::npos) continue;
        keys[at] = nameKey(name);
        named.push_back(static_cast<uint32_t>(at));
    }
    std::vector<uint32_t> thirdStarts(kThirds + 1, 0);
    for (uint32_t at : named) ++thirdStarts[(keys[at] & 0xFF) + 1];
    for (std::size_t c = 0; c < kThirds; ++c) thirdStarts[c + 1] += thirdStarts[c];
    std::vector<uint32_t> byThird(named.size());
    for (uint32_t at : named) byThird[thirdStarts[keys[at] & 0xFF]++] = at;

    nameStarts_.assign(kNameKeys + 1, 0);
    for (uint32_t at : byThird) ++nameStarts_[(keys[at] >> 8) + 1];
    for (std::size_t key = 0; key < kNameKeys; ++key) nameStarts_[key + 1] += nameStarts_[key];
    std::vector<uint32_t> next(nameStarts_.begin(), nameStarts_.end() - 1);
    byName_.resize(named.size());
    thirds_.resize(named.size());
    for (uint32_t at : byThird) {
        const uint32_t place = next[keys[at] >> 8]++;
        byName_[place] = at;
        thirds_[place] = static_cast<uint8_t>(keys[at] & 0xFF);
    }
}

std::string_view NodelistIndex::field(std::size_t at, FieldSlot slot) const {
    const Record& record = records_[at];
    return std::string_view(text_).substr(record.line + record.fields[slot].start,
                                          record.fields[slot].length);
}

NodeEntry NodelistIndex::entry(std::size_t at) const {
    return NodeEntry{.keyword = keyword(at),
                     .address = address(at),
                     .systemName = std::string(systemName(at)),
                     .place = std::string(place(at)),
                     .sysop = std::string(sysop(at)),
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
    std::vector<std::size_t> found;
    for (std::size_t at = 0; at < records_.size(); ++at) {
        const bool hit = [&] {
            switch (what) {
                case SearchField::Address:
                    return platform::containsNoCase(fido::formatAddress(address(at)), text);
                case SearchField::Sysop:
                    return platform::containsNoCase(sysop(at), text);
                case SearchField::SystemName:
                    return platform::containsNoCase(systemName(at), text);
                default:
                    return platform::containsNoCase(place(at), text);
            }
        }();
        if (hit) found.push_back(at);
    }
    return found;
}

std::vector<std::size_t> NodelistIndex::nameCandidates(std::string_view catchword) const {
    if (catchword.empty() || byName_.empty()) return {};
    auto folded = [&](std::size_t i) {
        return static_cast<uint8_t>(platform::toLowerAscii(catchword[i]));
    };
    const std::size_t first = static_cast<std::size_t>(folded(0)) << 8;
    const std::size_t low = catchword.size() > 1 ? first | folded(1) : first;
    const std::size_t high = catchword.size() > 1 ? low + 1 : low + 256;
    auto begin = thirds_.begin() + nameStarts_[low];
    auto end = thirds_.begin() + nameStarts_[high];
    if (catchword.size() > 2) std::tie(begin, end) = std::equal_range(begin, end, folded(2));
    std::vector<std::size_t> found(byName_.begin() + (begin - thirds_.begin()),
                                   byName_.begin() + (end - thirds_.begin()));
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
    platform::BinaryFile file;
    const std::string name = path.substr(path.rfind('/') + 1);
    if (!file.open(path, platform::OpenMode::Read)) {
        loaded.outcome = failed("Could not open " + name, "Automatic name lookup disabled!");
        return loaded;
    }
    const int64_t length = file.length();
    if (length < 0 || length > std::numeric_limits<uint32_t>::max()) {
        loaded.outcome = failed(name + " is too long to index", "Automatic name lookup disabled!");
        return loaded;
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    text.resize(file.read(text.data(), text.size()));
    loaded.index = NodelistIndex(std::move(text));
    loaded.outcome.path = path;
    return loaded;
}

bool indexIsCurrent(const LoadedIndex& loaded, const std::string& path) {
    return loaded.outcome.ok() && loaded.outcome.path == path && listStampOf(path) == loaded.stamp;
}

}  // namespace nodelist
