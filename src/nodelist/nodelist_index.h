// The index of a distribution nodelist, held in memory and built in one
// pass over the list's bytes, which it keeps: every node with its full
// address (from the Zone, Region and Host lines above it), the nets in
// address order, and the sysops grouped by the first two letters of their
// user-list names. It serves lookups by address, by the beginning of a
// user-list name, and by a part of the address, sysop, system name or place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fido/node_address.h"
#include "nodelist/nodelist_format.h"
#include "nodelist/outcome.h"
#include "platform/files.h"

namespace nodelist {

enum class SearchField { Address, Sysop, SystemName, Place };

class NodelistIndex {
public:
    NodelistIndex() = default;
    // Indexes the bytes of a list; lines that are no nodelist lines are
    // passed over and counted. Underscores in the texts become blanks.
    explicit NodelistIndex(std::string list);

    std::size_t size() const { return records_.size(); }
    std::size_t skippedLines() const { return skipped_; }

    // Entries by their position in the list, 0 to size() - 1.
    NodeEntry entry(std::size_t at) const;
    const fido::NodeAddress& address(std::size_t at) const { return records_[at].address; }
    Keyword keyword(std::size_t at) const { return records_[at].keyword; }
    std::string_view sysop(std::size_t at) const { return field(at, kSysop); }
    std::string_view systemName(std::size_t at) const { return field(at, kSystem); }
    std::string_view place(std::size_t at) const { return field(at, kPlace); }
    std::string_view flags(std::size_t at) const { return field(at, kFlags); }

    // The first entry with exactly this address (points are not listed).
    std::optional<std::size_t> find(const fido::NodeAddress& address) const;
    // The entries whose field holds `text`, ASCII letters in any case, in
    // list order; the address is searched as formatAddress writes it.
    std::vector<std::size_t> search(SearchField field, std::string_view text) const;
    // The entries with a sysop whose user-list line begins with the first
    // three characters of `catchword` (all of it when it is shorter), in
    // list order: the candidates of a name search.
    std::vector<std::size_t> nameCandidates(std::string_view catchword) const;

private:
    enum FieldSlot { kSystem, kPlace, kSysop, kPhone, kBaud, kFlags, kFieldSlots };
    struct Span {
        uint16_t start = 0;  // from the start of the line
        uint16_t length = 0;
    };
    struct Record {
        fido::NodeAddress address;
        uint32_t line = 0;  // offset of the line in the list
        Span fields[kFieldSlots];
        Keyword keyword = Keyword::Node;
    };
    struct NetRun {
        uint16_t zone = 0;
        uint16_t net = 0;
        uint32_t begin = 0;  // records [begin, end)
        uint32_t end = 0;
    };

    std::string_view field(std::size_t at, FieldSlot slot) const;
    void addLine(std::size_t start, std::size_t end, NetContext& context);
    void groupNames();

    std::string text_;
    std::vector<Record> records_;
    std::vector<NetRun> nets_;      // sorted by zone and net, list order kept
    // The records with a sysop, ordered by the first three characters of
    // their user-list lines, list order kept; the starts of the runs of
    // each first two, and the third character of each.
    std::vector<uint32_t> byName_;
    std::vector<uint32_t> nameStarts_;
    std::vector<uint8_t> thirds_;
    std::size_t skipped_ = 0;
};

// What an index was built from, to tell when the list has changed.
struct ListStamp {
    int64_t length = -1;
    platform::DosStamp stamp;
    bool operator==(const ListStamp& other) const {
        return length == other.length && stamp.date == other.stamp.date &&
               stamp.time == other.stamp.time;
    }
};
ListStamp listStampOf(const std::string& path);

// The index of the list at `path`, and the stamp it was built at.
struct LoadedIndex {
    NodelistIndex index;
    ListStamp stamp;
    Outcome outcome;  // the path read, or why it could not be
};
LoadedIndex loadNodelistIndex(const std::string& path);
// Whether the list at `path` is still the one `loaded` was built from.
bool indexIsCurrent(const LoadedIndex& loaded, const std::string& path);

}  // namespace nodelist
