#include "platform/core/aside.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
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
// A child forked while a thread of ours waits has none of that thread's stack marked, from its
// lowest byte to its highest: the memory goes to the child's later mappings, which would read as
// overflows through the stale marks. Marks are left at both ends of the stack and within it.
TEST(AsideWork, AForkedChildKeepsNoSanitizerMarksOfTheThreadsLeftBehind) {
    constexpr size_t kSize = 4096;
    std::mutex m;
    std::condition_variable cv;
    char* marked = nullptr;
    char* low = nullptr;
    size_t size = 0;
    bool go = false;
    AsideWork w([&] {
        char frame[kSize] = {};
        __asan_poison_memory_region(frame, kSize);
        pthread_attr_t attr;
        void* stack = nullptr;
        size_t stack_size = 0;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            if (pthread_attr_getstack(&attr, &stack, &stack_size) != 0) stack = nullptr;
            pthread_attr_destroy(&attr);
        }
        char* const bottom = static_cast<char*>(stack);
        // Near the far end (no frame reaches it) a mark in each 4096 bytes of the lowest 40960,
        // whose marks fill the first page of marks whatever its place; a run across the middle.
        const auto marks = [&](bool on) {
            const auto mark = on ? __asan_poison_memory_region : __asan_unpoison_memory_region;
            for (size_t k = 0; k < 10; ++k) mark(bottom + k * 4096 + 8, 8);
            mark(bottom + stack_size / 2 - 3 * kSize, 2 * kSize + 24);
        };
        if (bottom) marks(true);
        std::unique_lock<std::mutex> l(m);
        marked = frame;
        low = bottom;
        size = stack_size;
        cv.notify_all();
        cv.wait(l, [&] { return go; });
        __asan_unpoison_memory_region(frame, kSize);
        if (bottom) marks(false);
    });
    {
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [&] { return marked != nullptr; });
    }
    EXPECT_NE(low, nullptr);
    EXPECT_GT(size, 16 * kSize);
    EXPECT_NE(__asan_region_is_poisoned(marked, kSize), nullptr);
    EXPECT_EQ(__asan_region_is_poisoned(low, size), low + 8);
    const pid_t pid = low && size > 16 * kSize ? fork() : -1;
    if (pid == 0) {
        // 1: a mark left in the frame; 2: elsewhere on the stack.
        if (__asan_region_is_poisoned(marked, kSize) != nullptr) _exit(1);
        _exit(__asan_region_is_poisoned(low, size) == nullptr ? 0 : 2);
    }
    int status = -1;
    const bool waited = pid > 0 && waitpid(pid, &status, 0) == pid;
    {
        std::lock_guard<std::mutex> g(m);
        go = true;
    }
    cv.notify_all();
    w.wait();
    EXPECT_TRUE(waited);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The marks of the range are cleared, to its first and last byte, and those around it are kept,
// wherever the range begins and ends against the pages that hold the marks (a page of marks
// holds those of 32 KB of memory): whole pages only, some memory either side, a range within one
// page, a range shorter than a page's memory.
TEST(AsideWork, ClearingTheMarksOfARangeClearsItAllAndNothingAround) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t span = page * 8;  // the memory one page of marks covers
    const size_t block = 64 * span;
    void* mapped = mmap(nullptr, block + span, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    // A start whose marks begin a page of marks.
    char* const base =
        reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(mapped) + span - 1) / span * span);
    struct Case {
        size_t from;
        size_t size;
    };
    const Case cases[] = {
        {span, 8 * span},                    // whole pages of marks
        {span + 8, 8 * span - 8},            // from within a page of marks
        {span, 8 * span + 8},                // to within one
        {span + 4096, 8 * span - 2 * 4096},  // from and to within one
        {span + 64, 4096},                   // within one page of marks
        {span - 4096, span + 8192},          // across a page's border, one whole page
        {2 * span - 8, 16},                  // a few bytes across a border
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.from) + ", " + std::to_string(c.size) + " bytes");
        __asan_poison_memory_region(base, block);
        char* const low = base + c.from;
        platform::clear_sanitizer_marks(low, c.size);
        EXPECT_EQ(__asan_region_is_poisoned(low, c.size), nullptr);
        EXPECT_TRUE(__asan_address_is_poisoned(low - 1));
        EXPECT_TRUE(__asan_address_is_poisoned(low + c.size));
        EXPECT_EQ(__asan_region_is_poisoned(base, c.from), base);
        const size_t after = block - c.from - c.size;
        EXPECT_EQ(__asan_region_is_poisoned(low + c.size, after), low + c.size);
        // Each granule of 8 bytes before and after is still marked, not only the nearest one.
        size_t left = 0;
        for (char* p = base; p < low; p += 8) left += __asan_address_is_poisoned(p) ? 0 : 1;
        for (char* p = low + c.size; p < base + block; p += 8)
            left += __asan_address_is_poisoned(p) ? 0 : 1;
        EXPECT_EQ(left, 0u);
    }
    __asan_unpoison_memory_region(base, block);
    munmap(mapped, block + span);
}
#endif

}  // namespace
