// The running VAT summary of the sales document under edit (DAJ_FAST_VAT, STRSTFAST): after one
// item of TYMCZAS changed, its previous contribution (tab_fast) is taken out of the document's
// rate-sum array new_stawki and its new one put in; only the rows it touched are worked out
// again. The full walk over the items is left to STRSTAWKOWA.
#include <string>

#include "documents/currency.h"
#include "documents/documents.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/rate_services.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/toolkit/numbers.h"
#include "tax/vat/vat.h"
#include "tax/vat/vat_internal.h"

using namespace platform;

namespace tax::vat {
namespace {

Value element(const Value& a, size_t n) {
    return a.is_array() && n < a.arr().size() ? a.arr()[n] : Value();
}

// The difference of the corrected and the uncorrected row of a rate into the table.
void write_difference(const Value& key, int pos, const Value& old_stawki, const Value& new_stawki) {
    if (pos <= 0) return;
    auto [n1, v1] = row_of(new_stawki, static_cast<size_t>(pos - 1));
    auto [n0, v0] = row_of(old_stawki, static_cast<size_t>(pos - 1));
    suite::getsetptu_set(key, 1, e_round(n1 - n0, 2));
    suite::getsetptu_set(key, 2, e_round(v1 - v0, 2));
}

void amount_at(int row, int col, double v, const std::string& colour) {
    term::devpos(row, col);
    term::devout(tk::fmt_amount(v, 15), colour);
}

}  // namespace

bool strstfast(const std::string& rodzaj, const Value& czy_dokladna, bool czy_netto,
               const Value& tab_old, const Value& old_stawki, Value& new_stawki_arg) {
    Value own;
    Value& new_stawki = new_stawki_arg.is_array() ? new_stawki_arg : own;
    if (!new_stawki.is_array()) new_stawki = Value::array();
    db::WorkArea* tym = db::areas().find("tymczas");
    if (!tym) return true;
    const bool oss = oss_on();
    const std::string grupa = db::field_text(*tym, "grupa");
    // On an OSS document both keys are OSS_ST identifiers, summed by their rates in force.
    const Value old_key = oss ? suite::oss_rate_key(element(tab_old, 2)) : element(tab_old, 2);
    const Value new_key = oss ? suite::oss_rate_key(db::field_value(*tym, "id_st_oss"))
                              : db::field_value(*tym, "vat_symbol");

    suite::addptu(old_key, -element(tab_old, 0).as_num(), -element(tab_old, 1).as_num(),
                  &new_stawki);
    suite::addptu(new_key, db::field_num(*tym, "wartosc_p"), db::field_num(*tym, "kw_podatku"),
                  &new_stawki);

    if (rodzaj == "sp_kor") {
        const int o = suite::getpozptu(old_key);
        const int t = suite::getpozptu(new_key);
        if (!oss) wyliczstrfast(new_stawki, o, czy_netto, czy_dokladna);
        write_difference(old_key, o, old_stawki, new_stawki);
        if (t != o) {
            if (!oss) wyliczstrfast(new_stawki, t, czy_netto, czy_dokladna);
            write_difference(new_key, t, old_stawki, new_stawki);
        }
    } else if (rodzaj == "sp_sn") {
        suite::allnettovat_set(new_stawki);
    } else {
        if (!oss) wyliczstrfast(new_stawki, suite::getpozptu(new_key), czy_netto, czy_dokladna);
        suite::allnettovat_set(new_stawki);
    }
    return true;
}

bool daj_fast_vat(const std::string& rodzaj, const Value& czy_wyswietlac, const Value& tab_old,
                  const Value& old_stawki, Value& new_stawki) {
    const std::string colour = term::k_bold(Value(0), Value(38));
    const bool czy_oferta = memvar::log("czy_oferta");
    const bool czy_zamowienie = memvar::log("czy_zamowienie");
    const double faktura = memvar::num("_faktura");
    const bool z_opak = memvar::log("sp_sumazop") && faktura < 12 && !czy_oferta && !czy_zamowienie;
    const bool show = czy_wyswietlac.is_log() && czy_wyswietlac.log();
    const std::string dokument = memvar::text("_dokument");

    strstfast(rodzaj, memvar::value("sp_stawki"), memvar::log("_czy_vat"), tab_old, old_stawki,
              new_stawki);

    db::WorkArea* baza = db::areas().find("baza_dok");
    const std::string ewid = baza ? db::field_text(*baza, "rodz_ewid") : std::string();
    if (ewid == "RN" && !czy_oferta && !czy_zamowienie && dokument != "Wz ")
        suite::getsetptu_set(Value("ALL"), 2, 0);
    if (dokument != "Sn ") {
        memvar::assign("global_wart",
                       Value(suite::getsetptu_get(Value("ALL"), 1).value_or(0), 15, 2));
        memvar::assign("global_podat",
                       Value(suite::getsetptu_get(Value("ALL"), 2).value_or(0), 15, 2));
    }
    if (!show) return true;

    const int r = static_cast<int>(memvar::num("_DefRows", term::maxrow() + 1));
    const double wart = memvar::num("global_wart"), podat = memvar::num("global_podat");
    if (documents::jestwaluta()) {
        amount_at(r - 6, 10, wart, colour);
        amount_at(r - 6, 33, podat, colour);
        amount_at(r - 6, 59, e_round(wart + podat, 2), colour);
        // The złoty line: the rates of the rate-sum table turned one at a time, as the save
        // writes the document's złoty totals.
        const documents::PlnRates pln = documents::pln_rates(
            suite::allnettovat_get(), memvar::num("_wart_kursu"), memvar::log("_czy_vat"));
        amount_at(r - 5, 10, pln.net, colour);
        amount_at(r - 5, 33, pln.vat, colour);
        amount_at(r - 5, 59, e_round(pln.net + pln.vat, 2), colour);
    } else if (z_opak) {
        const double opak = memvar::num("global_opak");
        amount_at(r - 6, 10, wart, colour);
        amount_at(r - 6, 33, podat, colour);
        amount_at(r - 6, 59, e_round(wart + podat, 2), colour);
        amount_at(r - 5, 23, opak, colour);
        amount_at(r - 5, 59, e_round(wart + podat + opak, 2), colour);
    } else {
        amount_at(r - 5, 10, wart, colour);
        amount_at(r - 5, 33, podat, colour);
        amount_at(r - 5, 59, e_round(wart + podat, 2), colour);
    }
    return true;
}

}  // namespace tax::vat
