#include "compare/old_names.h"

#include <algorithm>

namespace compare {

namespace {

using name_keys::findIn;
using name_keys::keyIn;

void putKey(char* bytes, const NameKey& key) {
    std::memcpy(bytes, &key.head, sizeof key.head);
    std::memcpy(bytes + sizeof key.head, &key.tail, sizeof key.tail);
}

}  // namespace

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
                if (key.tail != 0) putKey(findIn(table.buckets, key, name_keys::hashOf(key)), key);
            }
        }
    }
    char* slot = findIn(table.buckets, name.key, name.hash);
    if (keyIn(slot).tail != 0) return;
    putKey(slot, name.key);
    ++table.held;
}

}  // namespace compare
