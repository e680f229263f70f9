// Another station on the same data folder: a forked process that opens a table on its own and
// holds the whole table locked until the test lets it go (when the object ends).
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/db/workarea.h"

namespace zel_test {

class StationHoldingTable {
  public:
    explicit StationHoldingTable(
        std::string path) {  // a copy: the station first closes what it inherited
        int up[2], down[2];
        if (pipe(up) != 0 || pipe(down) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(up[0]);
            close(down[1]);
            platform::db::areas().close_all();
            char c = 'n';
            try {
                int n = platform::db::areas().open(path, "held", {}, 0, true);
                if (platform::db::areas().area(n)->table().lock_file()) c = 'y';
            } catch (...) {
            }
            if (write(up[1], &c, 1) != 1 || read(down[0], &c, 1) < 0) _exit(1);
            _exit(0);
        }
        close(up[1]);
        close(down[0]);
        char c = 'n';
        locked_ = read(up[0], &c, 1) == 1 && c == 'y';
        close(up[0]);
        release_ = down[1];
    }
    ~StationHoldingTable() {
        if (release_ >= 0) close(release_);  // the station reads the end and leaves
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    StationHoldingTable(const StationHoldingTable&) = delete;
    StationHoldingTable& operator=(const StationHoldingTable&) = delete;
    bool locked() const { return locked_; }

  private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool locked_ = false;
};

}  // namespace zel_test
