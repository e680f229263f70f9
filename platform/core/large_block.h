// Blocks of some megabytes for tables filled once and then read at random (a report's look-up
// tables, the keys of an index build). From 2 MB up a block is asked of the system on its own,
// aligned to 2 MB and marked for huge pages: filling it costs the system one fault for each
// 2 MB instead of one for each page, and a look-up into it does not miss the processor's cache
// of page translations. The block is its size rounded up to 2 MB and nothing more, so a table
// holds no page it does not use. Smaller blocks come from the heap.
#pragma once

#include <cstddef>

namespace platform {

inline constexpr size_t kLargeBlock = size_t{2} << 20;

// Room for bytes (at least one byte's room); throws std::bad_alloc where there is none.
void* large_block_alloc(size_t bytes);
// Gives back a block from large_block_alloc of the same size.
void large_block_free(void* p, size_t bytes) noexcept;
// Makes the pages of the `bytes` from p on (within one block from large_block_alloc) resident
// at once, a few threads sharing the work, for a block about to be filled from there: the
// system's making of fresh pages (zeroed) then does not wait on the filling thread one fault
// at a time. No byte changes, those written before included. A hint: for less than 4 MB, or
// where the system cannot, nothing is done.
void large_block_populate(void* p, size_t bytes) noexcept;

// The same as an allocator for the standard containers.
template <class T>
struct LargeBlockAllocator {
    using value_type = T;
    LargeBlockAllocator() = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(large_block_alloc(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { large_block_free(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const LargeBlockAllocator<U>&) const {
        return true;
    }
};

}  // namespace platform
