// The scope holds of locks and semaphores (see holds.h).
#include "platform/db/holds.h"

#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"

namespace platform::db {

namespace {

// The area still holding the table the hold was taken on (nullptr when it was closed).
WorkArea* same_table(int area, const std::string& table) {
    WorkArea* w = areas().area(area);
    return w && w->table().path() == table ? w : nullptr;
}

}  // namespace

SemaphoreHold::SemaphoreHold(bool notice) {
    WorkArea* w = areas().current();
    if (!w || !semaf_t(notice)) return;
    area_ = w->number();
    table_ = w->table().path();
    recno_ = w->recno();
    held_ = true;
}

SemaphoreHold::~SemaphoreHold() {
    if (!held_) return;
    // A closed table's semaphores went with it.
    if (WorkArea* w = same_table(area_, table_)) end_semaphore(*w, recno_);
}

FileLockHold::FileLockHold() {
    WorkArea* w = areas().current();
    if (!w) return;
    // Taken under this station's own lock of the table (a routine called by its holder): the lock
    // stays the holder's to give back.
    const bool before = w->table().file_locked();
    if (!_file_lock()) return;
    area_ = w->number();
    table_ = w->table().path();
    held_ = true;
    kept_ = before;
}

FileLockHold::~FileLockHold() {
    if (!held_ || kept_) return;
    if (WorkArea* w = same_table(area_, table_)) w->table().unlock_all();
    after_tables_unlocked();
}

AppendedRecordHold::AppendedRecordHold(bool unlock_others) {
    WorkArea* w = areas().current();
    if (!w || !_appe_blan(unlock_others)) return;
    area_ = w->number();
    table_ = w->table().path();
    recno_ = w->recno();
    held_ = true;
}

AppendedRecordHold::~AppendedRecordHold() {
    if (!held_) return;
    if (WorkArea* w = same_table(area_, table_)) w->table().unlock_record(recno_);
    after_tables_unlocked();
}

}  // namespace platform::db
