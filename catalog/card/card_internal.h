// Helpers shared by the goods card's routines: deleted records kept out of seeks for a scope,
// the branch's key prefixes, the fiscal-key warehouse part and small readers of the current
// record of a work area by field name.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "catalog/card/card.h"
#include "catalog/catalog.h"
#include "platform/core/strings.h"
#include "platform/core/value.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"

namespace goods::card_detail {

// Keeps records marked deleted out of seeks and skips for the time of a scope: a deleted card
// must never be found as a duplicate, counted or changed again.
class DeletedHidden {
  public:
    DeletedHidden() : old_(platform::db::set_deleted(true)) {}
    ~DeletedHidden() { platform::db::set_deleted(old_); }
    DeletedHidden(const DeletedHidden&) = delete;
    DeletedHidden& operator=(const DeletedHidden&) = delete;

  private:
    bool old_;
};

// The work area of an open table by alias; a RuntimeError naming it when it is not open.
platform::db::WorkArea& area(std::string_view alias);

// Field readers of the current record.
inline std::string ftext(platform::db::WorkArea& w, std::string_view f) {
    return platform::db::field_text(w, f);
}
inline double fnum(platform::db::WorkArea& w, std::string_view f) {
    return platform::db::field_num(w, f);
}

// The goods code padded to the width of material (13).
inline std::string code13(std::string_view c) {
    return platform::padr(c, 13);
}

// The PLU and fiscal-name orders of STAN_MAG and their warehouse part.
inline constexpr int kOrderPlu = 7;
inline constexpr int kOrderFiscalName = 8;
inline constexpr int kOrderBarcode = 9;
// The warehouse part of a fiscal key: the warehouse as 3 characters when PLU numbers are kept
// per warehouse (p_unik_plu), else three blanks.
std::string fiscal_wh_part(int nMag);
// _pl(przeds + zaklad + "11" + warehouse part).
std::string fiscal_prefix(int nMag);
// A PLU number as stored: right-aligned in the width of plu.
std::string plu_text(double n);
// The width of a field of STAN_MAG.
int stan_mag_width(std::string_view field);

// Whether a work area is at a record of the current enterprise and branch.
bool of_branch(platform::db::WorkArea& w);

// The screen's row count (_DefRows).
int def_rows();

// The value of the active input field, or nil outside a read.
platform::Value active_value();

}  // namespace goods::card_detail

namespace goods::card_detail {

// Marks a step between two changes of tables.
inline void step(std::string_view name) {
    goods_change_step(name);
}

}  // namespace goods::card_detail

namespace goods::card_detail {

// The completions of changes a dead station left (pending_change.h), by kind.
bool complete_deletion(std::map<std::string, std::string>& values);
bool complete_code_change(std::map<std::string, std::string>& values);

}  // namespace goods::card_detail
