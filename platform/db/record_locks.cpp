// The toolkit's record and file locks with retry, the locked blank append, the change mark,
// whole-record arrays, FLUSH and CMFILTER.
#include <functional>

#include "platform/db/append_seam.h"
#include "platform/db/errors.h"
#include "platform/db/locks.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"

namespace platform::db {

namespace {

// Says what is being waited for, for retry_lock. Table and append locks belong to no single record
// and pass recno 0.
BusyLock describe(WorkArea& w, uint32_t recno, BusyLock::Kind kind) {
    return {kind, w.alias(), recno};
}

}  // namespace

// Locks a record of the current area, 0 standing for the one it is on. False when no area is open,
// when there is no such record, or when the retries end without the lock.
bool _rec_lock(uint32_t recno) {
    WorkArea* w = areas().current();
    if (!w) return false;
    if (recno == 0) recno = w->recno();
    Table& t = w->table();
    // Tested before the retries, since waiting cannot help here: with 10 records, a request for
    // record 11 fails at once.
    if (recno == 0 || recno > t.record_count()) return false;  // no such record to hold
    return retry_lock(describe(*w, recno, BusyLock::Kind::Record),
                      [&] { return t.lock_record(recno); });
}

bool _file_lock() {
    WorkArea* w = areas().current();
    if (!w) return false;
    Table& t = w->table();
    return retry_lock(describe(*w, 0, BusyLock::Kind::Table), [&] { return t.lock_file(); });
}

namespace {

bool appe_blan(bool unlock_others) {
    WorkArea* w = areas().current();
    if (!w) return false;
    // The header lock inside the append is retried by the table; the new record's lock can
    // only fail while another station holds the whole table, so that is retried here.
    return retry_lock(describe(*w, 0, BusyLock::Kind::Append),
                      [&] { return w->append_blank(unlock_others); });
}

}  // namespace

// _appe_blan calls through this entry, which starts out as appe_blan; _appe_image goes to the work
// area directly and does not pass it.
Seam<bool(bool)> appe_blan_entry(&appe_blan);

bool _appe_blan(bool unlock_others) {
    return appe_blan_entry(unlock_others);
}

// As the blank append, but the new record starts from image. Each retry reads image again, so its
// bytes must stay valid until the call returns.
bool _appe_image(std::string_view image, bool unlock_others) {
    WorkArea* w = areas().current();
    if (!w) return false;
    return retry_lock(describe(*w, 0, BusyLock::Kind::Append),
                      [&] { return w->append_image(image, unlock_others); });
}

namespace {
// Kept inside a function so that it is built at its first use, even when that comes from the
// static initialisation of another source file.
std::function<void()>& after_all_unlocked() {
    static std::function<void()> f;
    return f;
}
}  // namespace

// Replaces the earlier callback; an empty function turns the call off.
void set_after_all_unlocked(std::function<void()> f) {
    after_all_unlocked() = std::move(f);
}

// Runs the callback only when no open area still holds a file lock or a record lock. One lock left
// in any area, not just the current one, puts it off to a later unlock.
void after_tables_unlocked() {
    if (!after_all_unlocked()) return;
    for (int i = 1; i <= areas().highest_used(); ++i)
        if (WorkArea* w = areas().area(i);
            w && (w->table().file_locked() || !w->table().locked_records().empty()))
            return;
    after_all_unlocked()();
}

// Level 2 releases the locks of every area, level 1 that of the current record, any other value
// all locks of the current area. Level 2 needs no current area.
void _db_unlock(int level) {
    if (level == 2) {
        for (int i = 1; i <= areas().highest_used(); ++i)
            if (WorkArea* w = areas().area(i)) w->table().unlock_all();
        // Called without the scan of after_tables_unlocked, as every area has just been unlocked.
        if (after_all_unlocked()) after_all_unlocked()();
        return;
    }
    WorkArea* w = areas().current();
    if (!w) return;
    if (level == 1)
        w->table().unlock_record(w->recno());
    else
        w->table().unlock_all();
    after_tables_unlocked();
}

double get_import(bool new_record) {
    return new_record ? 2 : 1;
}

// Gives one {name, value} pair per field, in field order. write_rekord takes the same shape, so a
// record read here can be written back there.
Value read_rekord() {
    WorkArea& w = areas().current_or_throw("READ_REKORD");
    Table& t = w.table();
    Array rec;
    rec.reserve(static_cast<size_t>(t.field_count()));
    for (int i = 0; i < t.field_count(); ++i)
        rec.push_back(
            Value::array(Array{Value(t.fields()[static_cast<size_t>(i)].name), t.get(i)}));
    return Value::array(std::move(rec));
}

// Fields are matched by name, so the array may be partial or in another order; a name given twice
// ends with its later value. True means the argument was an array, not that any field was written.
// No lock is taken here: the caller sees to that.
bool write_rekord(const Value& fields) {
    WorkArea& w = areas().current_or_throw("WRITE_REKORD");
    if (!fields.is_array()) return false;
    Table& t = w.table();
    for (const Value& item : fields.arr()) {
        // A malformed pair or an unknown field name is passed over, and the rest are still
        // written.
        if (!item.is_array() || item.arr().size() < 2 || !item.arr()[0].is_char()) continue;
        int idx = t.field_index(item.arr()[0].str());
        if (idx < 0) continue;
        t.put(idx, item.arr()[1]);
    }
    return true;
}

// The tables are gathered first and forced in one call, rather than one by one.
bool flush_all() {
    std::vector<Table*> tables;
    for (int i = 1; i <= areas().highest_used(); ++i)
        if (WorkArea* w = areas().area(i)) tables.push_back(&w->table());
    force_tables(tables);
    return true;
}

// No text and an empty text come to the same: the area's filter is set to an empty string.
bool cmfilter(std::optional<std::string_view> text) {
    WorkArea& w = areas().current_or_throw("CMFILTER");
    w.set_filter(text ? *text : std::string_view());
    return true;
}

namespace {

// Anything that is not a number of at least 1 becomes 0, which _rec_lock takes as the current
// record: 7.9 gives 7, while 0.5 and -3 give 0.
uint32_t recno_arg(const expr::Args& a, size_t i) {
    if (a.missing(i) || !a[i].is_num() || a[i].num() < 1) return 0;
    return static_cast<uint32_t>(a[i].num());
}

const expr::Registrar reg_rec_lock("_REC_LOCK", [](expr::Args& a) -> Value {
    return Value(_rec_lock(recno_arg(a, 0)));
});
const expr::Registrar reg_file_lock("_FILE_LOCK",
                                    [](expr::Args&) -> Value { return Value(_file_lock()); });
const expr::Registrar reg_appe_blan("_APPE_BLAN", [](expr::Args& a) -> Value {
    // Only an explicit false keeps the other locks; a missing or non-logical argument counts as
    // true.
    return Value(_appe_blan(a.missing(0) || !a[0].is_log() || a[0].log()));
});
const expr::Registrar reg_db_unlock("_DB_UNLOCK", [](expr::Args& a) -> Value {
    // Without a numeric level, all locks of the current area are released.
    _db_unlock(a.missing(0) || !a[0].is_num() ? 0 : static_cast<int>(a[0].num()));
    return Value();
});
const expr::Registrar reg_get_import("GET_IMPORT", [](expr::Args& a) -> Value {
    return Value(get_import(!a.missing(0) && a[0].is_log() && a[0].log()), 1, 0);
});
const expr::Registrar reg_read_rekord("READ_REKORD",
                                      [](expr::Args&) -> Value { return read_rekord(); });
const expr::Registrar reg_write_rekord("WRITE_REKORD", [](expr::Args& a) -> Value {
    return Value(write_rekord(a[0]));
});
const expr::Registrar reg_flush("FLUSH", [](expr::Args&) -> Value { return Value(flush_all()); });
const expr::Registrar reg_cmfilter("CMFILTER", [](expr::Args& a) -> Value {
    if (a.missing(0)) return Value(cmfilter(std::nullopt));
    return Value(cmfilter(a[0].as_str()));
});
const expr::Registrar reg_cmclrfilter("CMCLRFILTER", [](expr::Args&) -> Value {
    return Value(cmfilter(std::nullopt));
});
// With no area open this gives an empty string, where CMFILTER goes through current_or_throw.
const expr::Registrar reg_e_dbfilter("E_DBFILTER", [](expr::Args&) -> Value {
    WorkArea* w = areas().current();
    return Value(w ? w->filter_text() : std::string());
});

}  // namespace

}  // namespace platform::db
