// A shorter wait for a lock another station holds, for the tests whose other station keeps its
// lock for the whole of every try: each try then only waits out the station's retry time (a
// second and a half) before it is given up or the operator is asked, and what follows is the
// same. The question asked (the lock policy's on_busy) stays; the policy from before is given
// back at the end.
#pragma once

#include <chrono>

#include "platform/db/locks.h"

namespace zel_test {

class ShortLockWait {
  public:
    ShortLockWait() : before_(platform::db::lock_policy()) {
        platform::db::LockPolicy shorter = before_;
        shorter.wait = std::chrono::milliseconds(100);
        shorter.step = std::chrono::milliseconds(10);
        platform::db::set_lock_policy(shorter);
    }
    ~ShortLockWait() { platform::db::set_lock_policy(before_); }
    ShortLockWait(const ShortLockWait&) = delete;
    ShortLockWait& operator=(const ShortLockWait&) = delete;

  private:
    platform::db::LockPolicy before_;
};

}  // namespace zel_test
