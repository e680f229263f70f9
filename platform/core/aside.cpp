#include "platform/core/aside.h"

#include <pthread.h>

#include <system_error>
#include <utility>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEL_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(ZEL_ADDRESS_SANITIZER)
#define ZEL_ADDRESS_SANITIZER 1
#endif

#ifdef ZEL_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>
#endif

namespace platform {

#ifdef ZEL_ADDRESS_SANITIZER
namespace {

struct NotedStack {
    pthread_t thread;
    char* low;
    size_t size;
};

// Under the mutex from the fork's start to its end in both processes, so that no thread is
// noting its stack while the child copies the list. Both are never destroyed: a thread of the
// forcing crew may still be starting (noting its stack) while the process ends and runs the
// destructors of its statics.
std::mutex& g_stacks_mutex = *new std::mutex;
std::vector<NotedStack>& g_stacks = *new std::vector<NotedStack>;

void stacks_before_fork() {
    g_stacks_mutex.lock();
}
void stacks_after_fork_in_parent() {
    g_stacks_mutex.unlock();
}
void stacks_after_fork_in_child() {
    // Only the forking thread came along, and it is none of these.
    for (const NotedStack& s : g_stacks) clear_sanitizer_marks(s.low, s.size);
    g_stacks.clear();
    g_stacks_mutex.unlock();
}

}  // namespace

void clear_sanitizer_marks(char* low, size_t size) {
    size_t scale = 0;
    size_t offset = 0;
    __asan_get_shadow_mapping(&scale, &offset);
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto at = reinterpret_cast<uintptr_t>(low);
    const uintptr_t granule = uintptr_t{1} << scale;
    const uintptr_t marks = (at >> scale) + offset;
    const uintptr_t marks_end = ((at + size) >> scale) + offset;
    const uintptr_t whole = (marks + page - 1) / page * page;
    const uintptr_t whole_end = marks_end / page * page;
    if (page == 0 || at % granule != 0 || size % granule != 0 || whole >= whole_end ||
        ::madvise(reinterpret_cast<void*>(whole), whole_end - whole, MADV_DONTNEED) != 0) {
        __asan_unpoison_memory_region(low, size);
        return;
    }
    // The memory whose marks share a page with others' before and after the whole pages.
    __asan_unpoison_memory_region(low, (whole - marks) << scale);
    char* const tail = low + ((whole_end - marks) << scale);
    __asan_unpoison_memory_region(tail, static_cast<size_t>(low + size - tail));
}

void ThreadStackNoted::note_at_fork() {
    static const bool handlers = [] {
        ::pthread_atfork(&stacks_before_fork, &stacks_after_fork_in_parent,
                         &stacks_after_fork_in_child);
        return true;
    }();
    (void)handlers;
}

ThreadStackNoted::ThreadStackNoted() {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
    void* low = nullptr;
    size_t size = 0;
    const bool got = pthread_attr_getstack(&attr, &low, &size) == 0;
    pthread_attr_destroy(&attr);
    if (!got) return;
    std::lock_guard<std::mutex> g(g_stacks_mutex);
    g_stacks.push_back({pthread_self(), static_cast<char*>(low), size});
}

ThreadStackNoted::~ThreadStackNoted() {
    std::lock_guard<std::mutex> g(g_stacks_mutex);
    const pthread_t self = pthread_self();
    g_stacks.erase(
        std::remove_if(g_stacks.begin(), g_stacks.end(),
                       [&](const NotedStack& s) { return pthread_equal(s.thread, self); }),
        g_stacks.end());
}
#else
void clear_sanitizer_marks(char*, size_t) {}
void ThreadStackNoted::note_at_fork() {}
ThreadStackNoted::ThreadStackNoted() = default;
ThreadStackNoted::~ThreadStackNoted() = default;
#endif

SignalsBlocked::SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before_);
}

SignalsBlocked::~SignalsBlocked() {
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

AsideWork::AsideWork(std::function<void()> work) : work_(std::move(work)) {
    SignalsBlocked blocked;
    ThreadStackNoted::note_at_fork();
    try {
        thread_ = std::thread([this] {
            ThreadStackNoted noted;
            try {
                work_();
            } catch (...) {
                thrown_ = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        // No thread: the work waits for the caller.
    }
}

AsideWork::~AsideWork() {
    if (thread_.joinable()) thread_.join();
}

void AsideWork::wait() {
    if (thread_.joinable())
        thread_.join();
    else if (!done_)
        try {
            work_();
        } catch (...) {
            thrown_ = std::current_exception();
        }
    done_ = true;
    if (std::exception_ptr t = std::exchange(thrown_, nullptr)) std::rethrow_exception(t);
}

}  // namespace platform
