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

// Both parts mixed into every bit (the finaliser of MurmurHash3).
uint64_t hashOf(const NameKey& key) {
    uint64_t hash = key.head * 0x9E3779B97F4A7C15ull ^ (key.tail + 0x632BE59BD9B4E019ull);
    hash = (hash ^ hash >> 33) * 0xFF51AFD7ED558CCDull;
    hash = (hash ^ hash >> 33) * 0xC4CEB9FE1A85EC53ull;
    return hash ^ hash >> 33;
}

// The slot holding the key, or the free slot where it belongs (linear
// probing in a table whose size is a power of two, with a free slot).
template <typename Slots>
std::size_t findIn(const Slots& slots, const NameKey& key, uint64_t hash) {
    const std::size_t mask = slots.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const NameKey held = keyIn(slots[at].data());
        if (held.tail == 0 || held == key) return at;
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
    const std::vector<Slot>& slots = tables_[name.table].slots;
    if (!slots.empty()) __builtin_prefetch(&slots[name.hash & (slots.size() - 1)]);
    return name;
}

bool OldNames::contains(const NameLookup& name) const {
    const std::vector<Slot>& slots = tables_[name.table].slots;
    return !slots.empty() && keyIn(slots[findIn(slots, name.key, name.hash)].data()) == name.key;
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
    if (4 * (table.held + 1) > 3 * table.slots.size()) {
        std::vector<Slot> old(std::max<std::size_t>(16, 2 * table.slots.size()), Slot{});
        old.swap(table.slots);
        for (const Slot& slot : old) {
            const NameKey key = keyIn(slot.data());
            if (key.tail != 0) table.slots[findIn(table.slots, key, hashOf(key))] = slot;
        }
    }
    Slot& slot = table.slots[findIn(table.slots, name.key, name.hash)];
    if (keyIn(slot.data()).tail != 0) return;
    std::memcpy(slot.data(), &name.key.head, sizeof name.key.head);
    std::memcpy(slot.data() + sizeof name.key.head, &name.key.tail, sizeof name.key.tail);
    ++table.held;
}

}  // namespace compare
