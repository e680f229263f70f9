// A substitute put into the current line of a sales document (TYMCZAS): WPR_ZAMIENNIK from
// the line's quantity check when the goods lack stock, WPR_ZAM_1 from the item browse (Ctrl+Y).
// The line's former goods are given back through the line's deletion (kept as an empty line),
// and the line takes the substitute's goods card fields; both stock records stay locked under
// the stock table's semaphore while the line changes.
#include <functional>
#include <memory>
#include "catalog/catalog.h"
#include "goods/goods.h"

#include "goods/substitutes/substitutes.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "sales/sales.h"

using namespace platform;

namespace goods {

namespace {

bool sp_ceny() {
    return memvar::log("sp_ceny", false);
}

db::WorkArea& table(const char* alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw RuntimeError(alias, std::string("the table ") + alias + " is not open");
    return *w;
}

std::string line_key(db::WorkArea& t) {
    return padr(db::field_text(t, "material"), 13) +
           str(sp_ceny() ? db::field_num(t, "cena") : 0.0, 13, 2) +
           str(db::field_num(t, "magazyn"), 3, 0);
}

std::string card_seek(const std::string& key) {
    return text::_pl(suite::przeds() + suite::zaklad() + "11" + key.substr(0, 13) +
                     str(e_round(val(key.substr(13, 13)), 2), 13, 2) + key.substr(26, 3));
}

void not_found(const char* what, const std::string& key) {
    std::string first = std::string(what) + alltrim(key.substr(0, 13));
    if (sp_ceny()) first += " o cenie: " + alltrim(key.substr(13, 13));
    tk::kom3(
        Value::array({Value(first), Value("w magazynie: " + alltrim(key.substr(26, 3)) + " !")}), 0,
        0, 3);
}

// The line's part in the VAT totals set for a line counted as new.
void line_counted_as_new(db::WorkArea& t) {
    Value* tab = memvar::find("tab_fast");
    if (!tab || !tab->is_array() || tab->arr().size() < 4) return;
    Array& a = tab->arr();
    const Value* os = memvar::find("os_panstwo");
    const bool oss = os && os->is_char() && !alltrim(os->str()).empty();
    a[0] = Value(0.0);
    a[1] = Value(0.0);
    a[2] = oss ? db::field_value(t, "id_st_oss") : db::field_value(t, "vat_symbol");
    if (oss) a[3] = Value(db::field_text(t, "grupa") == "u" ? "U" : "D");
}

// The goods fields of the substitute's card (STAN_MAG current) into the line, its name with
// them: the item browse's name line reads it from the line.
void take_substitute(db::WorkArea& t, db::WorkArea& m, double ilosc) {
    for (const char* f : {"material", "grupa", "cena", "magazyn", "vat_symbol", "jm"})
        db::put_field(t, f, db::field_value(m, f));
    db::put_field(t, "nazwa_mat", db::field_value(m, "nazwa_mat"));
    db::put_field(t, "czy_recep",
                  Value(!sp_ceny() && !alltrim(db::field_text(m, "skladniki")).empty() &&
                        db::field_num(m, "typ_rec") == 2));
    db::put_field(t, "ilosc", Value(ilosc, 13, 5));
    db::put_field(t, "cena_sp", sales::odczyt_z_mag("cena"));
    t.table().flush_record();
}

// The common run of both: chosen substitute, both cards held, the line's former goods given
// back and the substitute's taken. `change` does the line's part with STAN_MAG on the
// substitute's card; its result is the routine's.
bool replace_line(int nZamieniac, bool second_semaphore,
                  const std::function<bool(db::WorkArea& t, db::WorkArea& m)>& change) {
    db::WorkArea& t = table("tymczas");
    if (memvar::num("sp_zamien") != 2 || alltrim(db::field_text(t, "material")).empty())
        return false;
    if (nZamieniac != 2 &&
        !(nZamieniac == 1 && tk::decyzja(true, Value("Chcesz wybrac` zamiennik dla towaru?"))))
        return false;
    db::SavedAreas saved;
    saved.save("TYMCZAS", t.order_number());
    const std::string own = line_key(t);
    std::string chosen;
    if (!daj_zamiennik(own, chosen)) return false;
    Value stock_state;
    db::zap_obszar(stock_state, "STAN_MAG", 2);  // left on order 2
    db::WorkArea& m = table("stan_mag");
    if (!m.seek(Value(card_seek(chosen)))) {
        not_found("Nie znaleziono zamienika: ", chosen);
        return false;
    }
    db::AreaGuard g(m.number());
    const uint32_t substitute = m.recno();
    const db::SemaphoreHold sem(true);
    if (!sem || !db::_rec_lock(substitute)) return false;
    bool result = false;
    if (!m.seek(Value(card_seek(own)))) {
        not_found("Nie znaleziono towaru zamienika: ", own);
    } else {
        std::unique_ptr<db::SemaphoreHold> again;
        if (second_semaphore) again = std::make_unique<db::SemaphoreHold>(true);
        const uint32_t former = m.recno();
        if ((!again || *again) && db::_rec_lock(former)) {
            m.go_to(substitute);
            result = change(t, m);
            m.go_to(former);
        }
    }
    m.go_to(substitute);
    db::_db_unlock(0);
    return result;
}

}  // namespace

bool wpr_zamiennik(int nZamieniac, double old_il, bool lBlSemTow) {
    db::WorkArea& t = table("tymczas");
    const double kept = db::field_num(t, "ilosc");
    return replace_line(nZamieniac, lBlSemTow, [&](db::WorkArea& tt, db::WorkArea& m) {
        db::put_field(tt, "ilosc", Value(old_il, 13, 5));
        tt.table().flush_record();
        if (!sales::del_poz_sp(true)) {
            db::put_field(tt, "ilosc", Value(kept, 13, 5));
            tt.table().flush_record();
            return false;
        }
        take_substitute(tt, m, kept);
        line_counted_as_new(tt);
        return true;
    });
}

bool wpr_zam_1(int nZamieniac) {
    db::WorkArea& t = table("tymczas");
    const double kept = db::field_num(t, "ilosc");
    return replace_line(nZamieniac, true, [&](db::WorkArea& tt, db::WorkArea& m) {
        Value line;
        {
            db::AreaGuard g(tt.number());
            line = db::read_rekord();
        }
        if (!sales::del_poz_sp(true)) {
            db::put_field(tt, "ilosc", Value(kept, 13, 5));
            tt.table().flush_record();
            return false;
        }
        take_substitute(tt, m, kept);
        bool ok = kept == 0;
        if (!ok) {
            db::AreaGuard g(tt.number());
            ok = sales::s_ok_ilosc(0, false, 0, false, false);
        }
        if (!ok) {
            // the former goods back on the line, and their quantity booked off stock again
            db::AreaGuard g(tt.number());
            db::write_rekord(line);
            tt.table().flush_record();
            if (kept > 0 && !sales::s_ok_ilosc(0, false, 0, true, false)) {
                db::put_field(tt, "ilosc", Value(0.0, 13, 5));
                tt.table().flush_record();
            }
        }
        line_counted_as_new(tt);
        return ok;
    });
}

}  // namespace goods
