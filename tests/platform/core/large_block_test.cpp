#include "platform/core/large_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Blocks of each size hold all their bytes; from 2 MB up they start on a 2 MB bound.
TEST(LargeBlock, EverySizeHoldsItsBytesAndLargeOnesAreAligned) {
    const size_t mb2 = platform::kLargeBlock;
    for (size_t bytes : {size_t{0}, size_t{1}, size_t{4096}, mb2 - 1, mb2, mb2 + 1, 13 * mb2 + 7}) {
        char* p = static_cast<char*>(platform::large_block_alloc(bytes));
        ASSERT_NE(p, nullptr) << bytes;
        if (bytes >= mb2) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % mb2, 0u) << bytes;
        }
        // A byte of every page and the last one, written, then read back.
        const auto mark = [](size_t i) { return static_cast<char>('a' + (i >> 12) % 26); };
        for (size_t i = 0; i < bytes; i += 4096) p[i] = mark(i);
        if (bytes > 0) p[bytes - 1] = mark(bytes - 1);
        for (size_t i = 0; i < bytes; i += 4096) ASSERT_EQ(p[i], mark(i)) << bytes;
        if (bytes > 0) {
            EXPECT_EQ(p[bytes - 1], mark(bytes - 1)) << bytes;
        }
        platform::large_block_free(p, bytes);
    }
    // As a container's allocator, through growth.
    std::vector<uint32_t, platform::LargeBlockAllocator<uint32_t>> v;
    for (uint32_t i = 0; i < 1500000; ++i) v.push_back(i * 3);
    uint64_t sum = 0;
    for (uint32_t x : v) sum += x;
    EXPECT_EQ(sum, uint64_t{3} * 1499999 * 1500000 / 2);
}

// A block's pages made ahead of its filling, from a place inside it not on a page bound:
// the bytes written before keep their values, the others read as zeros, and the block is
// filled and read back as any other.
TEST(LargeBlock, PagesMadeAheadKeepWhatWasWritten) {
    const size_t bytes = 5 * platform::kLargeBlock + 12345;
    unsigned char* p = static_cast<unsigned char*>(platform::large_block_alloc(bytes));
    for (size_t i = 0; i < 10000; ++i) p[i] = static_cast<unsigned char>(i % 251 + 1);
    p[bytes - 1] = 7;
    platform::large_block_populate(p + 5000, bytes - 5000);
    for (size_t i = 0; i < 10000; ++i) ASSERT_EQ(p[i], i % 251 + 1) << i;
    EXPECT_EQ(p[bytes - 1], 7);
    for (size_t i = 10000; i + 1 < bytes; i += 4093) ASSERT_EQ(p[i], 0) << i;
    for (size_t i = 0; i < bytes; i += 4096) p[i] = static_cast<unsigned char>(i >> 12);
    for (size_t i = 0; i < bytes; i += 4096) ASSERT_EQ(p[i], static_cast<unsigned char>(i >> 12));
    platform::large_block_free(p, bytes);
}

}  // namespace
