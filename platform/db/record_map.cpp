#include "platform/db/record_map.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/db/kept_maps.h"

namespace platform::db {

namespace {

// A read of a mapped page the file no longer holds raises SIGBUS. While a thread reads through
// a view, the signal takes it back to the start of its read, which then reports the byte as
// not there; any other SIGBUS goes on to the handler there was before, or ends the program as
// it would have.
thread_local sigjmp_buf* t_reading = nullptr;
struct sigaction g_before {};

void on_bus(int sig, siginfo_t* info, void* context) {
    if (sigjmp_buf* back = t_reading) {
        t_reading = nullptr;
        siglongjmp(*back, 1);
    }
    if (g_before.sa_flags & SA_SIGINFO) {
        if (g_before.sa_sigaction) {
            g_before.sa_sigaction(sig, info, context);
            return;
        }
    } else if (g_before.sa_handler != SIG_DFL && g_before.sa_handler != SIG_IGN) {
        g_before.sa_handler(sig);
        return;
    }
    ::signal(SIGBUS, SIG_DFL);
    ::raise(SIGBUS);
}

void take_bus_signal() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction sa {};
        sa.sa_sigaction = on_bus;
        // Not blocked while handled: the jump back leaves no signal mask to restore.
        sa.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&sa.sa_mask);
        ::sigaction(SIGBUS, &sa, &g_before);
    });
}

// Runs f, which reads through a view and has nothing to undo if it is cut off by the signal;
// false when it was.
template <class F>
bool guarded(F f) {
    sigjmp_buf back;
    if (sigsetjmp(back, 0) != 0) return false;
    t_reading = &back;
    // The view's reads stay between the two stores.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    f();
    std::atomic_signal_fence(std::memory_order_seq_cst);
    t_reading = nullptr;
    return true;
}

}  // namespace

bool copy_mapped_words(const volatile void* from, uint32_t* to, size_t words) {
    take_bus_signal();
    const auto* src = static_cast<const volatile uint32_t*>(from);
    return guarded([&] {
        for (size_t i = 0; i < words; ++i) to[i] = src[i];
    });
}

void RecordMap::reset() {
    give_back_mapping(base_);
    base_ = nullptr;
    len_ = size_ = 0;
    stretch_ = ~size_t{0};
    rising_ = 0;
    reads_ = 0;
    walked_from_ = 0;
}

void RecordMap::passing(uint64_t off) {
    const size_t s = static_cast<size_t>(off >> kStretchShift);
    if (s == stretch_) {
        ++reads_;
        return;
    }
    const size_t behind = stretch_;
    const uint32_t read_behind = reads_;
    reads_ = 1;
    rising_ = s == behind + 1 ? rising_ + 1 : 0;
    stretch_ = s;
    if (rising_ == 0) walked_from_ = s;
    if (rising_ < kRising) return;
    // A stretch read through is given back as soon as the walk has left it. One the walk read
    // more thinly (a walk in key order through a table whose records stand in about that
    // order, reading one record in a few) is given back once the walk has gone on through
    // kLongWalk stretches in a row, with those before it: each read maps the pages around it
    // too, and a long walk would otherwise leave the whole file mapped. A stretch only looked
    // into here and there (a lot or a card found by its key) is kept, and those before it: the
    // next walk looks at the same pages again.
    size_t from = behind;
    if (read_behind < kReadThrough) {
        if (read_behind < kWalkedThrough) {
            walked_from_ = s;
            return;
        }
        if (s - walked_from_ < kLongWalk) return;
        from = walked_from_;
    }
    walked_from_ = s;
    // Within the mapping only (the last stretch may end before a whole one), in whole pages:
    // the stretches start on page bounds.
    const size_t at = from << kStretchShift;
    if (at >= len_) return;
    const size_t n = std::min((behind - from + 1) << kStretchShift, len_ - at);
    ::madvise(const_cast<char*>(base_) + at, n, MADV_DONTNEED);
    // A thin walk maps what it reads, not the whole stretch it enters.
    if (read_behind < kReadThrough) return;
#ifdef MADV_POPULATE_READ
    // The walk reads the stretch it enters through as well: its pages are mapped in one call
    // instead of a fault for each few. Only what the file holds; where the system cannot, or the
    // file was cut short meanwhile, the reads fault the pages in as before.
    const size_t next = static_cast<size_t>(s) << kStretchShift;
    if (next >= size_) return;
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t upto =
        std::min(next + (size_t{1} << kStretchShift), (size_ + page - 1) / page * page);
    ::madvise(const_cast<char*>(base_) + next, upto - next, MADV_POPULATE_READ);
#endif
}

bool RecordMap::reach(int fd, uint64_t end) {
    if (base_ && end <= size_) return true;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size <= 0 || static_cast<uint64_t>(st.st_size) < end)
        return false;
    const size_t size = static_cast<size_t>(st.st_size);
    if (base_ && size <= len_) {
        // Grown within the room: the pages past the old end show in the same mapping.
        size_ = size;
        return true;
    }
    take_bus_signal();
    reset();
    // A quarter more, at least 1 MB more, in whole pages: the room costs address space only.
    constexpr size_t kMinRoom = size_t{1} << 20;
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t len = (size + std::max(size / 4, kMinRoom) + page - 1) / page * page;
    size_t got = 0;
    const char* m = take_mapping(fd, st, len, &got);
    if (!m) return false;
    base_ = m;
    len_ = got;
    size_ = size;
    return true;
}

template <class F>
bool RecordMap::copy(int fd, uint64_t end, F f) {
    if (!reach(fd, end)) return false;
    if (guarded(f)) return true;
    // Cut short under the view: the next read maps the file as it is now.
    reset();
    return false;
}

bool RecordMap::read(int fd, uint64_t off, size_t n, char* out) {
    if (!copy(fd, off + n, [&] { std::memcpy(out, base_ + off, n); })) return false;
    passing(off);
    return true;
}

bool RecordMap::peek(int fd, uint64_t off, const Span* spans, size_t n, char* out) {
    uint64_t end = off;
    for (size_t i = 0; i < n; ++i) end = std::max(end, off + spans[i].at + spans[i].len);
    return copy(fd, end, [&] {
        char* to = out;
        for (size_t i = 0; i < n; ++i) {
            std::memcpy(to, base_ + off + spans[i].at, spans[i].len);
            to += spans[i].len;
        }
    });
}

bool RecordMap::read_spans(int fd, uint64_t off, const Span* spans, size_t n, char* out) {
    if (n == 0) return true;
    const uint64_t end = off + spans[n - 1].at + spans[n - 1].len;
    if (!copy(fd, end, [&] {
            for (size_t i = 0; i < n; ++i)
                std::memcpy(out + spans[i].at, base_ + off + spans[i].at, spans[i].len);
        }))
        return false;
    passing(off);
    return true;
}

bool RecordMap::read_spans_of(int fd, const uint64_t* offs, size_t n, const Span* spans,
                              size_t n_spans, char* out, size_t stride) {
    if (n == 0 || n_spans == 0) return true;
    const uint64_t last = spans[n_spans - 1].at + spans[n_spans - 1].len;
    uint64_t end = 0;
    for (size_t i = 0; i < n; ++i) end = std::max(end, offs[i] + last);
    if (!copy(fd, end, [&] {
            for (size_t i = 0; i < n; ++i) {
                const char* from = base_ + offs[i];
                char* to = out + i * stride;
                for (size_t s = 0; s < n_spans; ++s)
                    std::memcpy(to + spans[s].at, from + spans[s].at, spans[s].len);
            }
        }))
        return false;
    for (size_t i = 0; i < n; ++i) passing(offs[i]);
    return true;
}

void RecordMap::prefetch(uint64_t off, size_t n) const {
    if (!base_ || n == 0 || off + n > size_) return;
    constexpr uint64_t kLine = 64;
    for (uint64_t at = off & ~(kLine - 1); at < off + n; at += kLine)
        __builtin_prefetch(base_ + at, 0, 3);
}

bool RecordMap::bytes_at(int fd, const uint64_t* offs, size_t n, char* out) {
    if (n == 0) return true;
    uint64_t end = 0;
    for (size_t i = 0; i < n; ++i) end = std::max(end, offs[i] + 1);
    return copy(fd, end, [&] {
        for (size_t i = 0; i < n; ++i) out[i] = base_[offs[i]];
    });
}

}  // namespace platform::db
