// The CRC-16 that a distribution nodelist states in its first line for the
// bytes after it: the polynomial 0x1021, the initial value 0, bits taken
// highest first (XMODEM's). Where the processor multiplies without carries,
// 16 bytes are folded into the sum at a time, four of them side by side, so
// that checking a list costs about what reading it costs; elsewhere eight
// bytes a step from tables. Pure.
#pragma once

#include <cstdint>
#include <string_view>

namespace nodelist {

// The CRC of `bytes`; `crc` is that of the bytes before them, so that a
// text in pieces gives, piece by piece, the CRC of the whole.
uint16_t crc16(std::string_view bytes, uint16_t crc = 0);

}  // namespace nodelist
