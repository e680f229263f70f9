// The real terminal's wait for a key when the terminal's input goes away without a hangup (the
// line's other end closed while it is not the program's controlling terminal): the program
// ends as on a closed terminal instead of going back to wait, or reading a key that never came.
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

extern "C" void on_usr1(int) {}

// A child on the slave side of a new pseudo-terminal (stdin, stdout and stderr), which is not
// its controlling terminal: closing the master side sends it no hangup. It waits for a key and
// ends with 13 when it gets 'x', 15 on another key, 14 on none. With `interrupted` a signal of its
// own (its handler returns, the wait is not restarted) may cut the wait short.
pid_t child_on_terminal(int& master, int& ready, bool interrupted = false) {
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
        // A hangup ends the child as it ends a process by default, whatever the run inherited.
        ::signal(SIGHUP, SIG_DFL);
        sigset_t hup;
        sigemptyset(&hup);
        sigaddset(&hup, SIGHUP);
        ::sigprocmask(SIG_UNBLOCK, &hup, nullptr);
        if (interrupted) {
            struct sigaction a {};
            a.sa_handler = on_usr1;
            sigemptyset(&a.sa_mask);
            ::sigaction(SIGUSR1, &a, nullptr);
        }
        std::unique_ptr<platform::term::Backend> b = platform::term::make_ncurses_backend();
        if (!b) ::_exit(11);
        const char up = 'u';
        if (::write(pipe_fds[1], &up, 1) != 1) ::_exit(12);
        // The wait for a key: it must never give back "no key".
        const std::optional<int> key = b->read_key(-1);
        ::_exit(!key ? 14 : *key == 'x' ? 13 : 15);
    }
    ::close(pipe_fds[1]);
    ready = pipe_fds[0];
    return pid;
}

// What the child wrote to the line so far is read off it (far less than the line holds).
void read_off(int master) {
    char buf[4096];
    while (::read(master, buf, sizeof buf) > 0) {
    }
}

// A child of child_on_terminal, once its terminal is set up and it waits for a key (master
// reads without waiting from then on).
struct WaitingChild {
    int master = -1;
    pid_t pid = -1;
    bool started = false;
    explicit WaitingChild(bool interrupted) {
        int ready = -1;
        pid = child_on_terminal(master, ready, interrupted);
        if (pid <= 0) return;
        char up = 0;
        started = ::read(ready, &up, 1) == 1 && up == 'u';
        ::close(ready);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::fcntl(master, F_SETFL, O_NONBLOCK);
        read_off(master);
    }
    ~WaitingChild() {
        if (master >= 0) ::close(master);
    }
    void close_line() {
        ::close(master);
        master = -1;
    }
    // Waits up to 10 s for the child's end (its status), reading off what it writes meanwhile;
    // false when it had not ended (it is killed then).
    bool ended(int& status) {
        for (int i = 0; i < 1000; ++i) {
            if (::waitpid(pid, &status, WNOHANG) == pid) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (master >= 0) read_off(master);
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return false;
    }
};

TEST(TerminalGone, AWaitForAKeyEndsTheProgramAsAClosedTerminalDoes) {
    WaitingChild child(false);
    ASSERT_GT(child.pid, 0);
    // The line's other end goes while the child waits for a key.
    child.close_line();
    int status = 0;
    const bool ended = child.ended(status);
    ASSERT_TRUE(child.started) << "the child's terminal was not set up";
    ASSERT_TRUE(ended) << "the wait for a key went on after the terminal's input was gone";
    // The default end of a hangup: no handler is installed here.
    ASSERT_TRUE(WIFSIGNALED(status)) << "ended with code " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGHUP);
}

// A signal that cuts the wait short leaves the terminal as it was: the wait goes on, and the
// key pressed after it is the one given.
TEST(TerminalGone, AWaitCutShortByASignalGoesOnToTheKey) {
    WaitingChild child(true);
    ASSERT_GT(child.pid, 0);
    ::kill(child.pid, SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const bool pressed = ::write(child.master, "x", 1) == 1;
    int status = 0;
    const bool ended = child.ended(status);
    ASSERT_TRUE(child.started) << "the child's terminal was not set up";
    ASSERT_TRUE(pressed);
    ASSERT_TRUE(ended) << "the key pressed after the signal was not given";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 13);
}

}  // namespace
