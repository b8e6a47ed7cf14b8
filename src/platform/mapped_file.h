// A plain file's bytes mapped read-only into memory, for readers of large
// lists that would otherwise copy every byte into a buffer first. The bytes
// stay valid while the mapping lives, also when the file is renamed over or
// removed; a file cut short in place by another program is the one thing a
// mapping cannot survive, so it is meant for lists that are replaced by new
// files, never rewritten where they stand.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

class BinaryFile;

// The bytes of an open file from its start to its end as it is now, handed
// to `onWindow` a few MiB at a time, each window mapped rather than copied
// into a buffer and let go before the next (so that a large list never lies
// in memory whole), until onWindow returns false. A window that cannot be
// mapped is read instead. False when reading stopped before the end: onWindow
// said so, or the file could not be read. A file cut short in place while it
// is mapped ends the program, as for MappedFile.
bool forEachMappedWindow(const BinaryFile& file,
                         const std::function<bool(std::string_view)>& onWindow);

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
