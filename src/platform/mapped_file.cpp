#include "platform/mapped_file.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <utility>

#include "platform/files.h"
#include "platform/handles.h"

namespace platform {

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      open_(std::exchange(other.open_, false)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        close();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        open_ = std::exchange(other.open_, false);
    }
    return *this;
}

MappedFile::~MappedFile() { close(); }

bool MappedFile::open(const std::string& path) {
    close();
    const UniqueFd fd(openPlainFile(path, OpenMode::Read));
    struct stat info {};
    if (!fd.valid() || fstat(fd.get(), &info) != 0) return false;
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size > 0) {
        // Populated at once: one call instead of a fault for every few pages.
        void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd.get(), 0);
        if (mapped == MAP_FAILED) return false;
        data_ = static_cast<const char*>(mapped);
        size_ = size;
    }
    open_ = true;
    return true;
}

bool forEachMappedWindow(const BinaryFile& file,
                         const std::function<bool(std::string_view)>& onWindow) {
    // Large enough that a mapping costs little beside the bytes it brings,
    // small enough to stay out of the memory a comparison is measured by.
    constexpr std::size_t kWindowBytes = std::size_t{4} << 20;
    const int fd = file.descriptor();
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) return false;
    const auto size = static_cast<std::size_t>(info.st_size);
    std::unique_ptr<char[]> buffer;
    for (std::size_t at = 0; at < size; at += kWindowBytes) {
        const std::size_t length = std::min(kWindowBytes, size - at);
        void* mapped = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd,
                            static_cast<off_t>(at));
        bool goOn = false;
        if (mapped != MAP_FAILED) {
            goOn = onWindow(std::string_view(static_cast<const char*>(mapped), length));
            munmap(mapped, length);
        } else {
            if (!buffer) buffer = std::make_unique_for_overwrite<char[]>(kWindowBytes);
            const ssize_t got = pread(fd, buffer.get(), length, static_cast<off_t>(at));
            if (got < 0) return false;
            if (got == 0) return true;  // cut short since: that is its end
            goOn = onWindow(std::string_view(buffer.get(), static_cast<std::size_t>(got)));
            if (goOn && static_cast<std::size_t>(got) < length) return true;
        }
        if (!goOn) return false;
    }
    return true;
}

void MappedFile::close() {
    if (data_ != nullptr) munmap(const_cast<char*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
    open_ = false;
}

}  // namespace platform
