// The bulk VAT-rate change: the new rate entered once, then every chosen goods card gets it;
// sale prices kept gross are recomputed so their net value stays, and with price history the
// card's analytic records get the new symbol too. A card that already has the new rate keeps
// its prices, so a second run over cards a stopped run reached changes nothing in them.
#include <string>

#include "goods/bulk/bulk.h"
#include "goods/bulk/bulk_internal.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/operators.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace goods::bulk {

namespace {

// The rate whose symbol or description is the typed text ("" when none).
std::string rate_of_text(const std::string& typed) {
    const std::string t = upper_ascii(alltrim(typed));
    for (const suite::VatRate& r : suite::vat_rates())
        if (upper_ascii(r.symbol) == t || upper_ascii(alltrim(r.opis)) == t) return r.symbol;
    return {};
}

}  // namespace

bool zm_stvat() {
    memvar::PrivateScope scope;
    declare_selection(scope, ".ZMV");
    scope.declare("st_VAT_2", Value(" "));
    if (suite::blokada(5)) return true;
    Run run{"Zmiana stawek VAT w magazynie",
            "Zmiana stawek VAT w magazynach",
            ".ZMV",
            block([] { return Value(zmien_stawke()); }),
            block([] { return Value(przed_wyk()); }),
            block([] { return Value(po_wyk()); })};
    return run_selection(run);
}

bool przed_wyk() {
    const Value old_set = term::k_set_zestaw(Value(38));
    Value symbol("C");
    Value opis(padr(suite::getopsptu(Value("C")), 10));
    bool result = false;
    {
        tk::WindowGuard window(
            tk::_rozwin(-2, 10, 28, 13, 61, "Wprowadx` nowa` stawke`", Value(38)));
        term::devpos(12, 31);
        term::devout(text::_p("Nowa stawka VAT:"));
        tk::statline("F2-Lista,Enter/Ctrl_W-Wyjs`cie z potwierdzeniem,Esc-Wyjs`cie");
        const Value f2 = block([&] {
            if (suite::dobry_vat(symbol, true, Value(false))) {
                opis = Value(padr(suite::getopsptu(symbol), 10));
                if (tk::GetPtr g = tk::getactive()) g->update_buffer();
            }
            return Value();
        });
        const Value check = block([&] {
            const std::string s = rate_of_text(opis.as_str());
            if (!s.empty()) symbol = Value(s);
            const bool ok = suite::dobry_vat(symbol, true, Value(true));
            if (ok) opis = Value(padr(suite::getopsptu(symbol), 10));
            return Value(ok);
        });
        int opcja = 1;
        do {
            const Value previous = term::setkey(term::K_F2, f2);
            tk::read_par(12, 48, opis, Value("XXXXXXXXXX"), check);
            term::setkey(term::K_F2, previous);
        } while (!tk::inc_opcje(opcja, 1, 3));
        if (term::lastkey() != term::K_ESC) {
            memvar::assign("st_VAT_2", symbol);
            result = tk::decyzja(true, Value("Chcesz przeprowadzic` konwersje` stawek VAT?"));
        }
        tk::statline(-1);
    }
    term::k_set_zestaw(old_set);
    if (result) {
        db::AreaGuard g(stan_mag().number());
        result = db::_file_lock();
    }
    return result;
}

bool zmien_stawke() {
    db::WorkArea& s = stan_mag();
    const std::string nowa = memvar::text("st_VAT_2");
    if (nowa == " " || nowa.empty()) return true;
    const Value stara = db::field_value(s, "vat_symbol");
    if (db::field_value(s, "czy_brut").as_log(false) && stara.as_str() != nowa) {
        const bool exact = memvar::value("sp_stawki").is_log() ? memvar::log("sp_stawki")
                                                               : memvar::num("sp_stawki", 1) != 2;
        const double share = suite::stbr(stara, exact);
        const double proc = suite::getprocptu(Value(nowa));
        for (const char* f : {"cena1", "cena2", "cena3"}) {
            const double p = db::field_num(s, f);
            const double net = e_round(p - e_round(p * share / 100, 2), 2);
            db::put_field(s, f, Value(e_round(net + e_round(net * proc / 100, 2), 2), 13, 2));
        }
    }
    db::put_field(s, "vat_symbol", Value(nowa));
    memvar::assign("nIleZm", Value(memvar::num("nIleZm") + 1));
    if (!memvar::log("sp_ceny")) {
        // The analytic records of the same goods item and warehouse.
        const std::string material = db::field_text(s, "material");
        const double magazyn = db::field_num(s, "magazyn");
        const uint32_t card = s.recno();
        const int order = s.order_number();
        s.set_order(4);
        const std::string key = suite::przeds() + suite::zaklad() + "0 " + material;
        if (s.seek(Value(text::_pl(key + str(magazyn, 3))))) {
            const int fp = db::field_at(s, "przeds"), fz = db::field_at(s, "zaklad"),
                      ff = db::field_at(s, "filt"), fm = db::field_at(s, "material"),
                      fg = db::field_at(s, "magazyn"), fv = db::field_at(s, "vat_symbol");
            for (; !s.eof() &&
                   s.get(fp).as_str() + s.get(fz).as_str() + s.get(ff).as_str() +
                           s.get(fm).as_str() ==
                       key &&
                   s.get(fg).as_num() == magazyn;
                 s.skip(1))
                s.put(fv, Value(nowa));
        }
        s.set_order(order);
        s.go_to(card);
    }
    return true;
}

bool po_wyk() {
    release_table(stan_mag());
    tk::kom3(Value::array({Value("Stawki w magazynie zostal`y zmienione."),
                           Value("Liczba towaro`w, kto`rym zmieniono stawki: " +
                                 ltrim(str(memvar::num("nIleZm"))))}));
    return true;
}

}  // namespace goods::bulk
