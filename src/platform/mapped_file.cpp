#include "platform/mapped_file.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/files.h"
#include "platform/handles.h"

namespace platform {

namespace {

// The mappings open now, for the SIGBUS handler: it may only look at
// lock-free atomics. A mapping that finds no free slot is made all the same,
// unguarded, as before there was a guard.
struct GuardSlot {
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<bool> cut{false};
};
constexpr std::size_t kGuardSlots = 32;
std::array<GuardSlot, kGuardSlots> guards;
std::atomic<bool> installed{false};
struct sigaction previous {};

// A page of a guarded mapping whose file bytes are gone gets a page of
// zeros in its place, and the faulting read is done again. Any other
// SIGBUS is passed on as it would have been without us.
void onBusError(int signal, siginfo_t* info, void* context) {
    const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
    for (GuardSlot& slot : guards) {
        if (address < slot.begin.load() || address >= slot.end.load()) continue;
        const auto pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
        void* page = reinterpret_cast<void*>(address & ~(pageSize - 1));
        if (mmap(page, pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
            MAP_FAILED) {
            slot.cut.store(true);
            return;
        }
        break;
    }
    if (previous.sa_flags & SA_SIGINFO) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
        return;
    }
    // The default ends the process: the fault happens again on return.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigaction(SIGBUS, &fallback, nullptr);
}

void installGuard() {
    if (installed.exchange(true)) return;
    struct sigaction action {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &previous);
}

int takeGuard(const char* data, std::size_t size) {
    installGuard();
    for (std::size_t i = 0; i < kGuardSlots; ++i) {
        uintptr_t empty = 0;
        if (!guards[i].end.compare_exchange_strong(empty, 1)) continue;  // 1: being set up
        guards[i].cut.store(false);
        guards[i].begin.store(reinterpret_cast<uintptr_t>(data));
        guards[i].end.store(reinterpret_cast<uintptr_t>(data) + size);
        return static_cast<int>(i);
    }
    return -1;
}

void releaseGuard(int slot) {
    if (slot < 0) return;
    guards[static_cast<std::size_t>(slot)].begin.store(0);
    guards[static_cast<std::size_t>(slot)].end.store(0);
}

}  // namespace

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      guard_(std::exchange(other.guard_, -1)),
      open_(std::exchange(other.open_, false)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        close();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        guard_ = std::exchange(other.guard_, -1);
        open_ = std::exchange(other.open_, false);
    }
    return *this;
}

MappedFile::~MappedFile() { close(); }

bool MappedFile::open(const std::string& path) {
    close();
    const UniqueFd fd(openPlainFile(path, OpenMode::Read));
    return fd.valid() && map(fd.get(), Paging::AtOnce);
}

bool MappedFile::open(const InputFile& file) {
    close();
    return file.isOpen() && map(file.fd_, Paging::OnDemand);
}

bool MappedFile::map(int fd, Paging paging) {
    struct stat info {};
    if (fstat(fd, &info) != 0) return false;
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size > 0) {
        const int populate = paging == Paging::AtOnce ? MAP_POPULATE : 0;
        void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | populate, fd, 0);
        if (mapped == MAP_FAILED) return false;
        if (paging == Paging::OnDemand) madvise(mapped, size, MADV_SEQUENTIAL);
        data_ = static_cast<const char*>(mapped);
        size_ = size;
        guard_ = takeGuard(data_, size_);
    }
    open_ = true;
    return true;
}

void MappedFile::release(std::size_t offset, std::size_t count) const {
    const auto pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t end = std::min(size_, offset + count);
    const std::size_t first = (offset + pageSize - 1) / pageSize * pageSize;
    // The page the mapping's end lies in is whole in memory.
    const std::size_t last = end == size_ ? (end + pageSize - 1) / pageSize * pageSize
                                          : end / pageSize * pageSize;
    if (data_ == nullptr || first >= last) return;
    madvise(const_cast<char*>(data_) + first, last - first, MADV_DONTNEED);
}

bool MappedFile::wasCut() const {
    return guard_ >= 0 && guards[static_cast<std::size_t>(guard_)].cut.load();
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
            const int guard = takeGuard(static_cast<const char*>(mapped), length);
            goOn = onWindow(std::string_view(static_cast<const char*>(mapped), length));
            releaseGuard(guard);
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
    releaseGuard(guard_);
    guard_ = -1;
    if (data_ != nullptr) munmap(const_cast<char*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
    open_ = false;
}

}  // namespace platform
