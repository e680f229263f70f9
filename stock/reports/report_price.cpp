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

double daj_cenke(const std::string& rodzaj, bool czy_n, const std::string& sp, double kurs_wal) {
    db::WorkArea* card = db::areas().find("stan_mag");
    if (!card) return 0;
    const int selected = db::areas().current_area();
    const double base = documents::csp_zbaz(Value(alltrim(sp).empty() ? std::string("1") : sp));
    double price = documents::csp_obl(base, Value(rodzaj), Value(true),
                                      Value(db::field_value(card, "czy_brut").as_log(false)));
    // Only a card priced in its foreign currency (aktualny) is converted: the prices of any
    // other card are in zloty already, whatever currency symbol it carries.
    const std::string waluta = alltrim(db::field_text(*card, "waluta"));
    if (!waluta.empty() && waluta != "PLN" && waluta != "PLZ" &&
        db::field_value(card, "aktualny").as_log(false))
        price = kurs_wal != 0 ? price * kurs_wal : 0;
    if (czy_n) price = documents::csp_znarzut(price);
    price = e_round(price, 2);
    db::areas().select_area(selected);
    return price;
}

namespace {

const expr::Registrar reg_daj_cenke("DAJ_CENKE", [](expr::Args& a) {
    return Value(daj_cenke(a[0].as_str("n"), a[1].as_log(false), a[2].as_str("1"), a[3].as_num(0)),
                 13, 2);
});

}  // namespace

}  // namespace stock
