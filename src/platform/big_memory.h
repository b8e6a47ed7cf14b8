// Memory for the large arrays an index of a whole list fills at once: taken
// in huge pages where the system gives them, so that filling it costs one
// page fault for every 2 MiB instead of one for every 4 KiB. Small requests
// are served as usual.
#pragma once

#include <cstddef>
#include <new>

namespace platform {

// Never null: throws std::bad_alloc as operator new does.
void* allocateBig(std::size_t bytes);
// With the byte count the memory was taken with.
void freeBig(void* memory, std::size_t bytes) noexcept;

// For containers: std::vector<Record, BigAllocator<Record>>.
template <class T>
struct BigAllocator {
    using value_type = T;
    BigAllocator() = default;
    template <class U>
    BigAllocator(const BigAllocator<U>&) {}
    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(allocateBig(count * sizeof(T)));
    }
    void deallocate(T* memory, std::size_t count) noexcept { freeBig(memory, count * sizeof(T)); }
    template <class U>
    bool operator==(const BigAllocator<U>&) const {
        return true;
    }
};

}  // namespace platform
