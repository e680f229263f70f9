// Another station that holds an order header and, the first time this station waits for it,
// realises the order (status 3) and lets it go: what a station meets when it writes an approval
// while the order is being invoiced elsewhere. The lock policy is given back when it goes.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/db/fields.h"
#include "platform/db/locks.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "tests/stock/stock_fixture.h"

namespace orders_testing {

class RealisedWhileWaited {
  public:
    RealisedWhileWaited(const std::string& path, uint32_t rec)
        : held_(std::make_unique<stock_testing::ForeignLock>(
              stock_testing::ForeignLock::record(path, rec))) {
        using namespace platform;
        db::LockPolicy p;
        p.wait = std::chrono::milliseconds(50);
        p.on_busy = [this, rec](const db::BusyLock&) {
            ++busy_;
            held_.reset();
            const pid_t pid = fork();
            if (pid == 0) {
                int code = 1;
                try {
                    db::areas().close_all();
                    if (db::_open_set("NAGLOWEK", "")) {
                        db::WorkArea& n = *db::areas().find("naglowek");
                        db::areas().select_area(n.number());
                        n.go_to(rec);
                        if (db::_rec_lock()) {
                            db::put_field(n, "status", Value(3));
                            n.table().flush_record();
                            db::_db_unlock(0);
                            code = 0;
                        }
                    }
                } catch (...) {
                }
                _exit(code);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            return true;
        };
        db::set_lock_policy(p);
    }
    ~RealisedWhileWaited() { platform::db::set_lock_policy(platform::db::LockPolicy{}); }
    RealisedWhileWaited(const RealisedWhileWaited&) = delete;
    RealisedWhileWaited& operator=(const RealisedWhileWaited&) = delete;
    // How many times this station waited for the header.
    int busy() const { return busy_; }

  private:
    std::unique_ptr<stock_testing::ForeignLock> held_;
    int busy_ = 0;
};

}  // namespace orders_testing
