// DAJ_CENKE: a sale price of the goods card on which STAN_MAG stands, as the reports print it:
// net or gross, converted with a currency rate when the card is priced in a foreign currency,
// with or without the card's markup, rounded to 0.01. The conversion works on the stored price in
// the card's currency, the rate applies to the converted price and the markup to the price in the
// report's currency. Nothing moves.
#include <string>

#include "documents/prices_conversions.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "stock/stock.h"

using namespace platform;

namespace stock {

namespace {

// Whether the card's prices are in its foreign currency and must be converted with the rate.
bool priced_abroad(db::WorkArea& card) {
    // Only a card priced in its foreign currency (aktualny) is converted: the prices of any
    // other card are in zloty already, whatever currency symbol it carries.
    const std::string waluta = alltrim(db::field_text(card, "waluta"));
    return !waluta.empty() && waluta != "PLN" && waluta != "PLZ" &&
           db::field_value(&card, "aktualny").as_log(false);
}

// A converted price as the report prints it: in the report's currency, with or without the
// markup, rounded to 0.01.
double as_printed(double price, bool abroad, bool czy_n, double kurs_wal) {
    if (abroad) price = kurs_wal != 0 ? price * kurs_wal : 0;
    if (czy_n) price = documents::csp_znarzut(price);
    return e_round(price, 2);
}

}  // namespace

double daj_cenke(const std::string& rodzaj, bool czy_n, const std::string& sp, double kurs_wal) {
    db::WorkArea* card = db::areas().find("stan_mag");
    if (!card) return 0;
    const int selected = db::areas().current_area();
    const double base = documents::csp_zbaz(Value(alltrim(sp).empty() ? std::string("1") : sp));
    const double price = documents::csp_obl(base, Value(rodzaj), Value(true),
                                            Value(db::field_value(card, "czy_brut").as_log(false)));
    const double r = as_printed(price, priced_abroad(*card), czy_n, kurs_wal);
    db::areas().select_area(selected);
    return r;
}

void daj_cenki(double kurs_wal, double out[6]) {
    db::WorkArea* card = db::areas().find("stan_mag");
    if (!card) {
        for (int i = 0; i < 6; ++i) out[i] = 0;
        return;
    }
    const int selected = db::areas().current_area();
    const double bases[3] = {documents::csp_zbaz(Value("1")), documents::csp_zbaz(Value("2")),
                             documents::csp_zbaz(Value("3"))};
    const double each[6] = {bases[0], bases[1], bases[2], bases[0], bases[1], bases[2]};
    static const char* const kinds[6] = {"n", "n", "n", "b", "b", "b"};
    double prices[6];
    documents::csp_obl_each(each, kinds, 6, db::field_value(card, "vat_symbol").as_str(),
                            db::field_value(card, "czy_brut").as_log(false), prices);
    const bool abroad = priced_abroad(*card);
    for (int i = 0; i < 6; ++i) out[i] = as_printed(prices[i], abroad, false, kurs_wal);
    db::areas().select_area(selected);
}

namespace {

const expr::Registrar reg_daj_cenke("DAJ_CENKE", [](expr::Args& a) {
    return Value(daj_cenke(a[0].as_str("n"), a[1].as_log(false), a[2].as_str("1"), a[3].as_num(0)),
                 13, 2);
});

}  // namespace

}  // namespace stock
