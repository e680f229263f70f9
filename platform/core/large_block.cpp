#include "platform/core/large_block.h"

#include "platform/core/in_threads.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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

void large_block_populate(void* p, size_t bytes) noexcept {
#ifdef MADV_POPULATE_WRITE
    if (bytes < 2 * kLargeBlock) return;
    // Whole pages only: those the bytes share with others around them fault in as before.
    const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t from = (reinterpret_cast<uintptr_t>(p) + page - 1) / page * page,
                    to = (reinterpret_cast<uintptr_t>(p) + bytes) / page * page;
    const size_t chunks = (to - from + kLargeBlock - 1) / kLargeBlock;
    const size_t threads = threads_for(chunks, 4);
    // Thread t makes every threads-th chunk of 2 MB from its t-th.
    std::atomic<bool> stop{false};
    try {
        in_threads(threads, stop, [=](size_t t) {
            for (size_t c = t; c < chunks; c += threads) {
                const uintptr_t at = from + c * kLargeBlock;
                ::madvise(reinterpret_cast<void*>(at), std::min<uintptr_t>(kLargeBlock, to - at),
                          MADV_POPULATE_WRITE);
            }
        });
    } catch (...) {
        // No room for the threads' bookkeeping: the pages not made fault in as they are touched.
    }
#else
    (void)p;
    (void)bytes;
#endif
}

}  // namespace platform
