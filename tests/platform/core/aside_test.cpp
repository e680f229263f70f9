#include "platform/core/aside.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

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

}  // namespace
