/*
 * Borrows a table that is already open or opens it for the visit's lifetime; only the visit that
 * opened it closes it, so nested visits leave an outer one's table open.
 */
#include "platform/suite/table_visit.h"

#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"

namespace platform::suite {

TableVisit::TableVisit(std::string_view name) : name_(name), selected_(db::areas().current_area()) {
    w_ = db::areas().find(name_);
    if (!w_ && db::_open_set(name_, "S")) {
        w_ = db::areas().find(name_);
        opened_ = w_ != nullptr;
    }
    if (w_) db::areas().select_area(w_->number());
}

TableVisit::~TableVisit() {
    if (opened_ && !keep_open_) db::_close_set(name_);
    // Runs after the close, so the caller's area is the one left selected.
    db::areas().select_area(selected_);
}

}  // namespace platform::suite
