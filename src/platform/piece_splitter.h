// Line pieces: what one read of at most N bytes up to and including the next
// line feed returns, as repeated BinaryFile::readPiece calls would give them.
// A line longer than N gives several pieces; the last piece of the input may
// end without a line feed. The splitter is fed the input block by block and
// finds the line feeds 64 bytes at a time, so that a large list costs little
// more than reading it.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace platform {

struct LinePiece {
    int64_t offset = 0;      // where it starts in the input
    std::string_view bytes;  // into the block fed or the splitter: keep a copy to hold it
    // The piece goes on with a line that an earlier piece began (the line
    // is longer than the limit): it is never the start of an entry.
    bool continuesLine = false;
};

// Calls onLineFeed with the position of every line feed of bytes[0, size),
// in order, until it returns false; false then. Compares 64 bytes at a time
// where the processor can.
template <typename OnLineFeed>
bool forEachLineFeed(const char* bytes, std::size_t size, OnLineFeed&& onLineFeed);

class PieceSplitter {
public:
    explicit PieceSplitter(std::size_t maxBytes);

    // Gives `onPiece` each piece this block completes, in order. An onPiece
    // that returns false stops the splitting: the rest of the block is not
    // looked at, feed returns false and the splitter is done with.
    template <typename OnPiece>
    bool feed(std::string_view block, OnPiece&& onPiece);

    // The end of the input: gives the piece left without a line feed, if any.
    template <typename OnPiece>
    bool finish(OnPiece&& onPiece);

    // The piece the next block goes on with, as far as it has been fed; no
    // bytes when the input fed so far ends where a piece ends.
    LinePiece unfinished() const { return LinePiece{carryStart_, carry_, lineOpen_}; }
    int64_t fed() const { return fed_; }

private:
    // Adds to the carried piece what of `block` belongs to it; true when
    // that completes it. `used` is told how many bytes were taken.
    bool extendCarry(std::string_view block, std::size_t& used);

    // `endsLine`: the piece's last byte is a line feed (known to the caller,
    // so that it is not read again).
    template <typename OnPiece>
    bool give(OnPiece& onPiece, int64_t offset, const char* bytes, std::size_t size,
              bool endsLine) {
        const LinePiece piece{offset, std::string_view(bytes, size), lineOpen_};
        lineOpen_ = !endsLine;
        if constexpr (std::is_void_v<std::invoke_result_t<OnPiece&, const LinePiece&>>) {
            onPiece(piece);
            return true;
        } else {
            return onPiece(piece);
        }
    }

    std::size_t maxBytes_;
    int64_t fed_ = 0;
    int64_t carryStart_ = 0;
    std::string carry_;  // an unfinished piece: shorter than maxBytes_, no line feed
    bool lineOpen_ = false;  // the last piece given ended without a line feed
};

template <typename OnLineFeed>
bool forEachLineFeed(const char* bytes, std::size_t size, OnLineFeed&& onLineFeed) {
    std::size_t at = 0;
#if defined(__SSE2__)
    constexpr std::size_t kAhead = 2048;
    const __m128i feed = _mm_set1_epi8('\n');
    const auto maskOf = [&feed](const char* from) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        return static_cast<uint64_t>(
            static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, feed))));
    };
    for (; at + 64 <= size; at += 64) {
        // Asked for well ahead: the processor's own fetching ahead stops at
        // the end of each page of memory.
        if (at + kAhead < size) __builtin_prefetch(bytes + at + kAhead);
        uint64_t mask = maskOf(bytes + at) | maskOf(bytes + at + 16) << 16 |
                        maskOf(bytes + at + 32) << 32 | maskOf(bytes + at + 48) << 48;
        for (; mask != 0; mask &= mask - 1) {
            if (!onLineFeed(at + static_cast<std::size_t>(__builtin_ctzll(mask)))) return false;
        }
    }
#endif
    while (const void* hit = std::memchr(bytes + at, '\n', size - at)) {
        const auto position = static_cast<std::size_t>(static_cast<const char*>(hit) - bytes);
        if (!onLineFeed(position)) return false;
        at = position + 1;
    }
    return true;
}

template <typename OnPiece>
bool PieceSplitter::feed(std::string_view block, OnPiece&& onPiece) {
    if (block.empty()) return true;
    const int64_t blockStart = fed_;
    fed_ += static_cast<int64_t>(block.size());
    std::size_t at = 0;
    if (!carry_.empty()) {
        if (!extendCarry(block, at)) return true;
        const bool goOn =
            give(onPiece, carryStart_, carry_.data(), carry_.size(), carry_.back() == '\n');
        carry_.clear();
        if (!goOn) return false;
    }
    const char* bytes = block.data();
    const std::size_t size = block.size();
    const std::size_t from = at;
    const bool goOn = forEachLineFeed(bytes + from, size - from, [&](std::size_t feedAt) {
        const std::size_t lineEnd = from + feedAt + 1;
        for (; lineEnd - at > maxBytes_; at += maxBytes_) {
            if (!give(onPiece, blockStart + static_cast<int64_t>(at), bytes + at, maxBytes_,
                      false)) {
                return false;
            }
        }
        const bool taken =
            give(onPiece, blockStart + static_cast<int64_t>(at), bytes + at, lineEnd - at, true);
        at = lineEnd;
        return taken;
    });
    if (!goOn) return false;
    // No line feed is left: every full maxBytes of the rest is a read.
    for (; size - at >= maxBytes_; at += maxBytes_) {
        if (!give(onPiece, blockStart + static_cast<int64_t>(at), bytes + at, maxBytes_, false)) {
            return false;
        }
    }
    carryStart_ = blockStart + static_cast<int64_t>(at);
    carry_.assign(bytes + at, size - at);
    return true;
}

template <typename OnPiece>
bool PieceSplitter::finish(OnPiece&& onPiece) {
    if (carry_.empty()) return true;
    // What is carried has no line feed.
    const bool goOn = give(onPiece, carryStart_, carry_.data(), carry_.size(), false);
    carry_.clear();
    return goOn;
}

}  // namespace platform
