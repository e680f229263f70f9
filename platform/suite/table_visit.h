// A visit to a shared table of the enterprise: the table is opened (shared) when it is not
// open and closed again when the visit ends unless kept open, and the work area selected before
// the visit is selected again.
#pragma once

#include <string>
#include <string_view>

namespace platform::db {
class WorkArea;
}

namespace platform::suite {

class TableVisit {
  public:
    explicit TableVisit(std::string_view name);
    ~TableVisit();
    TableVisit(const TableVisit&) = delete;
    TableVisit& operator=(const TableVisit&) = delete;

    // The table's work area (selected), or nullptr when it cannot be opened.
    db::WorkArea* get() const { return w_; }
    // Leaves the table open after the visit (callers read the record it stands on).
    void keep_open() { keep_open_ = true; }

  private:
    std::string name_;
    int selected_;
    db::WorkArea* w_ = nullptr;
    bool opened_ = false, keep_open_ = false;
};

}  // namespace platform::suite
