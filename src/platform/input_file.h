// A file that another system or person provides (a filelist, an unpacked
// list), read in large blocks and at offsets. Opening never blocks on a FIFO
// or a device and accepts regular files only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    ~InputFile();

    // False for anything but a regular file we may read.
    bool open(const std::string& path);
    bool isOpen() const { return fd_ >= 0; }
    void close();

    // The length now; -1 when closed.
    int64_t length() const;
    // Up to `count` bytes from `offset`: fewer at the end, also when the file
    // has shrunk since it was opened; 0 past the end or on a read error.
    std::size_t readAt(int64_t offset, void* buffer, std::size_t count) const;

private:
    friend class MappedFile;  // maps the very file opened, not one of its name
    int fd_ = -1;
};

}  // namespace platform
