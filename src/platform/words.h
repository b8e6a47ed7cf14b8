// The 16-bit little-endian words of the program's binary formats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

inline void putWord(std::vector<uint8_t>& bytes, std::size_t offset, uint16_t value) {
    bytes[offset] = static_cast<uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

inline uint16_t wordAt(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

}  // namespace platform
