#include "platform/piece_reader.h"

#include <algorithm>

namespace platform {

PieceReader::PieceReader(const InputFile& file, std::size_t maxPieceBytes, std::size_t blockBytes)
    : file_(file), block_(std::max<std::size_t>(1, blockBytes)), splitter_(maxPieceBytes) {}

}  // namespace platform
