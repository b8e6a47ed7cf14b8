// A plain file's bytes mapped read-only into memory, for readers of large
// lists that would otherwise copy every byte into a buffer first. The bytes
// stay valid while the mapping lives, also when the file is renamed over or
// removed. A file cut short in place by another program while it is mapped
// would end the program with SIGBUS where its bytes are gone; instead those
// pages read as zero bytes from then on, and wasCut() says so, so that a
// reader takes the pass as one over a file that shrank under it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/input_file.h"

namespace platform {

class BinaryFile;

// The bytes of an open file from its start to its end as it is now, handed
// to `onWindow` a few MiB at a time, each window mapped rather than copied
// into a buffer and let go before the next (so that a large list never lies
// in memory whole), until onWindow returns false. A window that cannot be
// mapped is read instead. False when reading stopped before the end: onWindow
// said so, or the file could not be read. Bytes of a file cut short in place
// while a window is mapped read as zeros, as for MappedFile.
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

    // Maps the whole file as it is now, its pages taken in at once (one call
    // instead of a fault for every few pages); anything but a plain file we
    // may read fails at once. An empty file opens with no bytes.
    bool open(const std::string& path);
    // Maps the file `file` has open, as long as it is now, for a pass from
    // its start: pages are taken in as they are read, so that a pass over a
    // large list can show its progress and be given up from the first block.
    bool open(const InputFile& file);
    bool isOpen() const { return open_; }
    void close();

    std::string_view bytes() const { return {data_, size_}; }
    // Done with the bytes from `offset` on for `count` bytes for now: their
    // whole pages leave the program's memory (they stay cached by the
    // system) and are read again should they be looked at later. A pass
    // over a large list then holds a block or two of it, not all of it.
    void release(std::size_t offset, std::size_t count) const;
    // Some of the bytes were gone when they were read: they read as zeros.
    bool wasCut() const;

private:
    enum class Paging { AtOnce, OnDemand };
    bool map(int fd, Paging paging);

    const char* data_ = nullptr;
    std::size_t size_ = 0;
    int guard_ = -1;  // the slot that answers for the mapping's lost pages
    bool open_ = false;
};

}  // namespace platform
