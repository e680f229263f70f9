// The helpers of the goods card's routines (card_internal.h).
#include "catalog/card/card_internal.h"
#include "catalog/catalog.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/suite/current.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "stock/stock.h"

using namespace platform;

namespace goods::card_detail {

// For tables that must be open; where a table may be absent, save_card calls find itself and tests
// for null.
db::WorkArea& area(std::string_view alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw RuntimeError(upper_ascii(alias), "the table is not open");
    return *w;
}

// Both branches give three characters, so the key keeps its length: warehouse 7 becomes "  7".
std::string fiscal_wh_part(int nMag) {
    return memvar::log("p_unik_plu") ? str(nMag, 3, 0) : std::string(3, ' ');
}

std::string fiscal_prefix(int nMag) {
    return text::_pl(suite::branch_key() + std::string(stock::kCardFilt) + fiscal_wh_part(nMag));
}

int stan_mag_width(std::string_view field) {
    return db::field_width(stock::stan_mag(), field);
}

// str pads to 20, so the blanks are trimmed before padding to the field's width. Zero gives "0",
// not blanks; write_fields handles that case itself.
std::string plu_text(double n) {
    return padl(alltrim(str(e_int(n), 20, 0)), stan_mag_width("plu"));
}

// A table without przeds is matched on zaklad alone.
bool of_branch(db::WorkArea& w) {
    return !w.eof() && (!db::has_field(w, "przeds") || ftext(w, "przeds") == suite::przeds()) &&
           ftext(w, "zaklad") == suite::zaklad();
}

// Rows count from 0, hence the + 1: a maxrow of 24 means 25 rows.
int def_rows() {
    return static_cast<int>(memvar::num("_DefRows", term::maxrow() + 1));
}

Value active_value() {
    tk::GetPtr g = tk::getactive();
    return g ? g->var_get() : Value();
}

}  // namespace goods::card_detail
