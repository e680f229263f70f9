// Value and VAT totals of the edited document: the net and VAT per rate of the work-table lines
// rebuilt in the rate-sum table, the document's totals global_wart / global_podat taken from
// it, and the totals line of the item editor (document currency and PLN for a foreign-currency
// document, with the returnable packaging when it is summed with the document).
#include <cmath>

#include "documents/currency.h"
#include "documents/documents.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/toolkit/numbers.h"
#include "sales/services/services.h"
#include "tax/tax.h"

using namespace platform;

namespace sales {

namespace {

void amount_at(int row, int col, double v, const std::string& colour) {
    term::devpos(row, col);
    term::devout(tk::fmt_amount(v, 15), colour);
}

// Column 1 holds net and column 2 VAT; a missing total counts as 0.
double column_total(int col) {
    return suite::getsetptu_get(Value("ALL"), col).value_or(0);
}

// The edited document's structure into the rate-sum table (new_stawki / old_stawki refreshed).
void edited_structure(const std::string& rodzaj) {
    // The arrays start from the current memvars when these hold arrays, and go back there after
    // the table is rebuilt from TYMCZAS.
    tax::vat::Structure s;
    if (const Value* v = memvar::find("new_stawki"); v && v->is_array()) s.new_stawki = *v;
    if (const Value* v = memvar::find("old_stawki"); v && v->is_array()) s.old_stawki = *v;
    tax::vat::strstawkowa("TYMCZAS", rodzaj, Value(), "", s, memvar::value("sp_stawki"),
                          Value(memvar::log("_czy_vat")));
    memvar::assign("new_stawki", s.new_stawki);
    memvar::assign("old_stawki", s.old_stawki);
}

}  // namespace

// Reads the rate-sum table as it stands, so the caller must have filled it for the right document.
// pokaz_sumy relies on this; pln_totals rebuilds the table first.
PlnTotals pln_totals_of_table() {
    const documents::PlnRates pln = documents::pln_rates(
        suite::allnettovat_get(), memvar::num("_wart_kursu"), memvar::log("_czy_vat"));
    return {pln.net, pln.vat, column_total(1), column_total(2)};
}

PlnTotals pln_totals(const std::string& rodzaj) {
    const Value saved = suite::allnettovat_get();
    // The rate-sum table is shared, so the destructor puts its former content back on every way
    // out, after the result has been computed. The memvars new_stawki and old_stawki are not put
    // back and keep the refreshed values.
    struct Back {
        const Value& v;
        ~Back() { suite::allnettovat_set(v); }
    } back{saved};
    edited_structure(rodzaj);
    return pln_totals_of_table();
}

PlnTotals pln_header_totals(const std::string& rodzaj, double gw, double gp, double sign,
                            bool od_brutta) {
    const PlnTotals pln = pln_totals(rodzaj);
    // When the lines, with the sign applied, agree with the header to under half a hundredth, the
    // PLN sums built per rate are used. With sign -1, a table net of 100 matches a header net of
    // -100. Otherwise the header amounts are converted directly.
    if (std::fabs(sign * pln.cur_net - gw) < 0.005 && std::fabs(sign * pln.cur_vat - gp) < 0.005)
        return {sign * pln.net, sign * pln.vat, gw, gp};
    // Priced from gross, net is the converted gross less the converted VAT, so that net and VAT
    // add up exactly to the converted gross: for 100 and 23, wal2zl(123) - wal2zl(23).
    const double netto =
        od_brutta ? documents::wal2zl(gw + gp) - documents::wal2zl(gp) : documents::wal2zl(gw);
    return {netto, documents::wal2zl(gp), gw, gp};
}

std::string rodzaj_vat() {
    const double faktura = memvar::num("_faktura");
    // Tested first, so values from 12 up give "sp_kor" whatever the cash register or receipt flags
    // say. Those flags matter only for 2 and 4, which fall through to "sp" when either is set.
    if (faktura >= 12) return "sp_kor";
    if ((faktura == 2 || faktura == 4) && !memvar::log("czy_kasa") && !memvar::log("czy_parag"))
        return "sp_sn";
    return "sp";
}

void pokaz_sumy() {
    const std::string colour = term::k_bold(Value(0), Value(38));
    const bool oferta = memvar::log("czy_oferta"), zamowienie = memvar::log("czy_zamowienie");
    const bool z_opak =
        memvar::log("sp_sumazop") && memvar::num("_faktura") < 12 && !oferta && !zamowienie;
    // Rows are counted from the bottom of the screen: with 25 rows the sums stand in row 20, or in
    // row 19 when the packaging line takes row 20.
    const int r = static_cast<int>(memvar::num("_DefRows", term::maxrow() + 1));
    const double wart = memvar::num("global_wart"), podat = memvar::num("global_podat");
    if (documents::jestwaluta()) {
        amount_at(r - 6, 10, wart, colour);
        amount_at(r - 6, 33, podat, colour);
        amount_at(r - 6, 59, wart + podat, colour);
        const PlnTotals pln = pln_totals_of_table();
        amount_at(r - 5, 10, pln.net, colour);
        amount_at(r - 5, 33, pln.vat, colour);
        amount_at(r - 5, 59, pln.net + pln.vat, colour);
        // A foreign-currency document uses both rows for its two currencies, so the packaging line
        // is not drawn for it.
        return;
    }
    const int row = z_opak ? r - 6 : r - 5;
    amount_at(row, 10, wart, colour);
    amount_at(row, 33, podat, colour);
    amount_at(row, 59, wart + podat, colour);
    if (z_opak) {
        const double opak = memvar::num("global_opak");
        amount_at(r - 5, 23, opak, colour);
        amount_at(r - 5, 59, wart + podat + opak, colour);
    }
}

bool daj_wart_vat(const std::string& rodzaj, const Value& czy_wyswietlac) {
    const bool oferta = memvar::log("czy_oferta"), zamowienie = memvar::log("czy_zamowienie");
    edited_structure(rodzaj);

    db::WorkArea* baza = db::areas().find("baza_dok");
    // With baza_dok not open the kind stays empty and the "RN" adjustment is passed over.
    const std::string ewid = baza ? db::field_text(*baza, "rodz_ewid") : std::string();
    if (ewid == "RN" && !oferta && !zamowienie) {
        // VAT is added to the net column rate by rate, so 100 and 23 become 123, while the rate's
        // own VAT column keeps 23.
        if (!memvar::log("_czy_vat") && memvar::log("p_vat"))
            for (int n = 1; n <= suite::lstawek(); ++n) {
                const Value sym(suite::getsymbptu(n));
                suite::getsetptu_set(sym, 1,
                                     suite::getsetptu_get(sym, 1).value_or(0) +
                                         suite::getsetptu_get(sym, 2).value_or(0));
            }
        // Clears the VAT total before it is read below, so global_podat becomes 0 for such a
        // document.
        suite::getsetptu_set(Value("ALL"), 2, 0);
    }
    // For "Sn " the table is rebuilt but the two document totals keep the values they had.
    if (memvar::text("_dokument") != "Sn ") {
        memvar::assign("global_wart", Value(column_total(1), 15, 2));
        memvar::assign("global_podat", Value(column_total(2), 15, 2));
    }
    if (czy_wyswietlac.is_log() && czy_wyswietlac.log()) pokaz_sumy();
    return true;
}

}  // namespace sales
