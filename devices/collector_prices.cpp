// The prices a data collector can be given for one goods item in one warehouse: zero, five
// figures from the purchase prices of the item's analytic records with stock, and the card's
// three sale prices, in the collector's price basis (gross or net).
//
// The numbering of the nine kinds is shared with every caller that keeps a kind as a number.
// Nothing is written; STAN_MAG and the selected work area come back as they were.
#include <algorithm>
#include <string>

#include "devices/devices.h"
#include "documents/prices_conversions.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace devices {

// Works out nine prices for one goods item by two seeks in STAN_MAG: the card (filt 11), then its
// analytic records (filt 0). Slots 1 to 5 hold the last, plain average, quantity-weighted average,
// highest and lowest purchase price, slots 6 to 8 the card's prices, and slot 0 stays zero. Each
// price goes through csp_obl into the chosen basis before it is averaged or compared. Without
// STAN_MAG or a card all nine are zero.
std::array<double, 9> akolceny(const std::string& mat, double mag, const Value& czy_brutto) {
    std::array<double, 9> result{};
    db::WorkArea* s = db::areas().find("stan_mag");
    if (!s) return result;
    bool brutto = false;
    // A logical czy_brutto decides the basis; with another value the current collector's own
    // setting does, and net is used when KOLE_URZ is not open.
    if (czy_brutto.is_log()) {
        brutto = czy_brutto.log();
    } else if (db::WorkArea* k = db::areas().find("kole_urz")) {
        brutto = db::field_value(*k, "czy_brutto").as_log(false);
    }
    const Value kind(brutto ? "b" : "n");
    db::AreaGuard selected(db::areas().current_area());
    db::KeepArea keep(s, db::KeepArea::kOrderRecord);
    tk::WindowGuard note(tk::kom4(Value("obliczanie cen...")));
    s->set_order(4);
    const std::string code = padr(mat, 13);
    const std::string branch = suite::przeds() + suite::zaklad();
    const std::string tail = code + str(mag, 3, 0);
    if (!s->seek(Value(text::_pl(branch + "11" + tail)))) return result;
    std::array<double, 9> w{};
    // The card's values are read here because the next seek moves STAN_MAG off the card.
    const Value card_vat = db::field_value(*s, "vat_symbol");
    const Value card_brut = db::field_value(*s, "czy_brut");
    const std::string grupa = db::field_text(*s, "grupa");
    const char* prices[] = {"cena1", "cena2", "cena3"};
    for (int i = 0; i < 3; ++i)
        w[6 + i] = documents::csp_obl(db::field_num(*s, prices[i]), kind, card_vat, card_brut);
    const bool komunikat = memvar::log("sp_kol_kom");
    if (s->seek(Value(text::_pl(branch + "0 " + tail)))) {
        // Starts very high so that the first counted price replaces it; it is reset to 0 below if
        // no record counts.
        w[5] = 99999999999.99;
        int counted = 0;
        double quantity = 0;
        for (; !s->eof(); s->skip(1)) {
            if (db::field_text(*s, "przeds") + db::field_text(*s, "zaklad") != branch ||
                db::field_text(*s, "filt") != "0 " || db::field_text(*s, "material") != code ||
                db::field_num(*s, "magazyn") != mag)
                break;
            const double ilosc = db::field_num(*s, "ilosc");
            const double cena = db::field_num(*s, "cena");
            if (ilosc <= 0 || cena <= 0) continue;
            ++counted;
            const double p = documents::csp_obl(e_round(cena, 2), kind,
                                                db::field_value(*s, "vat_symbol"), Value(false));
            w[1] = p;
            w[2] += p;
            quantity += ilosc;
            // Ten pieces at 2.00 and then thirty at 4.00 give a plain average of 3.00 but a
            // weighted one of 140 / 40 = 3.50; the last price is 4.00.
            w[3] += e_round(ilosc * p, 2);
            w[4] = std::max(w[4], p);
            w[5] = std::min(w[5], p);
        }
        if (counted == 0) {
            if (komunikat)
                tk::kom3(Value("Brak towaru " + code + "w magazynie " + str(mag, 3, 0)), 0, 0, 3);
            w[5] = 0;
        }
        w[2] = counted ? e_round(w[2] / counted, 2) : 0;
        w[3] = quantity != 0 ? e_round(w[3] / quantity, 2) : 0;
        // Reached only when the analytic seek succeeds; otherwise slots 1 to 5 keep their zeros.
        for (int i = 1; i <= 5; ++i)
            result[static_cast<size_t>(i)] = e_round(w[static_cast<size_t>(i)], 2);
    } else if (grupa != "u" && komunikat) {
        tk::kom3(Value::array({Value("Brak rekordo`w analitycznych dla towaru "),
                               Value(text::_p(alltrim(code)) + " w mag. " +
                                     alltrim(str(mag, 3, 0)) + " !")}),
                 0, 0, 3);
    }
    // The card's prices are delivered even when no analytic record was found.
    for (int i = 6; i <= 8; ++i)
        result[static_cast<size_t>(i)] = e_round(w[static_cast<size_t>(i)], 2);
    return result;
}

namespace {

// The third argument is passed on as it is, so an expression that gives no logical value there
// gets the collector's basis.
const expr::Registrar reg_akolceny("AKOLCENY", [](expr::Args& a) {
    const std::array<double, 9> p = akolceny(a[0].as_str(), a[1].as_num(), a[2]);
    Array r;
    for (double v : p) r.push_back(Value(v, 13, 2));
    return Value::array(std::move(r));
});

}  // namespace
}  // namespace devices
