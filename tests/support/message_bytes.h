// Stored messages laid out by hand for the tests: the header with every
// field placed at its offset, and kludge lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace varo_test {

struct MessageHeader {
    std::string bytes = std::string(190, '\0');
    void text(std::size_t offset, const std::string& value) {
        bytes.replace(offset, value.size(), value);
    }
    void word(std::size_t offset, uint16_t value) {
        bytes[offset] = static_cast<char>(value & 0xFF);
        bytes[offset + 1] = static_cast<char>(value >> 8);
    }
};

// A kludge line: the 0x01 byte, the text, CR LF.
inline std::string kludge(const std::string& text) { return "\x01" + text + "\r\n"; }

inline std::string asText(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace varo_test
