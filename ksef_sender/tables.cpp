// See tables.h.
#include "platform/core/numfmt.h"
#include "ksef_sender/tables.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/db/errors.h"
#include "platform/db/holds.h"
#include "platform/db/locks.h"
#include "platform/db/workarea.h"
#include "platform/fs/paths.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/folders.h"
#include "platform/suite/schema.h"

namespace ksef {

namespace db = platform::db;
using platform::Value;

namespace {

// A record lock given back on every exit.
class RecordLock {
  public:
    // Takes the lock (retried for the lock policy's time); held() tells whether it was given.
    RecordLock(db::Table& t, uint32_t rec, const std::string& alias) : t_(t), rec_(rec) {
        db::BusyLock what;
        what.kind = db::BusyLock::Kind::Record;
        what.table = alias;
        what.record = rec;
        held_ = db::retry_lock(what, [&] { return t_.lock_record(rec_); });
    }
    // Takes over the lock of a record this process has locked already (an appended one).
    RecordLock(db::Table& t, uint32_t rec) : t_(t), rec_(rec), held_(true) {}
    // Unlocking writes the record's pending change first: write_locked leaves none, or none
    // that can be written (the change it failed to write was put back); a failure here stays
    // here, as an exception from a destructor would end the program.
    ~RecordLock() {
        if (!held_) return;
        try {
            t_.unlock_record(rec_);
        } catch (...) {
        }
    }
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;
    bool held() const { return held_; }

  private:
    db::Table& t_;
    uint32_t rec_;
    bool held_ = false;
};

// Puts the fields into the current record (locked) and writes it. When that fails the record
// as it was is written back (its keys unchanged, the index is not touched), so that no failed
// change stays pending to be tried again at the unlock or the close; the error goes on to the
// caller, who keeps what was to be written for a later pass.
void write_locked(db::Table& t, const std::vector<int>& idx,
                  const std::vector<std::pair<std::string, Value>>& fields) {
    const std::string stored(t.image());
    try {
        for (size_t k = 0; k < fields.size(); ++k) t.put(idx[k], fields[k].second);
        t.flush_record();
        t.flush();
    } catch (...) {
        try {
            t.put_image(stored);
            t.flush_record();
        } catch (...) {
        }
        throw;
    }
}

int field_of(db::Table& t, const std::string& name, const std::string& alias) {
    int i = t.field_index(name);
    if (i < 0) throw db::FileError(alias, "brak pola " + name);
    return i;
}

}  // namespace

SharedTable::SharedTable(const std::string& path, const std::string& alias) : alias_(alias) {
    area_ = db::areas().open(path, alias, {}, 0, false);
}

// A row write that failed put the record back (write_locked) and told why; when even that
// cannot be written the table is closed all the same, so that the next pass opens it afresh.
SharedTable::~SharedTable() {
    try {
        db::areas().close_surely(area_);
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
        return platform::printf_number(v.num(), 'g', 15);
    }
    if (v.is_date()) return platform::dtos(v.date());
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
    write_locked(t, idx, fields);
    return true;
}

bool SharedTable::append(const std::vector<std::pair<std::string, Value>>& fields) {
    db::WorkArea& a = *db::areas().area(area_);
    db::Table& t = a.table();
    std::vector<int> idx;
    for (const auto& f : fields) idx.push_back(field_of(t, f.first, alias_));
    if (!a.append_blank()) return false;
    RecordLock lock(t, t.recno());
    write_locked(t, idx, fields);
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

uint32_t QueueTable::find_number(const std::string& number) {
    uint32_t n = count();
    for (uint32_t r = 1; r <= n; ++r)
        if (!deleted(r) && text(r, "nr_ksef") == number) return r;
    return 0;
}

HeaderTable::HeaderTable(const std::string& data_folder)
    : SharedTable(platform::suite::table_file(data_folder, "NAGLOWEK"), "NAGLOWEK") {}

uint32_t HeaderTable::find(const std::string& enterprise, char branch,
                           const std::string& reference, bool* gone) {
    if (gone) *gone = false;
    std::string ref = platform::alltrim(reference);
    if (ref.empty() || ref.size() > 6) return 0;
    db::WorkArea& a = *db::areas().area(area_);
    // Order 3: przeds + zaklad + odnosnik.
    if (!a.set_order(3)) throw db::FileError(alias_, "brak indeksu odnosnikow");
    std::string key = platform::suite::normalise_enterprise_code(enterprise) +
                      std::string(1, branch) + std::string(6 - ref.size(), ' ') + ref;
    // The order keeps a deleted header too: a document deleted is no header to find.
    bool deleted = false;
    for (a.seek(Value(key)); !a.eof(); a.skip(1)) {
        const uint32_t rec = a.recno();
        if (text(rec, "odnosnik") != ref || text(rec, "zaklad") != std::string(1, branch) ||
            text(rec, "przeds") != platform::alltrim(key.substr(0, key.size() - 7)))
            break;
        if (!SharedTable::deleted(rec)) return rec;
        deleted = true;
        a.go_to(rec);
    }
    if (gone) *gone = deleted;
    return 0;
}

bool HeaderTable::write_guarded(uint32_t rec,
                                const std::vector<std::pair<std::string, Value>>& fields) {
    db::AreaGuard current(area_);
    db::areas().area(area_)->go_to(rec);
    db::SemaphoreHold semaphore(false);
    if (!semaphore) return false;
    return write(rec, fields);
}

std::unique_ptr<db::SemaphoreHold> HeaderTable::hold(uint32_t rec) {
    db::AreaGuard current(area_);
    db::areas().area(area_)->go_to(rec);
    auto held = std::make_unique<db::SemaphoreHold>(false);
    if (!*held) return nullptr;
    return held;
}

EnterpriseRecord enterprise_of(const std::string& data_folder) {
    std::filesystem::path folder = std::filesystem::path(data_folder).lexically_normal();
    if (folder.filename().empty()) folder = folder.parent_path();
    const std::string config = folder.parent_path().string();
    const std::string name = folder.filename().string();
    if (!platform::suite::table_exists(config, "PRZEDS"))
        throw db::FileError("PRZEDS", "brak tabeli przedsiebiorstw w folderze " + config);
    // The folder rule of the program (PRZEDS->katalog, else "P" + the code).
    platform::suite::_kat_ini(config);
    SharedTable t(platform::suite::table_file(config, "PRZEDS"), "PRZEDS_KSEF");
    for (uint32_t r = 1; r <= t.count(); ++r) {
        if (t.deleted(r)) continue;
        std::string code = platform::suite::normalise_enterprise_code(t.text(r, "przeds"));
        if (code.empty()) continue;
        std::string own = platform::suite::enterprise_folder_name(code);
        std::replace(own.begin(), own.end(), '\\', '/');
        if (!platform::fs::same_name(own, name)) continue;
        return {code, t.text(r, "nip"), t.text(r, "ksef_srod")};
    }
    throw db::FileError("PRZEDS", "zadne przedsiebiorstwo nie ma folderu danych " + name);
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
