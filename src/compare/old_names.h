// The base names of the old list's file entries, held for the comparison's
// lookups in one open-addressing table, each key the name's length and bytes
// in 12 bytes, five keys to a cache line, so that a lookup mostly costs one
// line from memory. The table is made of segments of 2 MiB, each taken in a
// huge page where the system gives them (a lookup then seldom waits for the
// page tables); the leading bits of a name's hash choose its segment, and a
// segment that fills is split in two by the next bit (extendible hashing).
// So the table grows with the names it holds, not with the entries they came
// from, and growing costs one segment more, never a second table beside the
// first. What every entry of a list asks is inlined here; growing is not.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "fido/line_terms.h"
#include "platform/big_memory.h"

namespace compare {

// A base name as a key: bytes 0 to 10 the name, zero after its end; byte 11
// its length (1 to 11), never 0, so that an all-zero key marks a free slot.
struct NameKey {
    uint64_t head = 0;  // bytes 0 to 7
    uint32_t tail = 0;  // bytes 8 to 11
    // Both parts at once: one branch, not one for each.
    bool operator==(const NameKey& other) const {
        return ((head ^ other.head) | (tail ^ other.tail)) == 0;
    }
};

// The key of a file entry's base name: the characters before the first '.'
// or blank. The piece must be a file entry (fido::isFileEntry): 13 bytes are
// there and a '.' lies among the first 12, so the base name has 1 to 11.
inline NameKey entryKey(std::string_view entry);

// A name ready to be added or looked up, its slot asked for.
struct NameLookup {
    NameKey key;
    uint64_t hash = 0;
};

class OldNames {
public:
    // While the old list is read: the base name of one of its file entries.
    // It goes into the table a few names later, its slot asked for first,
    // so that a few names wait for memory together rather than one after
    // the other.
    void add(std::string_view entry) {
        NameLookup& oldest = waiting_[added_++ % waiting_.size()];
        if (added_ > waiting_.size()) insert(oldest);
        oldest = prepare(entry);
    }
    // Once the old list is read: every name added is in the table.
    void settle();

    // The entry's name ready to be looked up, its slot asked for, for the
    // same reason.
    NameLookup prepare(std::string_view entry) const;
    bool contains(const NameLookup& name) const;

    // Five keys to a line: a key's probes run through its line first.
    struct alignas(64) Bucket {
        std::array<std::array<char, 12>, 5> slots;
    };
    // 2 MiB, which allocateBig maps on a huge page's boundary.
    static constexpr std::size_t kSegmentBuckets = (std::size_t{2} << 20) / sizeof(Bucket);
    struct Segment {
        std::vector<Bucket, platform::BigAllocator<Bucket>> buckets =
            std::vector<Bucket, platform::BigAllocator<Bucket>>(kSegmentBuckets);
        int depth = 0;  // the leading bits of the hash that its names share
        std::size_t held = 0;
    };

private:
    // Four fifths of the slots, so that few keys go on to the next line.
    static constexpr std::size_t kSplitAt = kSegmentBuckets * 5 * 4 / 5;

    const Segment& segmentOf(uint64_t hash) const {
        return *directory_[depth_ == 0 ? 0 : hash >> (64 - depth_)];
    }
    void insert(const NameLookup& name);
    void split(Segment& full);

    // One entry for each value of the hash's `depth_` leading bits.
    std::vector<Segment*> directory_;
    std::vector<std::unique_ptr<Segment>> segments_;
    int depth_ = 0;
    std::array<NameLookup, 4> waiting_{};
    std::size_t added_ = 0;  // names added since the last settle
};

namespace name_keys {

// The masks below pick a name's bytes from a little-endian load.
static_assert(std::endian::native == std::endian::little);

inline NameKey keyIn(const char* bytes) {
    NameKey key;
    std::memcpy(&key.head, bytes, sizeof key.head);
    std::memcpy(&key.tail, bytes + sizeof key.head, sizeof key.tail);
    return key;
}

// Both parts mixed into every bit (the finaliser of MurmurHash3).
inline uint64_t hashOf(const NameKey& key) {
    uint64_t hash = key.head * 0x9E3779B97F4A7C15ull ^ (key.tail + 0x632BE59BD9B4E019ull);
    hash = (hash ^ hash >> 33) * 0xFF51AFD7ED558CCDull;
    hash = (hash ^ hash >> 33) * 0xC4CEB9FE1A85EC53ull;
    return hash ^ hash >> 33;
}

// The low `bytes` bytes of a load, the rest zero.
template <typename Word>
Word lowBytes(Word word, std::size_t bytes) {
    return bytes >= sizeof(Word) ? word : word & ((Word{1} << (8 * bytes)) - 1);
}

// The slot holding the key, or the free slot where it belongs: the slots of
// the key's bucket in its segment, then those of the next, and so on (a slot
// is free). A bucket is filled from its start and a key goes on to the next
// bucket only when its own is full, so the first free slot ends the search.
// The first eight bytes of all slots of a bucket are compared before any
// choice, which costs less than a branch that guesses wrong; a free slot
// never matches, as no key starts with 0.
inline char* findIn(const OldNames::Segment& segment, const NameKey& key, uint64_t hash) {
    constexpr std::size_t kMask = OldNames::kSegmentBuckets - 1;
    for (std::size_t at = hash & kMask;; at = (at + 1) & kMask) {
        const auto& slots = segment.buckets[at].slots;
        unsigned heads = 0;
        for (unsigned i = 0; i < slots.size(); ++i) {
            heads |= static_cast<unsigned>(keyIn(slots[i].data()).head == key.head) << i;
        }
        for (; heads != 0; heads &= heads - 1) {
            const char* slot = slots[std::countr_zero(heads)].data();
            if (keyIn(slot).tail == key.tail) return const_cast<char*>(slot);
        }
        for (const std::array<char, 12>& slot : slots) {
            if (keyIn(slot.data()).tail == 0) return const_cast<char*>(slot.data());
        }
    }
}

inline void putKey(char* bytes, const NameKey& key) {
    std::memcpy(bytes, &key.head, sizeof key.head);
    std::memcpy(bytes + sizeof key.head, &key.tail, sizeof key.tail);
}

}  // namespace name_keys

inline NameKey entryKey(std::string_view entry) {
    using name_keys::lowBytes;
    const std::size_t length = fido::baseName(entry).size();
    NameKey key = name_keys::keyIn(entry.data());
    key.head = lowBytes(key.head, length);
    key.tail = lowBytes(key.tail, length > 8 ? length - 8 : 0) | static_cast<uint32_t>(length) << 24;
    return key;
}

inline NameLookup OldNames::prepare(std::string_view entry) const {
    NameLookup name{entryKey(entry), 0};
    name.hash = name_keys::hashOf(name.key);
    if (!directory_.empty()) {
        __builtin_prefetch(&segmentOf(name.hash).buckets[name.hash & (kSegmentBuckets - 1)]);
    }
    return name;
}

inline bool OldNames::contains(const NameLookup& name) const {
    return !directory_.empty() &&
           name_keys::keyIn(name_keys::findIn(segmentOf(name.hash), name.key, name.hash)) ==
               name.key;
}

inline void OldNames::insert(const NameLookup& name) {
    if (directory_.empty()) {
        segments_.push_back(std::make_unique<Segment>());
        directory_.push_back(segments_.back().get());
    }
    Segment* segment = const_cast<Segment*>(&segmentOf(name.hash));
    if (segment->held == kSplitAt) {
        split(*segment);
        segment = const_cast<Segment*>(&segmentOf(name.hash));
    }
    char* slot = name_keys::findIn(*segment, name.key, name.hash);
    if (name_keys::keyIn(slot).tail != 0) return;
    name_keys::putKey(slot, name.key);
    ++segment->held;
}

}  // namespace compare
