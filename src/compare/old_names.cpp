#include "compare/old_names.h"

namespace compare {

void OldNames::settle() {
    const std::size_t first = added_ > waiting_.size() ? added_ - waiting_.size() : 0;
    for (std::size_t i = first; i < added_; ++i) insert(waiting_[i % waiting_.size()]);
    added_ = 0;
}

void OldNames::split(Segment& full) {
    // A segment that its names share with no other takes the whole
    // directory: the directory doubles first.
    if (full.depth == depth_) {
        std::vector<Segment*> doubled(2 * directory_.size());
        for (std::size_t i = 0; i < doubled.size(); ++i) doubled[i] = directory_[i / 2];
        directory_.swap(doubled);
        ++depth_;
    }
    std::vector<NameKey> keys;
    keys.reserve(full.held);
    for (Bucket& bucket : full.buckets) {
        for (std::array<char, 12>& slot : bucket.slots) {
            const NameKey key = name_keys::keyIn(slot.data());
            if (key.tail != 0) keys.push_back(key);
            slot = {};
        }
    }
    segments_.push_back(std::make_unique<Segment>());
    Segment& upper = *segments_.back();
    upper.depth = ++full.depth;
    full.held = 0;
    // The names whose next bit of the hash is set go to the new segment,
    // and so do the directory's entries for them.
    const int bit = 64 - full.depth;
    for (const NameKey& key : keys) {
        const uint64_t hash = name_keys::hashOf(key);
        Segment& into = (hash >> bit & 1) != 0 ? upper : full;
        name_keys::putKey(name_keys::findIn(into, key, hash), key);
        ++into.held;
    }
    for (std::size_t i = 0; i < directory_.size(); ++i) {
        if (directory_[i] == &full && (i >> (depth_ - full.depth) & 1) != 0) directory_[i] = &upper;
    }
}

}  // namespace compare
