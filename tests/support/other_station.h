// Another station on the same data folder: a forked process that takes something (a table's
// lock, a record's semaphore or lock) on its own and holds it until the test lets it go (when
// the object ends).
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/db/workarea.h"

namespace zel_test {

// `take` runs in the other station (a fork of the test) and says whether it took what it holds.
class StationHolding {
  public:
    explicit StationHolding(const std::function<bool()>& take) {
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
            _exit(0);
        }
        close(up[1]);
        close(down[0]);
        char c = 'n';
        held_ = read(up[0], &c, 1) == 1 && c == 'y';
        close(up[0]);
        release_ = down[1];
    }
    ~StationHolding() {
        if (release_ >= 0) close(release_);  // the station reads the end and leaves
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    StationHolding(const StationHolding&) = delete;
    StationHolding& operator=(const StationHolding&) = delete;
    bool held() const { return held_; }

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

}  // namespace zel_test
