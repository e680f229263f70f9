#include "platform/core/aside.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEL_TEST_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(ZEL_TEST_ADDRESS_SANITIZER)
#define ZEL_TEST_ADDRESS_SANITIZER 1
#endif
#ifdef ZEL_TEST_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace {

using platform::AsideWork;

bool blocked_here(int sig) {
    sigset_t now;
    pthread_sigmask(SIG_BLOCK, nullptr, &now);
    return sigismember(&now, sig) == 1;
}

// The work runs on a thread of its own with the signals the program handles blocked there,
// and the caller's own mask is as it was.
TEST(AsideWork, RunsBesideTheCallerWithEverySignalBlocked) {
    const std::thread::id caller = std::this_thread::get_id();
    const bool int_blocked = blocked_here(SIGINT);
    std::thread::id ran_on;
    bool int_there = false, winch_there = false, term_there = false;
    AsideWork w([&] {
        ran_on = std::this_thread::get_id();
        int_there = blocked_here(SIGINT);
        winch_there = blocked_here(SIGWINCH);
        term_there = blocked_here(SIGTERM);
    });
    EXPECT_EQ(blocked_here(SIGINT), int_blocked);
    w.wait();
    EXPECT_NE(ran_on, caller);
    EXPECT_TRUE(int_there);
    EXPECT_TRUE(winch_there);
    EXPECT_TRUE(term_there);
}

// What the work throws reaches the caller at the wait; a work left without a wait is waited
// for by the destructor, its exception dropped.
TEST(AsideWork, WaitRethrowsAndTheEndWaitsForTheWork) {
    AsideWork failing([] { throw std::runtime_error("no room"); });
    EXPECT_THROW(failing.wait(), std::runtime_error);
    EXPECT_NO_THROW(failing.wait());  // thrown once

    std::atomic<bool> done{false};
    {
        AsideWork slow([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            done = true;
        });
        AsideWork dropped([] { throw std::runtime_error("dropped"); });
    }
    EXPECT_TRUE(done);
}

#ifdef ZEL_TEST_ADDRESS_SANITIZER
// A child forked while a thread of ours waits has none of that thread's stack marked: the memory
// goes to the child's later mappings, which would read as overflows through the stale marks.
TEST(AsideWork, AForkedChildKeepsNoSanitizerMarksOfTheThreadsLeftBehind) {
    constexpr size_t kSize = 4096;
    std::mutex m;
    std::condition_variable cv;
    char* marked = nullptr;
    bool go = false;
    AsideWork w([&] {
        char frame[kSize];
        __asan_poison_memory_region(frame, kSize);
        std::unique_lock<std::mutex> l(m);
        marked = frame;
        cv.notify_all();
        cv.wait(l, [&] { return go; });
        __asan_unpoison_memory_region(frame, kSize);
    });
    {
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [&] { return marked != nullptr; });
    }
    EXPECT_NE(__asan_region_is_poisoned(marked, kSize), nullptr);
    const pid_t pid = fork();
    if (pid == 0) _exit(__asan_region_is_poisoned(marked, kSize) == nullptr ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    {
        std::lock_guard<std::mutex> g(m);
        go = true;
    }
    cv.notify_all();
    w.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
#endif

}  // namespace
