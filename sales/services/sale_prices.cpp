// The sale-price window of a line: the goods card's three sale prices, net and gross, in a pick
// list; the chosen one taken as the document is priced, converted between currencies and
// marked up as the document asks, and written into the line's sale price.
#include "documents/documents.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/currency/currency.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "sales/services/internal.h"
#include "sales/services/services.h"

using namespace platform;
using namespace sales::services_detail;

namespace sales {

// The line is written only after every conversion has succeeded, so each return of false leaves
// its cena_sp as it was.
bool ceny_sp() {
    db::WorkArea& t = open_area("tymczas");
    db::WorkArea& s = open_area("stan_mag");
    const int old_order = s.order_number();
    // Every way out passes through here, to give STAN_MAG its order back and leave TYMCZAS
    // selected. The record is not put back: STAN_MAG stays where the search left it.
    auto finish = [&](bool result) {
        s.set_order(old_order);
        db::areas().select_area(t.number());
        return result;
    };
    db::areas().select_area(s.number());
    const std::string material = db::field_text(t, "material");
    const double magazyn = db::field_num(t, "magazyn");
    // With sp_ceny the purchase price is part of the key, so the card of that very price is
    // sought. The widths must match the index: price 12.5 in warehouse 3 ends the key with "
    // 12.50" and "  3".
    if (memvar::log("sp_ceny")) {
        s.set_order(2);
        s.seek(Value(text::_pl(branch_key() + "11" + material +
                               str(db::field_num(t, "cena"), 13, 2) + str(magazyn, 3))));
    } else {
        s.set_order(4);
        s.seek(Value(text::_pl(branch_key() + "11" + material + str(magazyn, 3))));
    }
    const Value brutto = db::record_field(s, "czy_brut");
    double prices[3][2];
    std::vector<std::string> rows;
    const char* fields[3] = {"cena1", "cena2", "cena3"};
    const std::string bar(1, static_cast<char>(179));
    for (int i = 0; i < 3; ++i) {
        // When no card is found the three rows are still offered, worked out from a stored price
        // of 0.
        const double stored = s.eof() ? 0 : db::field_num(s, fields[i]);
        prices[i][0] = documents::csp_obl(stored, Value("n"), Value(true), brutto);
        prices[i][1] = documents::csp_obl(stored, Value("b"), Value(true), brutto);
        rows.push_back(" " + std::to_string(i + 1) + ". " +
                       transform(Value(prices[i][0]), "9 999 999 999.99") + "  " + bar + "  " +
                       transform(Value(prices[i][1]), "9 999 999 999.99"));
    }
    tk::MenuOptions o;
    o.title = "Ceny sprzedax`y  [ NETTO ] / [ BRUTTO ]";
    const int chosen = tk::menu(rows, o);
    if (chosen == 0) return finish(false);
    // The menu counts from 1: row 2 with _czy_vat false takes prices[1][1], the gross value of
    // cena2.
    double price = prices[chosen - 1][memvar::log("_czy_vat") ? 0 : 1];
    bool in_document_currency = false;
    const std::string waluta = s.eof() ? std::string() : db::field_text(s, "waluta");
    // A card counts as foreign only when its currency is filled in, is not the złoty under either
    // code, and aktualny is set; otherwise its price is taken as złoty.
    const bool foreign_card = waluta != "PLZ" && waluta != "PLN" && !alltrim(waluta).empty() &&
                              db::record_field(s, "aktualny").as_log(false);
    const bool jest = documents::jestwaluta();
    if (foreign_card) {
        if (!jest || memvar::text("_waluta") != waluta) {
            // wart_kursu is not told the currency, so each call must follow the dobra_wal that
            // accepted it.
            if (!suite::currency::dobra_wal(memvar::value("_data_dok"), true, waluta))
                return finish(false);
            price = e_round(price * suite::currency::wart_kursu(2), 2);
        } else {
            // Card and document share the currency, so both conversions are skipped.
            in_document_currency = true;
        }
    }
    // The price is in złoty by now. A card price of 100.00 at a rate of 4.30 became 430.00, and a
    // document rate of 4.00 makes it 107.50.
    if (jest && !in_document_currency) {
        if (!suite::currency::dobra_wal(memvar::value("_data_dok"), false, memvar::text("_waluta")))
            return finish(false);
        // Here the setting cena_sprzedazy picks the kind of rate, where the card's own conversion
        // uses kind 2.
        const double rate =
            suite::currency::wart_kursu(static_cast<int>(memvar::num("cena_sprzedazy")));
        price = rate != 0 ? e_round(price / rate, 2) : price;
    }
    // The markup comes last, on the amount already in the document's currency.
    if (memvar::log("_czy_narzut")) price = documents::csp_znarzut(price);
    finish(true);
    db::put_field(t, "cena_sp", Value(price, 13, 2));
    t.table().flush_record();
    return true;
}

}  // namespace sales
