#include "platform/mapped_file.h"

#include <sys/mman.h>
#include <sys/stat.h>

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

void MappedFile::close() {
    if (data_ != nullptr) munmap(const_cast<char*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
    open_ = false;
}

}  // namespace platform
