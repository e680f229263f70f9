// The real terminal's wait for a key when the terminal's input goes away without a hangup (the
// line's other end closed while the program is not the terminal's session): the program ends as
// on a closed terminal instead of going back to wait, or reading a key that never came.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

#include "platform/term/backend.h"

namespace {

// A child on the slave side of a new pseudo-terminal (stdin, stdout and stderr), which is not
// its controlling terminal: closing the master side sends it no hangup.
pid_t child_on_terminal(int& master, int& ready) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return -1;
    const char* slave_name = ::ptsname(master);
    if (!slave_name) return -1;
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe_fds[0]);
        ::close(master);  // the line's other end is the parent's alone
        const int slave = ::open(slave_name, O_RDWR | O_NOCTTY);
        if (slave < 0) ::_exit(10);
        for (int fd = 0; fd <= 2; ++fd) ::dup2(slave, fd);
        ::setenv("TERM", "xterm", 1);
        std::unique_ptr<platform::term::Backend> b = platform::term::make_ncurses_backend();
        if (!b) ::_exit(11);
        const char up = 'u';
        if (::write(pipe_fds[1], &up, 1) != 1) ::_exit(12);
        // The wait for a key: it must never give back "no key".
        const std::optional<int> key = b->read_key(-1);
        ::_exit(key ? 13 : 14);
    }
    ::close(pipe_fds[1]);
    ready = pipe_fds[0];
    return pid;
}

TEST(TerminalGone, AWaitForAKeyEndsTheProgramAsAClosedTerminalDoes) {
    int master = -1, ready = -1;
    const pid_t pid = child_on_terminal(master, ready);
    ASSERT_GT(pid, 0);
    char up = 0;
    const bool started = ::read(ready, &up, 1) == 1 && up == 'u';
    ::close(ready);
    // What the terminal's set-up wrote (far less than the line holds) is read off it, and the
    // line's other end goes while the child waits for a key.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    char buf[4096];
    while (::read(master, buf, sizeof buf) > 0) {
    }
    ::close(master);
    int status = 0;
    pid_t got = 0;
    for (int i = 0; i < 1000 && got == 0; ++i) {
        got = ::waitpid(pid, &status, WNOHANG);
        if (got == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (got == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(started) << "the child's terminal was not set up";
    ASSERT_NE(got, 0) << "the wait for a key went on after the terminal's input was gone";
    // The default end of a hangup: no handler is installed here.
    ASSERT_TRUE(WIFSIGNALED(status)) << "ended with code " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGHUP);
}

}  // namespace
