// The waiver of tax collection on a line of the edited document: the line either goes back to
// its own rate, or gets the waiver symbol ("1" for no VAT, "2" otherwise) with its VAT amount
// typed by hand, net or gross kept as the document is priced.
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/vat_rates.h"
#include "platform/toolkit/messages.h"
#include "sales/sales.h"
#include "sales/services/internal.h"
#include "sales/services/others.h"
#include "sales/services/services.h"

using namespace platform;
using namespace sales::services_detail;

namespace sales {

namespace {

bool waiver_symbol(const std::string& s) {
    return s == "1" || s == "2";
}

}  // namespace

// Returns 2 after the waiver has been written to the line and 1 on every other path, including the
// return to the line's own rate.
int daj_zaniechany(const Value& przeglad, const Value& ten_klawisz) {
    db::WorkArea& t = open_area("tymczas");
    bool table_has_waiver = false;
    // A line that already carries a waiver symbol is let through even when no active rate has one,
    // so its waiver can still be withdrawn.
    for (const suite::VatRate& r : suite::vat_rates())
        table_has_waiver = table_has_waiver || (r.active && waiver_symbol(r.symbol));
    const std::string symbol = db::field_text(t, "vat_symbol");
    if (!(table_has_waiver || waiver_symbol(symbol)) ||
        std::string("E|B|A|J").find(symbol) != std::string::npos)
        return 1;
    const int choice = tk::_alert(Value("Zaniechanie na podstawie art. 8. ustawy o zobow. podat."),
                                  Value::array({Value("Bez zaniechania"), Value("Zaniechanie    "),
                                                Value("Rezygnacja     ")}),
                                  waiver_symbol(symbol) ? 2 : 1);
    const Value* panstwo = memvar::find("os_panstwo");
    const bool oss = panstwo && panstwo->is_char() && !alltrim(panstwo->str()).empty();
    if (choice == 1) {
        // Records the line's amounts under its present rate, before vat_symbol goes back to
        // old_vat and _oblicz runs.
        memvar::assign(
            "tab_fast",
            Value::array({db::field_value(t, "wartosc_p"), db::field_value(t, "kw_podatku"),
                          oss ? db::field_value(t, "id_st_oss") : Value(symbol),
                          oss ? Value(db::field_text(t, "grupa") == "u") : Value()}));
        db::put_field(t, "vat_symbol", db::field_value(t, "old_vat"));
        t.table().flush_record();
        _oblicz(Value(6));
        return 1;
    }
    if (choice != 2) return 1;
    memvar::assign("wprow", Value(false));
    // Read before the editor can change the VAT; the difference corrects global_podat further
    // down.
    const double old_vat = db::field_num(t, "kw_podatku");
    if (tk::TBrowse* b = tk::as_browse(przeglad)) {
        ed_poz(*b, static_cast<int>(ten_klawisz.as_num(0)), Value(true));
        gdzie_(*b);
    }
    const double kw = db::field_num(t, "kw_podatku");
    // A typed VAT of 0 gives "1", any other amount "2".
    db::put_field(t, "vat_symbol", Value(kw == 0 ? "1" : "2"));
    // With _czy_vat on, net is kept: 100 net and 10 VAT make 110 gross. With it off, gross is
    // kept: 123 gross and 10 VAT leave 113 net.
    if (memvar::log("_czy_vat")) {
        db::put_field(t, "wart_brut", Value(db::field_num(t, "wartosc_p") + kw, 15, 2));
    } else {
        db::put_field(
            t, "wart_obl",
            Value(e_round(db::field_num(t, "cena_sp") * db::field_num(t, "ilosc"), 2) - kw, 15, 2));
        db::put_field(t, "wartosc_p", Value(db::field_num(t, "wart_brut") - kw, 15, 2));
    }
    t.table().flush_record();
    // VAT lowered from 23 to 10 takes 13 off the total. daj_wart_vat then replaces this figure
    // from the flushed lines, except for a document "Sn ", where this correction is what remains.
    memvar::assign("global_podat", Value(memvar::num("global_podat") - (old_vat - kw), 15, 2));
    daj_wart_vat(rodzaj_vat(), Value(true));
    return 2;
}

}  // namespace sales
