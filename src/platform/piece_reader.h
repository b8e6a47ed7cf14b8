// A file read in large blocks and handed on as line pieces (see
// piece_splitter.h), each with its offset in the file. The caller looks
// after the keyboard and its progress between two blocks. The blocks are
// views of the file mapped into memory, so that no byte is copied; a file
// that cannot be mapped is read into a buffer instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/input_file.h"
#include "platform/mapped_file.h"
#include "platform/piece_splitter.h"

namespace platform {

class PieceReader {
public:
    // Large enough that a list costs few reads, small enough to stay in the
    // cache and to let the caller look at the keyboard far more often than
    // every 20 ms.
    static constexpr std::size_t kBlockBytes = 256 * 1024;

    // `file` is read from its start and must stay open while this reads it.
    PieceReader(const InputFile& file, std::size_t maxPieceBytes,
                std::size_t blockBytes = kBlockBytes);

    // Reads the next block and gives `onPiece` the pieces it completes; the
    // block that reaches the end of the file also gives the last piece
    // without a line feed. False, reading nothing, when atEnd() holds.
    template <typename OnPiece>
    bool readBlock(OnPiece&& onPiece);

    // The end of the file was read, or onPiece stopped the reading (see
    // PieceSplitter::feed).
    bool atEnd() const { return atEnd_; }
    // The bytes read so far.
    int64_t position() const { return splitter_.fed(); }

private:
    // The next block: at most blockBytes_, fewer only where the file ends.
    std::string_view nextBlock();

    const InputFile& file_;
    MappedFile mapped_;
    std::size_t blockBytes_;
    std::vector<char> block_;  // only when the file is not mapped
    PieceSplitter splitter_;
    bool atEnd_ = false;
};

template <typename OnPiece>
bool PieceReader::readBlock(OnPiece&& onPiece) {
    if (atEnd_) return false;
    const std::string_view block = nextBlock();
    atEnd_ = block.size() < blockBytes_;
    const bool goOn = splitter_.feed(block, onPiece);
    if (!goOn) atEnd_ = true;
    if (goOn && atEnd_) splitter_.finish(onPiece);
    return true;
}

}  // namespace platform
