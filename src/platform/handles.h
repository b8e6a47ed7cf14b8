// Descriptors and directory streams that close themselves, so that no early
// return or exception leaks one.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <utility>

namespace platform {

// A raw file descriptor; -1 holds none.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) reset(std::exchange(other.fd_, -1));
        return *this;
    }
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Gives the descriptor up, for a caller that hands it on.
    int release() { return std::exchange(fd_, -1); }
    // Closes the one held; true when there was none or it closed cleanly.
    bool reset(int fd = -1) {
        const bool closed = fd_ < 0 || ::close(fd_) == 0;
        fd_ = fd;
        return closed;
    }

private:
    int fd_ = -1;
};

// An open directory stream; it owns the descriptor it was made from.
class DirStream {
public:
    explicit DirStream(DIR* dir) : dir_(dir) {}
    // From a descriptor of a directory: the stream takes it over, and closes
    // it also when the stream cannot be made.
    explicit DirStream(UniqueFd fd) : dir_(::fdopendir(fd.get())) {
        if (dir_ != nullptr) fd.release();
    }
    DirStream(const DirStream&) = delete;
    DirStream& operator=(const DirStream&) = delete;
    ~DirStream() {
        if (dir_ != nullptr) ::closedir(dir_);
    }

    bool isOpen() const { return dir_ != nullptr; }
    dirent* next() { return ::readdir(dir_); }
    int fd() const { return ::dirfd(dir_); }

private:
    DIR* dir_ = nullptr;
};

}  // namespace platform
