// The line pieces of the filelist loader, the multi-list scan and the user
// list: fed in blocks of any size, the pieces follow each other, cover every
// byte of the input exactly once, hold no line feed but at their end, are
// never longer than their limit, and are the same however the blocks fall.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/piece_splitter.h"

namespace {

std::vector<std::string> piecesOf(std::string_view input, std::size_t limit, std::size_t block) {
    platform::PieceSplitter splitter(limit);
    std::vector<std::string> pieces;
    int64_t next = 0;
    auto take = [&](const platform::LinePiece& piece) {
        if (piece.offset != next || piece.bytes.empty() || piece.bytes.size() > limit) std::abort();
        const std::size_t feed = piece.bytes.find('\n');
        if (feed != std::string_view::npos && feed + 1 != piece.bytes.size()) std::abort();
        if (piece.bytes.size() < limit && feed == std::string_view::npos &&
            piece.offset + static_cast<int64_t>(piece.bytes.size()) !=
                static_cast<int64_t>(input.size())) {
            std::abort();  // only the last piece may end short without a line feed
        }
        next += static_cast<int64_t>(piece.bytes.size());
        pieces.emplace_back(piece.bytes);
    };
    for (std::size_t at = 0; at < input.size(); at += block)
        splitter.feed(input.substr(at, block), take);
    splitter.finish(take);
    if (next != static_cast<int64_t>(input.size())) std::abort();
    return pieces;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t limit = 1 + data[0] % 160;
    const std::size_t block = 1 + data[1];
    const std::string_view input(reinterpret_cast<const char*>(data + 2), size - 2);
    if (piecesOf(input, limit, block) != piecesOf(input, limit, input.size() + 1)) std::abort();
    return 0;
}
