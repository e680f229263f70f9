// Another station on the same data folder: a forked process that takes something (a table's
// lock, a record's semaphore or lock) on its own and holds it until the test lets it go (when
// the object ends).
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"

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

}  // namespace zel_test
