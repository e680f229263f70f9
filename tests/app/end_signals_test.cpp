#include "app/end_signals.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace {

// The child's end: it tells which signal it ends on (one byte on the started pipe), then waits
// for a byte on the release pipe, as an end waits for a log another station holds.
int g_started = -1;
int g_release = -1;

void say_and_wait(int sig) {
    const char b = static_cast<char>(sig);
    (void)!::write(g_started, &b, 1);
    char r;
    while (::read(g_release, &r, 1) < 0 && errno == EINTR) {
    }
}

// A child process with the end signals put in place, waiting for them.
struct Child {
    pid_t pid = -1;
    int started = -1;  // read end
    int release = -1;  // write end
    bool reaped = false;
    int status = 0;

    explicit Child(unsigned grace) {
        int s[2], r[2];
        if (::pipe(s) != 0 || ::pipe(r) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(s[0]);
            ::close(r[1]);
            g_started = s[1];
            g_release = r[0];
            app::install_end_signals(say_and_wait, grace);
            const char ready = 'r';
            (void)!::write(g_started, &ready, 1);
            for (;;) ::pause();
        }
        ::close(s[1]);
        ::close(r[0]);
        started = s[0];
        release = r[1];
    }
    ~Child() {
        if (pid > 0 && !reaped) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (started >= 0) ::close(started);
        if (release >= 0) ::close(release);
    }

    // The next byte on the started pipe; none within the time (or the pipe closed): nullopt.
    std::optional<int> next_byte(int timeout_ms = 10000) const {
        pollfd p{started, POLLIN, 0};
        if (::poll(&p, 1, timeout_ms) <= 0) return std::nullopt;
        char b;
        if (::read(started, &b, 1) != 1) return std::nullopt;
        return static_cast<unsigned char>(b);
    }

    // Whether the signal waits, blocked, for the process (its pending set).
    bool pending(int sig) const {
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("ShdPnd:", 0) != 0) continue;
            const unsigned long long set = std::stoull(line.substr(7), nullptr, 16);
            return (set >> (sig - 1)) & 1ULL;
        }
        return false;
    }

    // Waits for the child's end, within the time given.
    bool ended_within(std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            const pid_t got = ::waitpid(pid, &status, WNOHANG);
            if (got == pid) {
                reaped = true;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

struct SecondSignal {
    int first;
    int second;
    int code;
};

class EndSignals : public ::testing::TestWithParam<SecondSignal> {};

// A second end signal that comes while the first one's end is under way is not handled: the end
// is not begun again over the first one's, and the program ends with the first one's code.
TEST_P(EndSignals, ASecondSignalWaitsForTheFirstOnesEnd) {
    const SecondSignal c = GetParam();
    Child child(30);
    ASSERT_GT(child.pid, 0);
    ASSERT_EQ(child.next_byte(), 'r');
    ASSERT_EQ(::kill(child.pid, c.first), 0);
    ASSERT_EQ(child.next_byte(), c.first);
    ASSERT_EQ(::kill(child.pid, c.second), 0);
    // Until the signal is seen pending, or an end begun for it says so.
    bool waits = false;
    std::optional<int> again;
    for (int i = 0; i < 500 && !waits && !again; ++i) {
        waits = child.pending(c.second);
        if (!waits) again = child.next_byte(10);
    }
    EXPECT_TRUE(waits) << "the second signal was not left pending";
    EXPECT_EQ(again, std::nullopt) << "the end was begun again";
    const char go[2] = {'g', 'g'};
    ASSERT_EQ(::write(child.release, go, 2), 2);
    ASSERT_TRUE(child.ended_within(std::chrono::seconds(20)));
    ASSERT_TRUE(WIFEXITED(child.status)) << "ended by signal " << WTERMSIG(child.status);
    EXPECT_EQ(WEXITSTATUS(child.status), c.code);
    EXPECT_EQ(child.next_byte(0), std::nullopt) << "the end was begun again";
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignals,
                         ::testing::Values(SecondSignal{SIGTERM, SIGHUP, 143},
                                           SecondSignal{SIGHUP, SIGTERM, 129},
                                           SecondSignal{SIGQUIT, SIGHUP, 131}));

// An end that stays waiting (nothing ever releases it) still ends the process once the grace is
// over, with the code of the signal it ends on.
TEST(EndSignalsGrace, AnEndThatWaitsForEverEndsAfterTheGrace) {
    Child child(1);
    ASSERT_GT(child.pid, 0);
    ASSERT_EQ(child.next_byte(), 'r');
    ASSERT_EQ(::kill(child.pid, SIGHUP), 0);
    ASSERT_EQ(child.next_byte(), SIGHUP);
    ASSERT_TRUE(child.ended_within(std::chrono::seconds(20))) << "the end waits for ever";
    ASSERT_TRUE(WIFEXITED(child.status)) << "ended by signal " << WTERMSIG(child.status);
    EXPECT_EQ(WEXITSTATUS(child.status), 129);
}

}  // namespace
