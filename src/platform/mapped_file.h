// A plain file's bytes mapped read-only into memory, for readers of large
// lists that would otherwise copy every byte into a buffer first. The bytes
// stay valid while the mapping lives, also when the file is renamed over or
// removed; a file cut short in place by another program is the one thing a
// mapping cannot survive, so it is meant for lists that are replaced by new
// files, never rewritten where they stand.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class MappedFile {
public:
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    ~MappedFile();

    // Maps the whole file as it is now; anything but a plain file we may
    // read fails at once. An empty file opens with no bytes.
    bool open(const std::string& path);
    bool isOpen() const { return open_; }
    void close();

    std::string_view bytes() const { return {data_, size_}; }

private:
    const char* data_ = nullptr;
    std::size_t size_ = 0;
    bool open_ = false;
};

}  // namespace platform
