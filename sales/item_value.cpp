// The value of the current item of the sales document under edit worked out again after one of
// its fields changed (_OBLICZ), as far as the rate of the item is concerned: its VAT at the new
// rate, and the document's running VAT summary.
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/vat_rates.h"
#include "sales/sales.h"
#include "tax/tax.h"

using namespace platform;

namespace sales {

bool _oblicz(const Value& pole, const Value&, const Value& czy_wyswietlac, const Value&) {
    db::WorkArea* tym = db::areas().find("tymczas");
    if (!tym || tym->eof() || pole.as_num() != 6) return true;
    const std::string kraj = memvar::text("os_panstwo");
    const bool oss = !alltrim(kraj).empty();
    const Value key =
        oss ? db::field_value(*tym, "id_st_oss") : db::field_value(*tym, "vat_symbol");
    const double net = db::field_num(*tym, "wartosc_p"), vat = db::field_num(*tym, "kw_podatku");
    if (memvar::log("_czy_vat")) {
        db::put_field(*tym, "kw_podatku",
                      Value(e_round(net * suite::getprocptu(key) / 100, 2), 15, 2));
    } else {
        const double gross = e_round(net + vat, 2);
        const Value* exact = memvar::find("sp_stawki");
        const double share = suite::stbr(key, !exact || !exact->is_log() || exact->log());
        const double new_vat = e_round(gross * share / 100, 2);
        db::put_field(*tym, "kw_podatku", Value(new_vat, 15, 2));
        db::put_field(*tym, "wartosc_p", Value(e_round(gross - new_vat, 2), 15, 2));
    }
    const double faktura = memvar::num("_faktura");
    std::string rodzaj = "sp";
    if (faktura >= 12)
        rodzaj = "sp_kor";
    else if ((faktura == 2 || faktura == 4) && !memvar::log("czy_kasa") &&
             !memvar::log("czy_parag"))
        rodzaj = "sp_sn";
    Value* new_stawki = memvar::find("new_stawki");
    Value own;
    tax::vat::daj_fast_vat(rodzaj, czy_wyswietlac.is_nil() ? Value(true) : czy_wyswietlac,
                           memvar::value("tab_fast"), memvar::value("old_stawki"),
                           new_stawki ? *new_stawki : own);
    return true;
}

}  // namespace sales
