// The customer table's work area kept for the time of a routine of the customer services.
#pragma once

#include <optional>
#include <string>

#include "platform/core/value.h"
#include "platform/db/workarea.h"
#include "platform/suite/table_visit.h"

namespace platform::suite::customers::detail {

// The customer table (alias kontrahe) for the time of a scope: opened shared when it is not
// open (and closed again at the end unless keep_open), its order put back at the end and its
// record too unless keep_position, and the work area selected at the start selected again.
class CustomerArea {
  public:
    CustomerArea();
    ~CustomerArea();
    CustomerArea(const CustomerArea&) = delete;
    CustomerArea& operator=(const CustomerArea&) = delete;

    // True when the table is open (opening it when needed).
    bool open();
    // True when the table is open and stands on a record.
    bool on_customer();
    db::WorkArea& area() { return *w_; }
    void keep_position() { keep_position_ = true; }
    void keep_open() { keep_open_ = true; }

  private:
    std::optional<TableVisit> visit_;
    db::WorkArea* w_ = nullptr;
    bool keep_position_ = false, keep_open_ = false;
    int order_ = 0;
    uint32_t rec_ = 0;
    bool eof_ = true;
};

}  // namespace platform::suite::customers::detail
