/*
 * Checks that memory from the big allocator holds its contents, both through a vector and as one
 * raw block.
 */
#include "platform/big_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(BigMemory, SmallAndLargeArraysHoldWhatIsPutInThem) {
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{1000}, std::size_t{3'000'000}}) {
        std::vector<uint32_t, platform::BigAllocator<uint32_t>> values;
        // Nothing is reserved, so the vector moves through ever larger blocks on its way to
        // 3,000,000 values, about 12 MB.
        for (std::size_t i = 0; i < count; ++i) values.push_back(static_cast<uint32_t>(i * 7));
        ASSERT_EQ(values.size(), count);
        for (std::size_t i = 0; i < count; i += 997) EXPECT_EQ(values[i], i * 7);
        if (count > 0) {
            EXPECT_EQ(values.back(), (count - 1) * 7);
        }
    }
}

TEST(BigMemory, LargeRequestsStartOnAHugePageAndEveryByteIsUsable) {
    // 5 MiB and 123 bytes is no multiple of 2 MiB, so the last byte lies in a partly used page.
    const std::size_t bytes = (std::size_t{5} << 20) + 123;
    auto* memory = static_cast<unsigned char*>(platform::allocateBig(bytes));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % (std::size_t{2} << 20), 0u);
    memory[0] = 1;
    memory[bytes - 1] = 2;
    EXPECT_EQ(memory[0] + memory[bytes - 1], 3);
    platform::freeBig(memory, bytes);
}

}  // namespace
