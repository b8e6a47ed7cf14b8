#include "compare/old_names.h"

#include <algorithm>

namespace compare {

void OldNames::settle() {
    const std::size_t first = added_ > waiting_.size() ? added_ - waiting_.size() : 0;
    for (std::size_t i = first; i < added_; ++i) insert(waiting_[i % waiting_.size()]);
    added_ = 0;
}

void OldNames::grow(Table& table) {
    std::vector<Bucket> old(std::max<std::size_t>(4, 2 * table.buckets.size()), Bucket{});
    old.swap(table.buckets);
    table.mask = table.buckets.size() - 1;
    table.growAt = table.buckets.size() * std::tuple_size_v<decltype(Bucket::slots)> * 4 / 5;
    for (const Bucket& bucket : old) {
        for (const std::array<char, 12>& slot : bucket.slots) {
            const NameKey key = name_keys::keyIn(slot.data());
            if (key.tail != 0) name_keys::putKey(name_keys::findIn(table, key, name_keys::hashOf(key)), key);
        }
    }
}

}  // namespace compare
