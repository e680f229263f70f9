/*
 * Turns a field number into a two-character code, and copies user-defined fields between memory
 * variables and table columns. fx_ilosc gives the number of slots, and fx_hash1, fx_hash2 and so
 * on name the column of each. Values may come from a second header, so the header table's record
 * pointer moves during the copy; the selected area is put back at the end.
 */
#include "documents/userfields.h"

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"

using namespace platform;

namespace documents {

std::string daj_nr_h(double liczba) {
    if (liczba <= 99) return strzero(liczba, 2);
    // For 103 the letter is 65 + 3 = 68, so the code is 9D.
    return std::string("9") + static_cast<char>(65 + static_cast<int>(liczba - 100));
}

void zap_dod_dane(bool zapis, const Value& cBaza, const Value& cOdn) {
    db::WorkAreas& areas = db::areas();
    const int area = areas.current_area();
    db::WorkArea* nag = db::areas().find("naglowek");
    const uint32_t nag_rec = nag ? nag->recno() : 0;
    const std::string baza = cBaza.is_char() ? cBaza.str() : "NAGLOWEK";
    const double count = memvar::num("fx_ilosc");
    if (count <= 0) return;
    uint32_t found = 0;
    const bool by_ref = cOdn.is_char();
    if (by_ref && nag) {
        db::KeepArea keep(nag, db::KeepArea::kOrder);
        nag->set_order(3);
        // The seek leaves the header table on the record it found, so a read from that table takes
        // its values there.
        if (nag->seek(Value(suite::branch_key() + cOdn.str()))) found = nag->recno();
    }
    db::WorkArea* target = db::areas().find(baza);
    const bool target_is_nag = target && target == nag;
    if (target) {
        areas.select_area(target->number());
        if (target_is_nag && !by_ref) nag->go_to(nag_rec);
        for (int n = 1; n <= static_cast<int>(count); ++n) {
            const std::string num = alltrim(str(n, 10, 0));
            // With fx_hash3 = 12, slot 3 joins the variable w_fx3 to the column F12.
            const double h = memvar::num("fx_hash" + num);
            const std::string column = "F" + alltrim(str(h, 10, 0));
            const int col = target->field_index(column);
            if (col < 0) continue;
            const std::string var = "w_fx" + num;
            if (!zapis) {
                memvar::assign(var, target->get(col));
                continue;
            }
            Value value;
            if (found && nag) {
                const uint32_t here = nag->recno();
                nag->go_to(found);
                int c = nag->field_index(column);
                value = c < 0 ? Value() : nag->get(c);
                // If the target is the header table itself, it must stand on nag_rec again before
                // the put, or the source header would be written instead.
                nag->go_to(target_is_nag ? nag_rec : here);
            } else if (const Value* v = memvar::find(var)) {
                value = *v;
            }
            const Value current = target->get(col);
            // A value of another type than the column's is skipped and the column keeps its
            // content.
            if (value.type() == current.type() || (value.is_char() && current.is_char()))
                target->put(col, value);
        }
    }
    areas.select_area(area);
}

namespace {

const expr::Registrar reg_daj_nr_h("DAJ_NR_H",
                                   [](expr::Args& a) { return Value(daj_nr_h(a[0].as_num())); });
const expr::Registrar reg_zap_dod_dane("ZAP_DOD_DANE", [](expr::Args& a) {
    zap_dod_dane(a[0].as_log(), a[1], a[2]);
    return Value();
});

}  // namespace
}  // namespace documents
