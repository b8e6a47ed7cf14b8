// The base names of the old list's file entries, held for the comparison's
// lookups: one open-addressing table per leading character, each key the
// name's length and bytes in 12 bytes, five keys to a cache line, so that a
// lookup mostly costs one line from memory. A table grows with the names it
// holds, not with the entries they came from, so that a list repeating few
// names keeps small tables in the cache, and the table of one character
// growing never doubles the memory of all of them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace compare {

// A base name as a key: bytes 0 to 10 the name, zero after its end; byte 11
// its length (1 to 11), never 0, so that an all-zero key marks a free slot.
struct NameKey {
    uint64_t head = 0;  // bytes 0 to 7
    uint32_t tail = 0;  // bytes 8 to 11
    bool operator==(const NameKey&) const = default;
};

// The key of a file entry's base name: the characters before the first '.'
// or blank. The piece must be a file entry (fido::isFileEntry): 13 bytes are
// there and a '.' lies among the first 12, so the base name has 1 to 11.
NameKey entryKey(std::string_view entry);

// A name ready to be added or looked up, its slot asked for.
struct NameLookup {
    NameKey key;
    uint64_t hash = 0;
    unsigned char table = 0;  // its leading character
};

class OldNames {
public:
    // While the old list is read: the base name of one of its file entries.
    // It goes into its table a few names later, its slot asked for first,
    // so that a few names wait for memory together rather than one after
    // the other.
    void add(std::string_view entry);
    // Once the old list is read: every name added is in its table.
    void settle();

    // The entry's name ready to be looked up, its slot asked for, for the
    // same reason.
    NameLookup prepare(std::string_view entry) const;
    bool contains(const NameLookup& name) const;

    // Five keys to a line: a key's probes run through its line first.
    struct alignas(64) Bucket {
        std::array<std::array<char, 12>, 5> slots;
    };

private:
    struct Table {
        std::vector<Bucket> buckets;
        std::size_t held = 0;
    };
    void insert(const NameLookup& name);

    // A file entry starts with an ASCII letter or digit.
    std::array<Table, 128> tables_;
    std::array<NameLookup, 4> waiting_{};
    std::size_t added_ = 0;  // names added since the last settle
};

}  // namespace compare
