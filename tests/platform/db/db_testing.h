// Helpers of the tables tests: a throw-away folder, outside witnesses run as child processes.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/events.h"

namespace platform::db::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// A whole file's bytes, and writing them back.
std::string slurp(const std::string& path);
void spit(const std::string& path, const std::string& bytes);

// Runs a program with arguments (no shell) and gives its standard output; exit status in *rc.
std::string run(const std::vector<std::string>& argv, int* rc = nullptr);
// Runs a Python script with /usr/bin/python3, giving it args after the script.
std::string python(const std::string& script, const std::vector<std::string>& args = {},
                   int* rc = nullptr);

// The other station: a forked process running `body`, talking over two pipes in lines.
// It must be started before this process opens the table, so that it shares no open file.
class Station {
  public:
    explicit Station(std::function<void(Station&)> body) {
        if (pipe(to_child_) != 0 || pipe(to_parent_) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            in_ = to_child_[0];
            out_ = to_parent_[1];
            close(to_child_[1]);
            close(to_parent_[0]);
            int rc = 0;
            try {
                body(*this);
            } catch (const std::exception& e) {
                send(std::string("error: ") + e.what());
                rc = 1;
            }
            _exit(rc);
        }
        in_ = to_parent_[0];
        out_ = to_child_[1];
        close(to_child_[0]);
        close(to_parent_[1]);
    }
    ~Station() {
        close(in_);
        close(out_);
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    void send(const std::string& line) {
        std::string l = line + "\n";
        if (write(out_, l.data(), l.size()) != static_cast<ssize_t>(l.size())) _exit(3);
    }
    std::string receive() {
        std::string l;
        char c;
        while (read(in_, &c, 1) == 1 && c != '\n') l += c;
        return l;
    }
    // Whether a line (or the end of the pipe) arrives within ms milliseconds.
    bool readable(int ms) {
        pollfd p{in_, POLLIN, 0};
        return ::poll(&p, 1, ms) > 0;
    }
    int wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void kill_now() {
        kill(pid_, SIGKILL);
        wait();
    }

  private:
    int to_child_[2], to_parent_[2];
    int in_ = -1, out_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
};

// What lower layers report to the event log during a test (see EventLog).
inline std::string& events() {
    static std::string e;
    return e;
}

// The event log read for the test's run into events(), given back after it.
struct EventLog {
    EventLog() {
        events().clear();
        set_event_sink([](int, const std::string& text) { events() += text + "\n"; });
    }
    ~EventLog() { set_event_sink(nullptr); }
};

}  // namespace platform::db::testing
