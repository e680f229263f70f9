// WYSW_SUMY: the totals of the warehouse document under edit, rebuilt from every live item of
// TYMCZAS (never updated by difference) into the editor's total variables, and drawn in the
// totals panel at the foot of the screen. WYSWLICZPODAT: the line telling how the document's
// VAT is computed.
//
// Under the net-sum method the VAT is computed once per rate from the rate's net sum; under the
// item method it is the sum of the items' own tax amounts. The currency line of a foreign
// document is rounded per item. TYMCZAS is left on the record it stood on.
#include <cstdlib>
#include <string>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "tax/tax.h"
#include "tax/vat/vat.h"
#include "warehouse/editor/editor.h"
#include "warehouse/warehouse.h"

namespace warehouse {

using platform::alltrim;
using platform::rtrim;
using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace term = platform::term;

namespace {

// Rounding to two decimals for stored totals and for amounts that are rounded item by item before
// they are summed.
double R2(double x) {
    return platform::e_round(x, 2);
}
// Rounds on storing, so a sum built from raw item values is rounded once: 10.004 + 10.004 is
// stored as 20.01, not 20.00.
void set(std::string_view name, double v) {
    mv::assign(name, Value(R2(v), 15, 2));
}

// A rate-sum table with every sum at 0.
Value empty_rates() {
    // Only the first two columns of each row are cleared. The rows and any further columns stay,
    // and a result that is not an array is returned unchanged.
    Value t = platform::suite::allnettovat_get();
    if (t.is_array())
        for (Value& e : t.arr())
            if (e.is_array())
                for (size_t i = 0; i < e.arr().size() && i < 2; ++i) e.arr()[i] = Value(0.0);
    return t;
}
// Adds up the second column of the table that wyliczstrukture returns; rows with fewer than two
// columns are skipped, and a result that is not an array gives 0.
double vat_of(Value& table) {
    Value& t = tax::vat::wyliczstrukture(table, true, Value(true));
    double sum = 0;
    if (t.is_array())
        for (const Value& e : t.arr())
            if (e.is_array() && e.arr().size() > 1) sum += e.arr()[1].as_num();
    return R2(sum);
}

}  // namespace

void wysw_sumy(bool z_odsw) {
    db::WorkArea& t = tymczas();
    // Both are taken before the first walk, because each() leaves TYMCZAS at its end.
    const uint32_t rec = t.recno();
    const bool was_eof = t.eof();
    const std::string kolor = term::k_bold(Value(-1), Value(38));
    // The method is compared as text below, so it must hold one by then; "0" matches neither "1"
    // nor "2".
    if (!mv::value("_o_p_vat").is_char())
        mv::assign("_o_p_vat", Value(mv::log("p_vat") ? "1" : "0"));
    const std::string code = operation();
    const std::string opv = mv::text("_o_p_vat");
    const bool foreign = mv::text("_waluta") != "PLN";
    double wal_suma = 0, wal_vat = 0;
    // The callback reads the current record through num and txt, so it must not move TYMCZAS
    // itself.
    auto each = [&t](auto fn) {
        for (t.go_top(); !t.eof(); t.skip(1)) fn();
    };
    auto num = [&t](const char* f) { return db::field_num(t, f); };
    auto txt = [&t](const char* f) { return db::field_text(t, f); };
    // With wcena 1.25, ilosc 3 and a rate of 23, net is 3.75 and the tax 0.8625, added as 0.86.
    auto currency_step = [&] {
        if (!foreign) return;
        const double net = R2(num("wcena") * num("ilosc"));
        wal_suma += net;
        wal_vat += R2(net * platform::suite::getprocptu(Value(txt("vat_symbol"))) / 100);
    };
    // Without z_odsw no item is read, and the totals already in the variables are drawn.
    if (z_odsw) {
        // Corrections take their tax from old_kw_pod and leave _kw_podatku alone; items with
        // odl_vat "N" go to dodaj_p, the others to s_r_podat.
        if (code == "5a" || code == "5b" || code == "5c") {
            double s_net = 0, s_vat = 0, dod = 0, suma = 0;
            each([&] {
                suma += num("wartosc_p");
                s_net += num("r_netto");
                if (txt("odl_vat") != "N")
                    s_vat += num("old_kw_pod");
                else
                    dod += num("old_kw_pod");
            });
            set("s_r_netto", s_net);
            set("s_r_podat", s_vat);
            set("dodaj_p", dod);
            set("suma_wart", suma);
        } else if ((code == "4" || code == "5") && opv == "1") {
            // Two tables keep the tax of the "N" items apart, since it ends in dodaj_p and not in
            // _kw_podatku.
            Value nz = empty_rates();
            Value n = empty_rates();
            double suma = 0;
            each([&] {
                const double w = num("wartosc_p");
                suma += w;
                const std::string odl = txt("odl_vat");
                const Value sym(txt("vat_symbol"));
                // An item of 100.00 marked "Z" raises suma_wart by 100.00 but enters neither
                // table, so it adds no VAT.
                if (odl != "N" && odl != "Z")
                    platform::suite::addptu(sym, w, 0, &nz);
                else if (odl == "N")
                    platform::suite::addptu(sym, w, 0, &n);
                currency_step();
            });
            set("suma_wart", suma);
            set("_kw_podatku", vat_of(nz));
            set("dodaj_p", vat_of(n));
        } else if (code == "4" || code == "5") {
            double suma = 0, vat = 0, dod = 0;
            each([&] {
                suma += num("wartosc_p");
                // Under any method but "2" both tax sums stay 0 and are still stored, which clears
                // earlier amounts.
                if (opv == "2") {
                    if (txt("odl_vat") != "N")
                        vat += num("kw_podatku");
                    else
                        dod += num("kw_podatku");
                }
                currency_step();
            });
            set("suma_wart", suma);
            set("_kw_podatku", vat);
            set("dodaj_p", dod);
        } else {
            double suma = 0;
            each([&] { suma += num("wartosc_p"); });
            set("suma_wart", suma);
        }
        // Runs in addition to the branch above, whatever the code; wart_import sums products
        // rounded per item.
        if (mv::text("_rodz_ewid") == "IM") {
            double suma = 0, imp = 0;
            each([&] {
                suma += num("wartosc_p");
                imp += R2(num("r_netto") * num("ilosc"));
            });
            set("suma_wart", suma);
            set("wart_import", imp);
        }
    }
    // The end position is reached by stepping past the last record; in an empty table go_bottom
    // already leaves eof, so no skip follows.
    if (was_eof) {
        t.go_bottom();
        if (!t.eof()) t.skip(1);
    } else {
        t.go_to(rec);
    }
    // Drawing.
    term::k_bold(Value(-1), Value(38));
    // Rows count up from the foot: with 25 rows, put(5, 19, v) draws at row 20, column 19.
    const int rows = def_rows();
    const std::string pict = mv::text("pt_wart_s", "999 999 999 999.99");
    auto put = [&](int r, int c, double v) {
        term::devpos(rows - r, c);
        term::devoutpict(Value(v, 18, 2), pict);
    };
    const bool currency_line = foreign && mv::text("_rodz_ewid") != "IM";
    const bool p_vat = mv::log("p_vat");
    if (code == "5a" || code == "5b" || code == "5c") {
        for (int r : {6, 5}) {
            if (r == 6 && !currency_line) continue;
            // Drawn without its sign: -12.50 shows as 12.50, while the variable keeps the minus.
            put(r, 19, std::abs(mv::num("s_r_netto")));
            if (p_vat) put(r, 55, std::abs(mv::num("s_r_podat")));
        }
    } else if ((code == "4" || code == "5") && p_vat) {
        if (currency_line) {
            put(6, 19, std::abs(wal_suma));
            put(6, 55, std::abs(wal_suma + wal_vat));
        }
        put(5, 19, std::abs(mv::num("suma_wart")));
        // The gross includes dodaj_p, and the sign is dropped only after the three amounts are
        // added.
        put(5, 55, std::abs(mv::num("suma_wart") + mv::num("_kw_podatku") + mv::num("dodaj_p")));
    } else {
        // Also reached by codes 4 and 5 when p_vat is off; here a negative sum keeps its sign.
        put(5, 52, mv::num("suma_wart"));
    }
    term::setcolor(kolor);
}

void wyswliczpodat(const std::string& o_p_vat) {
    std::string text;
    if (o_p_vat == "1")
        text = "VAT liczony od sumy NETTO wg stawek";
    else if (o_p_vat == "2")
        text = "VAT liczony od " + platform::text::_p("kax`dej pozycji osobno");
    const std::string code = operation();
    const bool ret = code == "5" || code == "5a" || code == "5b" || code == "5c";
    term::devpos(ret ? 9 : 8, ret ? 17 : 15);
    // For any other method the text is empty, and padding it to 50 blanks wipes the line drawn
    // before.
    term::devout(platform::padc(text, 50), term::k_bold(Value(0), Value(38)));
}

namespace {
// An argument that is not logical counts as false, so the call only redraws.
const platform::expr::Registrar reg_wysw_sumy("WYSW_SUMY", [](platform::expr::Args& a) {
    wysw_sumy(a[0].is_log() && a[0].log());
    return Value();
});
const platform::expr::Registrar reg_wyswliczpodat("WYSWLICZPODAT", [](platform::expr::Args& a) {
    wyswliczpodat(a[0].is_char() ? a[0].str() : "0");
    return Value(true);
});
}  // namespace

}  // namespace warehouse
