// Delivery dates of sales documents. A kind's `dostawa` setting says how a header gets its
// delivery date: 0 the document date, 1 the document date on fiscal kinds, 2 none (the goods
// leave later through delivery documents), 3 none on fiscal kinds; offers (stock code "6") and
// orders ("7") keep what they have. Every routine gives back the work areas it visits.
#include "warehouse/delivery_dates.h"

#include <optional>

#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/toolkit/progress.h"

using namespace platform;

namespace warehouse {
namespace {

// The kind's record: the current one of the area, or the kind sought in its order 1.
db::WorkArea* kind_record(const Value& dok, std::string_view alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) return nullptr;
    if (dok.is_char()) {
        w->set_order(1);
        if (!w->seek(Value(memvar::text("p_przds") + memvar::text("p_zkld") + dok.str())))
            return nullptr;
    }
    if (w->eof()) return nullptr;
    return w;
}

}  // namespace

Value daj_d_dost(const Value& dok, Date data, Value& dost, bool edycja, bool valid) {
    Date wynik = dost.is_date() ? dost.date() : Date();
    if (!edycja) {
        db::WorkArea* d = db::areas().find("dokument");
        db::KeepArea keep(d, db::KeepArea::kOrderRecord);
        if (db::WorkArea* k = d ? kind_record(dok, "dokument") : nullptr) {
            const int dostawa = static_cast<int>(db::field_num(*k, "dostawa"));
            const std::string mag = db::field_text(*k, "magazyn");
            const bool fisk = db::field_text(*k, "fiskalny") == "1";
            const bool oferta = mag == "6" || mag == "7";
            if (valid) {
                if (!oferta) wynik = dostawa == 0 || dostawa == 1 ? data : Date();
            } else if ((dostawa == 0 && !oferta) || (dostawa == 1 && fisk)) {
                wynik = data;
            } else if ((dostawa == 2 && !oferta) || (dostawa == 3 && fisk)) {
                wynik = Date();
            }
        }
    }
    if (!valid) return Value(wynik);
    dost = Value(wynik);
    return Value(true);
}

int daj_w_dost(const Value& dok, const Value& alias) {
    const std::string a = alias.is_char() ? rtrim(alias.str()) : std::string("DOKUMENT");
    db::WorkArea* w = db::areas().find(a);
    db::KeepArea keep(w, db::KeepArea::kOrderRecord);
    db::WorkArea* k = w ? kind_record(dok, a) : nullptr;
    return k ? static_cast<int>(db::field_num(*k, "dostawa")) : 0;
}

bool wysw_d_dost(bool parag) {
    const int row = parag ? 3 : 4;
    term::devpos(row, 53);
    term::devout("Data dostawy ");
    term::devpos(row, 66);
    term::devout_value(memvar::value("_data_dost"), term::k_bold(Value(0), Value(38)));
    return true;
}

bool ddost2tym(const Value& stara, const Value& nowa) {
    if (stara.equal(nowa)) return true;
    db::WorkArea* t = db::areas().find("tymczas");
    if (!t) return true;
    db::KeepArea keep(t, db::KeepArea::kAll);
    db::areas().select_area(t->number());
    const int f = db::field_at(*t, "data_dost");
    const uint32_t n = t->table().record_count();
    std::optional<tk::ProgressBar> bar;
    if (n > 10) bar.emplace("wpisywanie nowej daty dostawy do pozycji dokumentu...");
    uint32_t done = 0;
    for (t->go_top(); !t->eof(); t->skip(1)) {
        t->put(f, nowa);
        if (bar) bar->step(++done, n);
    }
    t->table().flush_record();
    return true;
}

}  // namespace warehouse
