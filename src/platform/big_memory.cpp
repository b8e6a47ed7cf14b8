#include "platform/big_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace platform {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kBigFrom = kHugePage / 2;  // smaller requests come from the heap

std::size_t mappedLength(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

void* allocateBig(std::size_t bytes) {
    if (bytes < kBigFrom) {
        void* memory = std::malloc(bytes == 0 ? 1 : bytes);
        if (memory == nullptr) throw std::bad_alloc();
        return memory;
    }
    // One huge page more than asked, so that a start on a huge page's
    // boundary can be cut out of it.
    const std::size_t length = mappedLength(bytes);
    void* mapped = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start) munmap(mapped, aligned - start);
    if (aligned + length < start + length + kHugePage) {
        munmap(reinterpret_cast<void*>(aligned + length), start + kHugePage - aligned);
    }
    // Only a wish: without huge pages the memory is as good.
    madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void freeBig(void* memory, std::size_t bytes) noexcept {
    if (memory == nullptr) return;
    if (bytes < kBigFrom) {
        std::free(memory);
        return;
    }
    munmap(memory, mappedLength(bytes));
}

}  // namespace platform
