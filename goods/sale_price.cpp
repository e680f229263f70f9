// ZWROC_CENE: the price a document line proposes for the goods card current in STAN_MAG.
//
// For a sales line ("s") the price comes from the customer's price lists or the card's price
// by the customer's group, is converted between the goods' currency, PLN and the document's
// currency, gets the goods' markup when the document asks for it, and is made net or gross as
// the document is priced. A warehouse line ("z") takes the net value of the default sale price;
// any other kind the stored sale price 1.
#include <string>

#include "documents/currency.h"
#include "documents/prices_conversions.h"
#include "goods/goods.h"
#include "goods/pricelists/pricelists.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/currency/currency.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace goods {
namespace {

Value field_of(std::string_view alias, std::string_view field) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) return Value();
    const int i = w->field_index(field);
    return i < 0 ? Value() : w->get(i);
}

std::string text_of(std::string_view alias, std::string_view field) {
    const Value v = field_of(alias, field);
    return v.is_char() ? v.str() : std::string();
}

// The first line of both currency messages: the goods code as stored and the warehouse.
Value goods_line() {
    return Value("Towar: " + text_of("stan_mag", "material") +
                 ", w magazynie: " + alltrim(str(field_of("stan_mag", "magazyn").as_num(), 3, 0)));
}

std::string document_date_text() {
    const Value d = memvar::value("_data_dok");
    return d.is_date() ? dtoc(d.date()) : std::string();
}

double sales_line_price() {
    double price = 0;
    bool list_gross = false;  // lCzyBrCen
    int csp_cen = static_cast<int>(memvar::num("sp_csp_cen"));

    // 1. The customer's price lists.
    if (csp_cen == 2 || csp_cen == 3) {
        price = pricelists::c_sp_z_cen(
            memvar::text("_kontrahent"), field_of("stan_mag", "magazyn").as_num(),
            text_of("stan_mag", "material"), field_of("stan_mag", "cena").as_num(), list_gross);
        if (price == 0) csp_cen = 1;
    }

    // 2. The register price: by the receipt's price number, else by the customer's group.
    if (price == 0) {
        const double kind_price = field_of("dokument", "cena_sp").as_num();
        if (memvar::log("czy_parag")) {
            std::string number = "1";
            const std::string fisk = alltrim(text_of("stan_mag", "cenaspfisk"));
            if (kind_price != 0)
                number = str(kind_price, 1, 0);
            else if (fisk == "1" || fisk == "2" || fisk == "3")
                number = fisk;
            price = documents::csp_zbaz(Value(number));
        } else {
            Value group = memvar::value("_gr_kontr");
            if (!group.is_char()) group = Value("1");
            price = documents::csp_zbaz(Value(documents::cenagrkon(
                field_of("dokument", "prior_cen"), group, Value(kind_price, 1, 0))));
        }
    }

    // 3. and 4. The goods' currency and what has to be converted.
    const std::string goods_cur = text_of("stan_mag", "waluta");
    const std::string goods_cur_trim = alltrim(goods_cur);
    const bool magwal = !goods_cur_trim.empty() &&
                        std::string("PLN|PLZ").find(goods_cur_trim) == std::string::npos &&
                        field_of("stan_mag", "aktualny").as_log();
    const bool doc_foreign = documents::jestwaluta();
    const std::string doc_cur = memvar::text("_waluta");
    bool to_pln = false;
    bool to_doc = false;
    if (!doc_foreign && magwal) {
        to_pln = true;
    } else if (doc_foreign && magwal && doc_cur == goods_cur) {
    } else if (doc_foreign && magwal) {
        to_pln = to_doc = true;
    } else if (doc_foreign) {
        to_doc = true;
    }

    // 5. The goods' currency into PLN at the rate of the document date (or the day before).
    if (to_pln) {
        Value day = memvar::value("_data_dok");
        if (day.is_date() && memvar::log("sp_datawal")) day = Value(Date{day.date().jd - 1});
        if (suite::currency::dobra_wal(day, true, goods_cur)) {
            price = e_round(price * suite::currency::wart_kursu(
                                        static_cast<int>(memvar::num("cena_sprzedazy"))),
                            2);
        } else {
            tk::kom3(Value::array(
                {goods_line(),
                 Value("Nie podano kursu waluty " + goods_cur + " na dzien` " +
                       document_date_text()),
                 Value("Cena sprzedax`y z magazynu nie be`dzie"),
                 Value("przeliczona na PLN " +
                       (to_doc ? "i na walute` dokumentu (" + doc_cur + ")" : std::string("!")))}));
            to_doc = false;
        }
    }

    // 6. PLN into the document's currency at the document's rate.
    if (to_doc) {
        const double rate = memvar::num("_wart_kursu");
        if (rate > 0) {
            price = e_round(price / rate, 2);
        } else {
            tk::kom3(Value::array(
                {goods_line(),
                 Value("Nie podano kursu waluty " + doc_cur + " na dzien` " + document_date_text()),
                 Value("Cena sprzedax`y nie be`dzie przeliczona w walucie !")}));
        }
    }

    // 7. The goods' markup.
    if (memvar::log("_czy_narzut")) price = documents::csp_znarzut(price);

    // 8. Net or gross as the document is priced.
    const std::string export_kind = memvar::text("_czy_export");
    const bool net = memvar::log("_czy_vat") || export_kind == "T" || export_kind == "W";
    const bool gross_in = csp_cen == 2 ? list_gross : field_of("stan_mag", "czy_brut").as_log();
    price = documents::csp_obl(price, Value(net ? "n" : "b"), Value(true), Value(gross_in));

    // 9.
    return e_round(price, 2);
}

}  // namespace

double zwroc_cene(const std::string& gdzie) {
    db::WorkArea* m = db::areas().find("stan_mag");
    if (!m) throw RuntimeError("ZWROC_CENE", "the stock table STAN_MAG is not open");
    db::AreaGuard guard(m->number());
    if (gdzie == "s") return sales_line_price();
    if (gdzie == "z")
        return documents::csp_obl(documents::csp_zbaz(Value(str(memvar::num("sp_cena_sp"), 1, 0))),
                                  Value("n"), Value(true), field_of("stan_mag", "czy_brut"));
    return field_of("stan_mag", "cena1").as_num();
}

}  // namespace goods
