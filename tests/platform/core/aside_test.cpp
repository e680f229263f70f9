#include "platform/core/aside.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/file_io.h"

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

// A fork made just as the forcing crew's first thread starts waits for that thread and goes
// through, in a process whose first threads are the crew's (so run alone, in a process of its
// own): the wait for the crew's threads must not come after the list of the threads' stacks is
// taken, which a thread starting takes first.
TEST(AsideWork, AForkMadeAsTheFirstThreadOfTheCrewStartsGoesThrough) {
    constexpr const char* kInner = "ZEL_TEST_FORK_AS_CREW_STARTS";
    if (std::getenv(kInner)) {
        std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
        path.append("/crew_fork.XXXXXX");
        const int fd = ::mkstemp(path.data());
        ASSERT_GE(fd, 0);
        ASSERT_EQ(platform::fileio::write_at(fd, "x", 1, 0), 0);  // a write of ours to send
        EXPECT_EQ(platform::fileio::start_write_back(fd), 0);     // the crew's first thread starts
        const auto fork_now = [] {
            const pid_t pid = fork();
            if (pid == 0) _exit(0);
            int status = -1;
            return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        };
        EXPECT_TRUE(fork_now());
        // A child makes a crew of its own: each starts a first thread again, and forks at once.
        for (int i = 0; i < 50; ++i) {
            const pid_t child = fork();
            if (child == 0) {
                if (platform::fileio::write_at(fd, "y", 1, 0) != 0 ||
                    platform::fileio::start_write_back(fd) != 0)
                    _exit(2);
                _exit(fork_now() ? 0 : 1);
            }
            int status = -1;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        ::unlink(path.c_str());
        return;  // the descriptor stays open: the crew may still be starting its write-back
    }
    std::string filter = "--gtest_filter=";
    filter.append(testing::UnitTest::GetInstance()->current_test_info()->test_suite_name());
    filter.append(".").append(testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string self = "/proc/self/exe";
    std::vector<char*> args = {self.data(), filter.data(), nullptr};
    std::vector<std::string> env_texts;
    for (char** e = environ; *e; ++e) env_texts.emplace_back(*e);
    env_texts.emplace_back(std::string(kInner).append("=1"));
    std::vector<char*> env;
    for (std::string& e : env_texts) env.push_back(e.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    // In a process group of its own, so that a fork waiting for good is ended with its children.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    const int spawned = posix_spawn(&pid, self.c_str(), nullptr, &attr, args.data(), env.data());
    posix_spawnattr_destroy(&attr);
    ASSERT_EQ(spawned, 0);
    int status = -1;
    bool ended = false;
    for (int i = 0; i < 3000 && !ended; ++i) {
        const pid_t got = waitpid(pid, &status, WNOHANG);
        ASSERT_NE(got, -1);
        if (got == pid)
            ended = true;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
        ::kill(-pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(ended) << "the fork waits for good";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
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
        char frame[kSize] = {};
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
