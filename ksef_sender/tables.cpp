// See tables.h.
#include "ksef_sender/tables.h"

#include <cstdio>

#include "platform/core/strings.h"
#include "platform/db/errors.h"
#include "platform/db/locks.h"
#include "platform/db/workarea.h"
#include "platform/fs/paths.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/schema.h"

namespace ksef {

namespace db = platform::db;
using platform::Value;

namespace {

// A record lock given back on every exit.
class RecordLock {
  public:
    RecordLock(db::Table& t, uint32_t rec, const std::string& alias) : t_(t), rec_(rec) {
        db::BusyLock what;
        what.kind = db::BusyLock::Kind::Record;
        what.table = alias;
        what.record = rec;
        held_ = db::retry_lock(what, [&] { return t_.lock_record(rec_); });
    }
    ~RecordLock() {
        if (held_) t_.unlock_record(rec_);
    }
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;
    bool held() const { return held_; }

  private:
    db::Table& t_;
    uint32_t rec_;
    bool held_ = false;
};

int field_of(db::Table& t, const std::string& name, const std::string& alias) {
    int i = t.field_index(name);
    if (i < 0) throw db::FileError(alias, "brak pola " + name);
    return i;
}

}  // namespace

SharedTable::SharedTable(const std::string& path, const std::string& alias) : alias_(alias) {
    area_ = db::areas().open(path, alias, {}, 0, false);
}

SharedTable::~SharedTable() {
    try {
        db::areas().close(area_);
    } catch (...) {
    }
}

uint32_t SharedTable::count() {
    return db::areas().area(area_)->table().record_count();
}

bool SharedTable::deleted(uint32_t rec) {
    db::Table& t = db::areas().area(area_)->table();
    t.go_to(rec);
    return t.deleted();
}

std::string SharedTable::text(uint32_t rec, const std::string& field) {
    db::Table& t = db::areas().area(area_)->table();
    int i = field_of(t, field, alias_);
    t.go_to(rec);
    Value v = t.get(i);
    if (v.is_num()) {
        char out[32];
        std::snprintf(out, sizeof out, "%.15g", v.num());
        return out;
    }
    return v.is_char() ? platform::alltrim(v.str()) : std::string();
}

bool SharedTable::write(uint32_t rec, const std::vector<std::pair<std::string, Value>>& fields) {
    db::WorkArea& a = *db::areas().area(area_);
    db::Table& t = a.table();
    std::vector<int> idx;
    for (const auto& f : fields) idx.push_back(field_of(t, f.first, alias_));
    a.go_to(rec);
    RecordLock lock(t, rec, alias_);
    if (!lock.held()) return false;
    for (size_t k = 0; k < fields.size(); ++k) t.put(idx[k], fields[k].second);
    t.flush_record();
    t.flush();
    return true;
}

bool SharedTable::append(const std::vector<std::pair<std::string, Value>>& fields) {
    db::WorkArea& a = *db::areas().area(area_);
    db::Table& t = a.table();
    std::vector<int> idx;
    for (const auto& f : fields) idx.push_back(field_of(t, f.first, alias_));
    if (!a.append_blank()) return false;
    uint32_t rec = t.recno();
    struct Unlock {
        db::Table& t;
        uint32_t rec;
        ~Unlock() { t.unlock_record(rec); }
    } unlock{t, rec};
    for (size_t k = 0; k < fields.size(); ++k) t.put(idx[k], fields[k].second);
    t.flush_record();
    t.flush();
    return true;
}

QueueTable::QueueTable(const std::string& data_folder)
    : SharedTable(platform::suite::table_file(data_folder, "KSEF_EXP"), "KSEF_EXP") {}

uint32_t QueueTable::find(char branch, const std::string& file) {
    uint32_t n = count();
    for (uint32_t r = 1; r <= n; ++r) {
        if (deleted(r)) continue;
        std::string z = text(r, "zaklad");
        if (z.size() != 1 || z[0] != branch) continue;
        if (platform::fs::same_name(text(r, "plik"), file)) return r;
    }
    return 0;
}

namespace {

std::string received_table_path(const std::string& ksef_folder) {
    if (!platform::suite::table_exists(ksef_folder, "DOKI_IMP")) {
        const platform::suite::TableSchema* schema = platform::suite::find_schema("DOKI_IMP");
        if (!schema) throw db::FileError("DOKI_IMP", "brak opisu tabeli");
        platform::suite::create_table(ksef_folder, *schema);
    }
    return platform::suite::table_file(ksef_folder, "DOKI_IMP");
}

}  // namespace

ReceivedTable::ReceivedTable(const std::string& ksef_folder)
    : SharedTable(received_table_path(ksef_folder), "DOKI_IMP") {}

bool ReceivedTable::has(const std::string& ksef_number) {
    uint32_t n = count();
    for (uint32_t r = 1; r <= n; ++r)
        if (!deleted(r) && text(r, "nr_ksef") == ksef_number) return true;
    return false;
}

}  // namespace ksef
