/*
 * Holds one descriptor, -1 while closed, and reads through it at absolute offsets, so calls to
 * readAt() depend on no shared file position and may come in any order. Opening again closes the
 * file held before, even when the new open then fails. A move hands the descriptor over and leaves
 * the source closed.
 */
#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/files.h"

namespace platform {

InputFile::InputFile(InputFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

InputFile::~InputFile() { close(); }

bool InputFile::open(const std::string& path) {
    close();
    fd_ = openPlainFile(path, OpenMode::Read);
    if (fd_ < 0) return false;
    posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    return true;
}

void InputFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

int64_t InputFile::length() const {
    struct stat info {};
    if (fd_ < 0 || fstat(fd_, &info) != 0) return -1;
    return static_cast<int64_t>(info.st_size);
}

std::size_t InputFile::readAt(int64_t offset, void* buffer, std::size_t count) const {
    if (fd_ < 0 || offset < 0) return 0;
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        // pread may give less than asked: with 100 bytes wanted and 60 got, the next turn asks for
        // 40 at offset + 60.
        const ssize_t n = pread(fd_, bytes + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

}  // namespace platform
