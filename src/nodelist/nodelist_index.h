// The index of a distribution nodelist, held in memory and built in one
// pass over the list's bytes, which it keeps (a file's bytes mapped, not
// copied): every node with its full address (from the Zone, Region and Host
// lines above it) and where its line starts, and the nets in address order.
// An entry's texts are read from its line when asked for. The sysops are put in the order of their user-list lines on the
// first name search, which most uses of an index never make. It serves
// lookups by address, by the beginning of a user-list name, and by a part
// of the address, sysop, system name or place. An index is used by one
// thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fido/node_address.h"
#include "nodelist/nodelist_format.h"
#include "nodelist/outcome.h"
#include "platform/big_memory.h"
#include "platform/files.h"
#include "platform/mapped_file.h"

namespace nodelist {

enum class SearchField { Address, Sysop, SystemName, Place };

class NodelistIndex {
public:
    NodelistIndex() = default;
    // Indexes the bytes of a list; lines that are no nodelist lines are
    // passed over and counted. Underscores in the texts become blanks.
    explicit NodelistIndex(std::string list);
    // The same for a list file's bytes, which the index then holds.
    explicit NodelistIndex(platform::MappedFile list);

    std::size_t size() const { return records_.size(); }
    std::size_t skippedLines() const { return skipped_; }

    // Entries by their position in the list, 0 to size() - 1.
    NodeEntry entry(std::size_t at) const;
    fido::NodeAddress address(std::size_t at) const;
    Keyword keyword(std::size_t at) const;
    std::string sysop(std::size_t at) const { return blanksForUnderscores(field(at, kSysop)); }
    std::string systemName(std::size_t at) const { return blanksForUnderscores(field(at, kSystem)); }
    std::string place(std::size_t at) const { return blanksForUnderscores(field(at, kPlace)); }
    std::string_view flags(std::size_t at) const { return field(at, kFlags); }

    // The first entry with exactly this address (points are not listed).
    std::optional<std::size_t> find(const fido::NodeAddress& address) const;
    // The entries whose field holds `text`, ASCII letters in any case, in
    // list order; the address is searched as formatAddress writes it.
    std::vector<std::size_t> search(SearchField field, std::string_view text) const;
    // The entries with a sysop whose user-list line begins with the first
    // eight characters of `catchword` (all of it when it is shorter), in
    // list order: the candidates of a name search.
    std::vector<std::size_t> nameCandidates(std::string_view catchword) const;

private:
    enum FieldSlot { kSystem, kPlace, kSysop, kPhone, kBaud, kFlags };
    // Six bytes, so that the records of a list of 300,000 nodes fit in one
    // huge page: filling fresh memory is much of what building costs. The
    // zone and net are those of the record's run, the keyword is the line's.
    struct Record {
        uint16_t lineLow = 0;  // offset of the line in the list
        uint16_t lineHigh = 0;
        uint16_t node = 0;
        uint32_t line() const { return lineLow | uint32_t{lineHigh} << 16; }
    };
    struct NamedRecord {
        uint64_t key = 0;  // nameKey of the sysop
        uint32_t at = 0;
    };
    struct NetRun {
        uint16_t zone = 0;
        uint16_t net = 0;
        uint32_t begin = 0;  // records [begin, end)
        uint32_t end = 0;
    };

    std::string_view text() const { return mapped_.isOpen() ? mapped_.bytes() : std::string_view(owned_); }
    std::string_view field(std::size_t at, FieldSlot slot) const;
    void build();
    // Every entry's fields again, read from the list in one pass.
    void readEntries(const std::function<void(std::size_t, const NodeFields&)>& take) const;
    const std::vector<NamedRecord, platform::BigAllocator<NamedRecord>>& byName() const;

    std::string owned_;
    platform::MappedFile mapped_;
    std::vector<Record, platform::BigAllocator<Record>> records_;
    std::vector<NetRun> runs_;  // in list order
    std::vector<NetRun> nets_;  // the same sorted by zone and net, list order kept
    // The records with a sysop by the start of their user-list lines, list
    // order kept; made on the first name search.
    mutable std::vector<NamedRecord, platform::BigAllocator<NamedRecord>> byName_;
    mutable bool namesOrdered_ = false;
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
