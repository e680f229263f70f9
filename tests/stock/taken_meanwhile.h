// Another station taking a quantity off a stock record for a document it edits, just while this
// station reaches for the record's lock: the station holds the record locked, and once this
// station's lock has waited for it, writes the taken-off quantity, lets the record go and
// leaves; the lock then succeeds. What this station read of the record before its lock is
// what the record held before the other station's write.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/db/fields.h"
#include "platform/db/locks.h"
#include "platform/db/workarea.h"
#include "tests/support/other_station.h"

namespace stock_testing {

class TakenOffMeanwhile {
  public:
    TakenOffMeanwhile(const std::string& path, uint32_t recno, double zdjety)
        : policy_(platform::db::lock_policy()),
          station_(
              [path, recno] {
                  platform::db::areas().close_all();
                  const int n = platform::db::areas().open(path, "held", {}, 0, true);
                  return platform::db::areas().area(n)->table().lock_record(recno);
              },
              [recno, zdjety] {
                  platform::db::WorkArea* w = platform::db::areas().find("held");
                  w->go_to(recno);
                  platform::db::put_field(*w, "zdjety", platform::Value(zdjety));
                  w->table().flush_record();
                  w->table().unlock_all();
              }) {
        platform::db::set_lock_policy({std::chrono::milliseconds(20), std::chrono::milliseconds(5),
                                       [this](const platform::db::BusyLock&) {
                                           ++waits_;
                                           station_.release();
                                           return true;
                                       }});
    }
    ~TakenOffMeanwhile() {
        station_.release();
        platform::db::set_lock_policy(policy_);
    }
    TakenOffMeanwhile(const TakenOffMeanwhile&) = delete;
    TakenOffMeanwhile& operator=(const TakenOffMeanwhile&) = delete;
    bool held() const { return station_.held(); }
    // How often this station's lock waited for the record.
    int waits() const { return waits_; }

  private:
    platform::db::LockPolicy policy_;
    zel_test::StationHolding station_;
    int waits_ = 0;
};

}  // namespace stock_testing
