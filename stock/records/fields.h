// Small helpers of the stock routines: the current record of a work area read and written by
// field name (an unknown name is an error naming table and field), the change marks, and the
// test that a record belongs to a goods item and warehouse of the branch.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/value.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"

namespace stock::detail {

class Rec {
  public:
    explicit Rec(platform::db::WorkArea& w) : w_(w) {}
    platform::Value get(std::string_view name) const { return platform::db::field_value(w_, name); }
    std::string text(std::string_view name) const {
        return platform::db::field_text_at(w_, platform::db::field_at(w_, name));
    }
    double num(std::string_view name) const {
        return platform::db::field_num_at(w_, platform::db::field_at(w_, name));
    }
    bool log(std::string_view name) const { return get(name).as_log(); }
    void put(std::string_view name, const platform::Value& v) {
        platform::db::put_field(w_, name, v);
    }
    int width(std::string_view name) const { return platform::db::field_width(w_, name); }
    platform::db::WorkArea& area() const { return w_; }

  private:
    platform::db::WorkArea& w_;
};

// Marks a changed card (imp_status from GET_IMPORT(.F.)) or analytic record (imp_status 0);
// both get an empty stat_kwar.
void mark_changed(Rec& r);

// Whether the current analytic record may be deleted as empty: no quantity on hand and none
// held by a document being edited (zdjety).
inline bool empty_lot(const Rec& r) {
    return r.num("ilosc") == 0 && r.num("zdjety") == 0;
}

// Whether the current record is of the branch, of a kind, goods item and warehouse (exact).
bool is_record_of(const Rec& r, std::string_view filt, std::string_view material, int magazyn);
// The same with the branch's enterprise and branch codes given (a walk over many records asks
// them once).
bool is_record_of(const Rec& r, std::string_view filt, std::string_view material, int magazyn,
                  std::string_view przeds, std::string_view zaklad);

// The positions of the fields a walk over the records of STAN_MAG reads, found once for the
// walk instead of by name at each record.
struct StockFields {
    explicit StockFields(platform::db::WorkArea& w);
    int filt, material, magazyn, przeds, zaklad, ilosc, cena;
};
// is_record_of by those positions.
bool is_record_of(platform::db::WorkArea& w, const StockFields& f, std::string_view filt,
                  std::string_view material, int magazyn, std::string_view przeds,
                  std::string_view zaklad);

// The texts a walk over the lots of one goods item and warehouse finds in the numeric fields it
// tests, as this program writes them: a field holding just that text has that value and is not
// read as a number; any other text (another writer's spacing, a fraction) is read as before.
// With them the bytes from the enterprise to the warehouse a lot of the walk holds, when those
// fields lie one after another: a record holding just them is of the walk.
struct LotWalkTexts {
    LotWalkTexts(platform::db::WorkArea& w, const StockFields& f, std::string_view filt,
                 std::string_view material, int magazyn, std::string_view przeds,
                 std::string_view zaklad);
    std::string magazyn;  // the warehouse
    std::string zero;     // a quantity of nothing
    std::string leading;  // the five fields' bytes (empty: not known)
    size_t leading_at = 0;
};
// is_record_of by those positions, the record's bytes and the warehouse compared as written
// first.
bool is_record_of(platform::db::WorkArea& w, const StockFields& f, const LotWalkTexts& texts,
                  std::string_view filt, std::string_view material, int magazyn,
                  std::string_view przeds, std::string_view zaklad);
// CZY_TEN_SAM of a walk over the lots of STAN_MAG of one goods item and warehouse (whose fields
// and texts the walk found, with the branch's enterprise and branch codes): whether the record
// after the current one is a lot of them; the pointer comes back.
bool next_is_lot_of(const StockFields& f, const LotWalkTexts& texts, std::string_view material,
                    int magazyn, std::string_view przeds, std::string_view zaklad);
// Whether the quantity of the record w shows is nothing.
bool no_quantity(platform::db::WorkArea& w, const StockFields& f, const LotWalkTexts& texts);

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

// A table seen whole while the scope lasts: the filter of the caller's list (goods in stock, a
// warehouse, the operator's warehouses) and the scopes of the order in force are lifted, and
// given back, with that order, when the scope ends. For the look-ups and sums of a routine
// called from a list, which must not pass over the records the list hides.
class WholeTable {
  public:
    explicit WholeTable(platform::db::WorkArea& w);
    ~WholeTable();
    WholeTable(const WholeTable&) = delete;
    WholeTable& operator=(const WholeTable&) = delete;

  private:
    platform::db::WorkArea& w_;
    std::string filter_;
    platform::db::KeepArea scopes_;
};

}  // namespace stock::detail
