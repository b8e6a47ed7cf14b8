#include "fido/archive_kind.h"

#include <cstdint>

namespace fido {

namespace {

constexpr int kArc = 0;
constexpr int kZip = 1;
constexpr int kZoo = 2;
constexpr int kLzh = 3;
constexpr int kPak = 4;
constexpr int kArj = 5;

constexpr std::size_t kArcHeaderBytes = 29;
constexpr std::size_t kArcNameBytes = 13;
constexpr uint8_t kArcMark = 0x1A;
constexpr uint8_t kLastArcMethod = 9;
constexpr uint8_t kLastPakMethod = 11;
constexpr std::size_t kZooTagAt = 20;

uint8_t byteAt(std::string_view head, std::size_t at) {
    return at < head.size() ? static_cast<uint8_t>(head[at]) : 0;
}

// A member header: the mark, a method, a name of at most 12 characters
// ending in NUL (method 0 marks the end of an empty archive).
int arcFamily(std::string_view head) {
    const uint8_t method = byteAt(head, 1);
    if (byteAt(head, 0) != kArcMark || method == 0 || method > kLastPakMethod) return -1;
    if (head.size() < kArcHeaderBytes || byteAt(head, 2) == 0) return -1;
    const std::string_view name = head.substr(2, kArcNameBytes);
    if (name.find('\0') == std::string_view::npos) return -1;
    return method > kLastArcMethod ? kPak : kArc;
}

// "-lh5-" or "-lz4-" after the header's size and checksum bytes.
bool isLzh(std::string_view head) {
    return head.size() > 6 && head[2] == '-' && head[3] == 'l' &&
           (head[4] == 'h' || head[4] == 'z') && head[6] == '-';
}

bool isZoo(std::string_view head) {
    return head.starts_with("ZOO ") && head.size() >= kZooTagAt + 4 &&
           head.substr(kZooTagAt, 4) == "\xDC\xA7\xC4\xFD";
}

}  // namespace

int archivePackerOf(std::string_view head) {
    // A local file header, or the end record of an empty archive.
    if (head.starts_with("PK\x03\x04") || head.starts_with("PK\x05\x06")) return kZip;
    if (head.starts_with("\x60\xEA")) return kArj;
    if (isZoo(head)) return kZoo;
    if (isLzh(head)) return kLzh;
    return arcFamily(head);
}

}  // namespace fido
