// The recomputation of a value correction's lines by the header's percent or amount of change
// (PRZEL_KOR_CEN, PRZEL_KW_KOR): every line's sale price is its price in the corrected
// document moved by the signed share (plus for a price rise, minus otherwise), rounded by
// itself, and the line is valued again. The header amount _bonifik_n then shows the change the
// rounded prices actually reached, so no line takes a remainder.
#include <cmath>
#include <functional>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "sales/rules/others.h"
#include "sales/rules/rules.h"
#include "sales/sales.h"

using namespace platform;

namespace sales {

namespace {

const char* const kQuestion = "Czy przeliczyc` fakture` wg nowych cen ?";

bool too_much() {
    tk::kom3(Value::array({Value("Kwota obnix`enia jest wie`ksza od sumy wartos`ci."),
                           Value("Przeliczenie nie nasta`pi !")}),
             0, 0, 3);
    return false;
}

db::WorkArea& corrected_header() {
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) throw RuntimeError("NAGLOWEK", "the header of the corrected document is not open");
    return *n;
}

// Every line priced from its price in the corrected document by the signed share and valued
// again; on_line sees each line after its valuation. The current line comes back.
void reprice_lines(double share, const std::function<void(db::WorkArea&)>& on_line) {
    db::WorkArea& t = *db::areas().find("tymczas");
    const uint32_t rec = t.recno();
    for (t.go_top(); !t.eof(); t.skip(1)) {
        const double old_cena = db::field_num(t, "old_cena");
        db::put_field(t, "cena_sp", Value(old_cena + e_round(old_cena * share, 2), 13, 2));
        _oblicz(Value(6), Value(true));
        if (on_line) on_line(t);
    }
    t.go_to(rec);
}

// The amount of the change on the header's discount line, when the header shows one.
void show_amount() {
    if (!memvar::log("_czy_jest")) return;
    const bool parag = memvar::log("czy_parag");
    term::devpos(parag ? 5 : 6, parag ? 58 : 20);
    term::devoutpict(memvar::value("_bonifik_n"), memvar::text("pt_wart_s"),
                     term::k_bold(Value(0.0), Value(38.0)));
}

double sign() {
    return memvar::num("_faktura") == 13 ? 1 : -1;
}

}  // namespace

bool przel_kor_cen() {
    if (!tk::decyzja(true, Value(kQuestion))) return false;
    const Value okno = tk::kom4(Value("przetwarzanie..."));
    db::WorkArea& n = corrected_header();
    const bool netto = memvar::log("_czy_vat");
    const double wartosc = db::field_num(n, "wartosc");
    const double base = wartosc + (netto ? 0 : db::field_num(n, "kw_podatku"));
    const double kwota = e_round(base * memvar::num("_bon_proc") / 100, 2);
    bool result = true;
    if (wartosc < kwota && memvar::num("_faktura") != 13) {
        memvar::assign("_bonifik_n", Value(0.0, 15, 2));
        result = too_much();
    } else {
        memvar::assign("_bonifik_n", Value(0.0, 15, 2));
        reprice_lines(sign() * memvar::num("_bon_proc") / 100, {});
        daj_wart_vat("sp_kor", true);
        const double change =
            memvar::num("global_wart") + (netto ? 0 : memvar::num("global_podat"));
        memvar::assign("_bonifik_n", Value(std::fabs(change), 15, 2));
        przel_bon(true);
        show_amount();
    }
    tk::zwin(okno);
    return result;
}

bool przel_kw_kor() {
    if (!tk::decyzja(true, Value(kQuestion))) return false;
    const Value okno = tk::kom4(Value("przetwarzanie..."));
    db::WorkArea& n = corrected_header();
    const double wartosc = db::field_num(n, "wartosc");
    // The amount and the line prices are in the document's basis: on a document priced from
    // gross its share and the change reached are taken of the gross value, though the amount is
    // refused against the net value as by percent.
    const double base = wartosc + (memvar::log("_czy_vat") ? 0 : db::field_num(n, "kw_podatku"));
    const double kwota = memvar::num("_bonifik_n");
    bool result = true;
    if (wartosc < kwota && memvar::num("_faktura") != 13) {
        result = too_much();
    } else if (base == 0) {
        // No value to take a share of: nothing to recompute.
        result = false;
    } else {
        double new_value = 0;
        reprice_lines(sign() * kwota / base, [&](db::WorkArea& t) {
            new_value += e_round(db::field_num(t, "ilosc") * db::field_num(t, "cena_sp"), 2);
        });
        memvar::assign("_bonifik_n", Value(e_round(std::fabs(base - new_value), 2), 15, 2));
        show_amount();
        daj_wart_vat("sp_kor", true);
        przel_bon(true);
    }
    tk::zwin(okno);
    return result;
}

namespace {
const expr::Registrar reg_przel_kor_cen("PRZEL_KOR_CEN",
                                        [](expr::Args&) { return Value(przel_kor_cen()); });
const expr::Registrar reg_przel_kw_kor("PRZEL_KW_KOR",
                                       [](expr::Args&) { return Value(przel_kw_kor()); });
}  // namespace

}  // namespace sales
