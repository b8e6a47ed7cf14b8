#include "platform/piece_reader.h"

#include <algorithm>

namespace platform {

PieceReader::PieceReader(const InputFile& file, std::size_t maxPieceBytes, std::size_t blockBytes)
    : file_(file), blockBytes_(std::max<std::size_t>(1, blockBytes)), splitter_(maxPieceBytes) {
    if (!mapped_.open(file_)) block_.resize(blockBytes_);
}

std::string_view PieceReader::nextBlock() {
    const auto at = static_cast<std::size_t>(position());
    if (mapped_.isOpen()) {
        // The pieces of the block before were given: its bytes are done with.
        mapped_.release(at - std::min(at, blockBytes_), std::min(at, blockBytes_));
        return mapped_.bytes().substr(std::min(at, mapped_.bytes().size()), blockBytes_);
    }
    // readAt fills the block unless the file ends (or can no longer be read).
    return {block_.data(), file_.readAt(position(), block_.data(), blockBytes_)};
}

}  // namespace platform
