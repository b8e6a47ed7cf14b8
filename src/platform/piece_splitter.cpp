/*
 * Completes a piece begun in an earlier block, up to its line feed or the size limit, whichever
 * comes first.
 */
#include "platform/piece_splitter.h"

#include <algorithm>

namespace platform {

// A read returns at least one byte.
PieceSplitter::PieceSplitter(std::size_t maxBytes) : maxBytes_(std::max<std::size_t>(1, maxBytes)) {
    carry_.reserve(maxBytes_);
}

bool PieceSplitter::extendCarry(std::string_view block, std::size_t& used) {
    const std::size_t room = maxBytes_ - carry_.size();
    const std::size_t looked = std::min(room, block.size());
    const void* lineFeed = std::memchr(block.data(), '\n', looked);
    used = lineFeed != nullptr
               ? static_cast<std::size_t>(static_cast<const char*>(lineFeed) - block.data()) + 1
               : looked;
    carry_.append(block.data(), used);
    // With limit 10 and 7 bytes carried, room is 3: two more bytes leave it open, three complete
    // it.
    return lineFeed != nullptr || used == room;
}

}  // namespace platform
