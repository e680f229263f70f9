// Fields of the current record of a work area by name, for the stock routines. An unknown
// field name is an error that names it (never a silent no-op).
#pragma once

#include <string>
#include <string_view>

#include "platform/core/value.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"

namespace stock::detail {

class Rec {
  public:
    explicit Rec(platform::db::WorkArea& w) : w_(w) {}
    platform::Value get(std::string_view name) const { return w_.get(index(name)); }
    std::string text(std::string_view name) const { return get(name).as_str(); }
    double num(std::string_view name) const { return get(name).as_num(); }
    bool log(std::string_view name) const { return get(name).as_log(); }
    void put(std::string_view name, const platform::Value& v) { w_.put(index(name), v); }
    bool has(std::string_view name) const { return w_.field_index(name) >= 0; }
    // The declared width of a field.
    int width(std::string_view name) const;
    platform::db::WorkArea& area() const { return w_; }

  private:
    int index(std::string_view name) const;
    platform::db::WorkArea& w_;
};

// Marks a changed card (imp_status from GET_IMPORT(.F.)) or analytic record (imp_status 0);
// both get an empty stat_kwar.
void mark_changed(Rec& r);

// p_przds + p_zkld as stored.
std::string branch();

// Whether the current record is of the branch, of a kind, goods item and warehouse (exact).
bool is_record_of(const Rec& r, std::string_view filt, std::string_view material, int magazyn);

// Keeps records marked deleted out of seeks and skips for the time of a scope: a deleted card
// or analytic record must never be found, counted or changed again.
class DeletedHidden {
  public:
    DeletedHidden() : old_(platform::db::set_deleted(true)) {}
    ~DeletedHidden() { platform::db::set_deleted(old_); }
    DeletedHidden(const DeletedHidden&) = delete;
    DeletedHidden& operator=(const DeletedHidden&) = delete;

  private:
    bool old_;
};

// Puts a work area's record pointer back (end of file included) when the scope ends.
class RecordBack {
  public:
    explicit RecordBack(platform::db::WorkArea& w) : w_(w), rec_(w.recno()), eof_(w.eof()) {}
    ~RecordBack() { back(); }
    void back() { w_.go_to(eof_ ? w_.table().record_count() + 1 : rec_); }
    RecordBack(const RecordBack&) = delete;
    RecordBack& operator=(const RecordBack&) = delete;

  private:
    platform::db::WorkArea& w_;
    uint32_t rec_;
    bool eof_;
};

}  // namespace stock::detail
