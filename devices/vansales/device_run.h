// The start shared by the load and the read run of a van-sales device: the operator's right,
// a warehouse assigned to the device, the operator's yes where questions are asked, and the
// device's record held under its semaphore, with the tables' state given back, until the run
// ends however it ends.
#pragma once

#include <string>

#include "platform/core/value.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"

namespace devices::vansales {

class DeviceRun {
  public:
    DeviceRun() = default;
    ~DeviceRun();
    DeviceRun(const DeviceRun&) = delete;
    DeviceRun& operator=(const DeviceRun&) = delete;
    // False when the run may not start (the reason said where it is the operator's to know);
    // `device` is the device register's work area, or null when it is not open.
    bool start(platform::db::WorkArea* device, const char* question);
    // The run's window over the screen, titled with `caption` and the device's name, with the
    // device's warehouse on its first line, where the progress texts of the run's steps (on the
    // status row below the window) leave it standing. The saved screen, for a window guard.
    platform::Value open_window(const std::string& caption) const;

  private:
    platform::db::WorkArea* device_ = nullptr;
    platform::db::SavedAreas saved_;
    int area_ = -1;  // the register's area while its record's semaphore is held
};

}  // namespace devices::vansales
