// Another station on the same data folder: a forked process that takes something (a table's
// lock, a record's semaphore or lock) on its own and holds it until the test lets it go (when
// the object ends).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/locks.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"

namespace zel_test {

// `take` runs in the other station (a fork of the test) and says whether it took what it holds;
// `then`, when given, runs there when the test lets the station go, before it leaves (what the
// station writes while it still holds what it took).
class StationHolding {
  public:
    explicit StationHolding(const std::function<bool()>& take,
                            const std::function<void()>& then = {}) {
        int up[2], down[2];
        if (pipe(up) != 0 || pipe(down) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(up[0]);
            close(down[1]);
            char c = 'n';
            try {
                if (take()) c = 'y';
            } catch (...) {
            }
            if (write(up[1], &c, 1) != 1 || read(down[0], &c, 1) < 0) _exit(1);
            if (then) {
                try {
                    then();
                } catch (...) {
                    _exit(1);
                }
            }
            _exit(0);
        }
        close(up[1]);
        close(down[0]);
        char c = 'n';
        held_ = read(up[0], &c, 1) == 1 && c == 'y';
        close(up[0]);
        release_ = down[1];
    }
    ~StationHolding() { release(); }
    StationHolding(const StationHolding&) = delete;
    StationHolding& operator=(const StationHolding&) = delete;
    bool held() const { return held_; }
    // Lets the station go before the object ends; it has left when this returns.
    void release() {
        if (release_ >= 0) close(release_);  // the station reads the end and leaves
        release_ = -1;
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool held_ = false;
};

// A station holding a whole table locked; it first closes what it inherited.
class StationHoldingTable : public StationHolding {
  public:
    explicit StationHoldingTable(std::string path)
        : StationHolding([path] {
              platform::db::areas().close_all();
              const int n = platform::db::areas().open(path, "held", {}, 0, true);
              return platform::db::areas().area(n)->table().lock_file();
          }) {}
    bool locked() const { return held(); }
};

// A station holding the semaphore of record rec of the table at path (its own opening of the
// table); it first closes what it inherited.
class StationHoldingRecord : public StationHolding {
  public:
    // then: run by the station once let go, the semaphore still held.
    StationHoldingRecord(std::string path, uint32_t rec, const std::function<void()>& then = {})
        : StationHolding(
              [path, rec] {
                  platform::db::areas().close_all();
                  const int n = platform::db::areas().open(path, "held", {}, 0, true);
                  platform::db::areas().select_area(n);
                  platform::db::areas().area(n)->go_to(rec);
                  return platform::db::semaf_t();
              },
              then) {}
};

// Another station (a fork of the test) running its editor up to a question: `body` runs there,
// its keyboard action calling `at_question` with the question's text, which tells the test the
// question is on screen and waits for the test's word before the key answers it. The body's
// result is the station's exit code; an exception ends it with 4, a question not on screen (or
// a broken pipe) with 7. The test acts meanwhile, then `answer`s and `finish`es.
class StationAtQuestion {
  public:
    explicit StationAtQuestion(const std::function<int(StationAtQuestion&)>& body) {
        if (pipe(up_) != 0 || pipe(down_) != 0) return;
        std::fflush(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            close(up_[0]);
            close(down_[1]);
            int code = 0;
            try {
                code = body(*this);
            } catch (...) {
                code = 4;
            }
            _exit(code);
        }
        close(up_[1]);
        close(down_[0]);
        up_[1] = down_[0] = -1;
    }
    ~StationAtQuestion() { finish(); }
    StationAtQuestion(const StationAtQuestion&) = delete;
    StationAtQuestion& operator=(const StationAtQuestion&) = delete;
    bool started() const { return pid_ > 0; }
    // In the station: tells the test it stands here and waits for its word; false when either
    // end of the pipes is gone.
    bool stand() {
        char k = 'q';
        return write(up_[1], &k, 1) == 1 && read(down_[0], &k, 1) == 1;
    }
    // In the station: the question `text` is on screen; tells the test and waits for its word.
    void at_question(const std::string& text) {
        if (platform::term::screen_text().find(text) == std::string::npos || !stand()) _exit(7);
    }
    // In the test: waits until the station stands at its question; false when it left first.
    bool asked() {
        char k = 0;
        return up_[0] >= 0 && read(up_[0], &k, 1) == 1;
    }
    // In the test: lets the station answer its question; false when the word was not given.
    bool answer() {
        char k = 'a';
        return down_[1] >= 0 && write(down_[1], &k, 1) == 1;
    }
    // In the test: kills the station where it stands (a station lost at its question).
    void kill_station() {
        if (pid_ > 0) kill(pid_, SIGKILL);
    }
    // In the test: closes the pipes, waits for the station to leave and gives back its status.
    int finish() {
        for (int* fd : {&up_[0], &down_[1]}) {
            if (*fd >= 0) close(*fd);
            *fd = -1;
        }
        if (pid_ > 0) waitpid(pid_, &status_, 0);
        pid_ = -1;
        return status_;
    }

  private:
    pid_t pid_ = -1;
    int up_[2] = {-1, -1};
    int down_[2] = {-1, -1};
    int status_ = -1;
};

// Whether another station could lock the whole table at path now: a handle of its own (as
// another station's, whose locks this process's held locks exclude) tries the table's lock and
// gives it back at once.
inline bool table_free_elsewhere(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    const bool free = platform::db::ofd_try_lock(fd, platform::db::kFileLockStart,
                                                 platform::db::kFileLockLength,
                                                 platform::db::LockKind::Write);
    ::close(fd);  // its lock goes with its description
    return free;
}

// Of the tables open under `aliases`, those another station could not lock whole now (each
// tried as table_free_elsewhere; an alias not open counts as held), in the order given: what a
// question asked with the tables taken before it given back must find empty.
inline std::vector<std::string> tables_held_from_others(const std::vector<std::string>& aliases) {
    std::vector<std::string> held;
    for (const std::string& alias : aliases) {
        const platform::db::WorkArea* w = platform::db::areas().find(alias);
        if (!w || !table_free_elsewhere(w->table().path())) held.push_back(alias);
    }
    return held;
}

// The lock question a save asks about what `other` holds, answered "Tak" (try again) once the
// station is let go: `asked` gets the question's screen and, when `held` is given, those of the
// tables open under `aliases` another station could not lock whole while the question stood
// (tables_held_from_others).
inline void let_go_when_asked(platform::term::VirtualBackend& keys, StationHolding& other,
                              std::string& asked, std::vector<std::string>* held = nullptr,
                              std::vector<std::string> aliases = {}) {
    keys.action([&other, &asked, held, aliases = std::move(aliases)] {
            asked = platform::term::screen_text();
            if (held) *held = tables_held_from_others(aliases);
            other.release();
        })
        .key(platform::term::K_ENTER);
}

// Whether another station could lock record rec of the table at path now, tried from a handle
// of its own as table_free_elsewhere.
inline bool record_free_elsewhere(const std::string& path, uint32_t rec) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    const bool free = platform::db::ofd_try_lock(fd, platform::db::kLockBase - rec, 1,
                                                 platform::db::LockKind::Write);
    ::close(fd);
    return free;
}

// Whether another station could take the semaphore of record rec of the table at path now
// (byte rec of the table's ".sem" file), tried from a handle of its own as table_free_elsewhere.
inline bool semaphore_free_elsewhere(const std::string& path, uint32_t rec) {
    std::string sem = path;
    if (const auto dot = sem.find_last_of('.');
        dot != std::string::npos && dot > sem.find_last_of('/'))
        sem.resize(dot);
    const int fd = ::open((sem + ".sem").c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return true;  // no semaphore was ever taken on the table
    const bool free = platform::db::ofd_try_lock(fd, static_cast<off_t>(rec), 1,
                                                 platform::db::LockKind::Write);
    ::close(fd);
    return free;
}

}  // namespace zel_test
