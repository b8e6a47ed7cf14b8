#include "compare/old_names.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "fido/line_terms.h"

namespace compare {

namespace {

// The masks below pick a name's bytes from a little-endian load.
static_assert(std::endian::native == std::endian::little);

NameKey keyIn(const char* bytes) {
    NameKey key;
    std::memcpy(&key.head, bytes, sizeof key.head);
    std::memcpy(&key.tail, bytes + sizeof key.head, sizeof key.tail);
    return key;
}

void putKey(char* bytes, const NameKey& key) {
    std::memcpy(bytes, &key.head, sizeof key.head);
    std::memcpy(bytes + sizeof key.head, &key.tail, sizeof key.tail);
}

// Both parts mixed into every bit (the finaliser of MurmurHash3).
uint64_t hashOf(const NameKey& key) {
    uint64_t hash = key.head * 0x9E3779B97F4A7C15ull ^ (key.tail + 0x632BE59BD9B4E019ull);
    hash = (hash ^ hash >> 33) * 0xFF51AFD7ED558CCDull;
    hash = (hash ^ hash >> 33) * 0xC4CEB9FE1A85EC53ull;
    return hash ^ hash >> 33;
}

using Bucket = OldNames::Bucket;

// The slot holding the key, or the free slot where it belongs: the slots of
// the key's bucket, then those of the next, and so on (the number of
// buckets a power of two, a slot free). A bucket is filled from its start
// and a key goes on to the next bucket only when its own is full, so the
// first free slot ends the search.
char* findIn(const std::vector<Bucket>& buckets, const NameKey& key, uint64_t hash) {
    const std::size_t mask = buckets.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        for (const std::array<char, 12>& slot : buckets[at].slots) {
            const NameKey held = keyIn(slot.data());
            if (held.tail == 0 || held == key) return const_cast<char*>(slot.data());
        }
    }
}

// The low `bytes` bytes of a load, the rest zero.
template <typename Word>
Word lowBytes(Word word, std::size_t bytes) {
    return bytes >= sizeof(Word) ? word : word & ((Word{1} << (8 * bytes)) - 1);
}

}  // namespace

NameKey entryKey(std::string_view entry) {
    const std::size_t length = fido::baseName(entry).size();
    NameKey key = keyIn(entry.data());
    key.head = lowBytes(key.head, length);
    key.tail = lowBytes(key.tail, length > 8 ? length - 8 : 0) | static_cast<uint32_t>(length) << 24;
    return key;
}

NameLookup OldNames::prepare(std::string_view entry) const {
    NameLookup name{entryKey(entry), 0, static_cast<unsigned char>(entry[0] & 0x7F)};
    name.hash = hashOf(name.key);
    const std::vector<Bucket>& buckets = tables_[name.table].buckets;
    if (!buckets.empty()) __builtin_prefetch(&buckets[name.hash & (buckets.size() - 1)]);
    return name;
}

bool OldNames::contains(const NameLookup& name) const {
    const std::vector<Bucket>& buckets = tables_[name.table].buckets;
    return !buckets.empty() && keyIn(findIn(buckets, name.key, name.hash)) == name.key;
}

void OldNames::add(std::string_view entry) {
    NameLookup& oldest = waiting_[added_++ % waiting_.size()];
    if (added_ > waiting_.size()) insert(oldest);
    oldest = prepare(entry);
}

void OldNames::settle() {
    const std::size_t first = added_ > waiting_.size() ? added_ - waiting_.size() : 0;
    for (std::size_t i = first; i < added_; ++i) insert(waiting_[i % waiting_.size()]);
    added_ = 0;
}

void OldNames::insert(const NameLookup& name) {
    Table& table = tables_[name.table];
    // At most four fifths full, so that few keys go on to the next line.
    const std::size_t slots = table.buckets.size() * std::tuple_size_v<decltype(Bucket::slots)>;
    if (5 * (table.held + 1) > 4 * slots) {
        std::vector<Bucket> old(std::max<std::size_t>(4, 2 * table.buckets.size()), Bucket{});
        old.swap(table.buckets);
        for (const Bucket& bucket : old) {
            for (const std::array<char, 12>& slot : bucket.slots) {
                const NameKey key = keyIn(slot.data());
                if (key.tail != 0) putKey(findIn(table.buckets, key, hashOf(key)), key);
            }
        }
    }
    char* slot = findIn(table.buckets, name.key, name.hash);
    if (keyIn(slot).tail != 0) return;
    putKey(slot, name.key);
    ++table.held;
}

}  // namespace compare
