#include "platform/core/large_block.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace platform {

namespace {
size_t rounded(size_t bytes) {
    return (bytes + kLargeBlock - 1) / kLargeBlock * kLargeBlock;
}
}  // namespace

void* large_block_alloc(size_t bytes) {
    if (bytes < kLargeBlock) return ::operator new(bytes == 0 ? 1 : bytes);
    const size_t len = rounded(bytes);
    // Mapped with 2 MB to spare, the stretches before and after the aligned block given back.
    void* m = ::mmap(nullptr, len + kLargeBlock, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) throw std::bad_alloc();
    const uintptr_t at = reinterpret_cast<uintptr_t>(m);
    const uintptr_t start = (at + kLargeBlock - 1) / kLargeBlock * kLargeBlock;
    if (start > at) ::munmap(m, start - at);
    if (const size_t tail = at + len + kLargeBlock - (start + len); tail > 0)
        ::munmap(reinterpret_cast<void*>(start + len), tail);
    void* p = reinterpret_cast<void*>(start);
    ::madvise(p, len, MADV_HUGEPAGE);  // a hint: without huge pages the block works the same
    return p;
}

void large_block_free(void* p, size_t bytes) noexcept {
    if (!p) return;
    if (bytes < kLargeBlock)
        ::operator delete(p);
    else
        ::munmap(p, rounded(bytes));
}

}  // namespace platform
