// KOPPOZPZ: the lines of a purchase document (or any document by its reference) copied into the
// item work table TYMCZAS of a new sales document, priced at their purchase price (net, or
// made gross for a document priced gross), with the VAT symbol of the matching line of a
// related sales document where there is one, the goods data of the card and the line's values.
// DAJ_POZ_SP finds that matching line.
//
// Stock and reservations are not touched; POZYCJE and STAN_MAG are only read. A line that
// cannot be added to the work table is not dropped quietly: the copy reports how many lines
// are missing and answers false, so the document is not opened short of lines.
#include <string>

#include "documents/kinds_choice.h"
#include "documents/prices_conversions.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"
#include "sales/purchase_copy.h"

using namespace platform;

namespace warehouse {

namespace {

// The walk in koppozpz relies on this order: it keeps the lines of one document next to each
// other, so the first line with another reference ends the copy.
constexpr int kItemOrderNumber = 1;  // POZYCJE: przeds zaklad odnosnik nr_poz
constexpr int kCardOrderPrice = 2;   // STAN_MAG: przeds zaklad filt material cena magazyn
constexpr int kCardOrderWh = 4;      // STAN_MAG: przeds zaklad filt material magazyn

// The tables must already be open, since a missing alias raises an error here instead of opening
// it.
db::WorkArea& area(const char* alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw RuntimeError("KOPPOZPZ", std::string("the table is not open: ") + alias);
    return *w;
}

// The empty mark is refused first because find would report an empty string at position 0 and so
// count it as an export.
bool export_mark(const std::string& mark) {
    return !mark.empty() && std::string_view("TW").find(mark) != std::string_view::npos;
}

}  // namespace

// Seeks the one line by reference and number, then compares the goods, since the same number may
// hold other goods in the sales document. cNrPoz has to come padded as the field stores it,
// because it is the tail of the key.
Value daj_poz_sp(const Value& cOdnSp, const std::string& cNrPoz, const std::string& cMat,
                 double nMag, double nCena) {
    Value out = Value::array();
    if (!cOdnSp.is_char() || alltrim(cOdnSp.str()).empty()) return out;
    // koppozpz calls this while walking the same POZYCJE area, so the record must be back in place
    // on return, or its next skip would continue from the sales line.
    db::SavedAreas saved;
    saved.save("POZYCJE", kItemOrderNumber);
    db::WorkArea& p = area("pozycje");
    if (p.seek(Value(suite::przeds() + suite::zaklad() + cOdnSp.str() + cNrPoz)) &&
        db::field_text(p, "material") == cMat && db::field_num(p, "magazyn") == nMag &&
        (!memvar::log("sp_ceny") || db::field_num(p, "cena") == nCena))
        out.arr().push_back(Value(db::field_text(p, "vat_symbol")));
    return out;
}

bool koppozpz(const Value& cOdnPz, const Value& cOdnSp, bool czy_waluta) {
    tk::WindowGuard note(tk::kom4(Value(" kopiowanie pozycji dokumentu...")));
    db::WorkArea& p = area("pozycje");
    db::WorkArea& t = area("tymczas");
    db::WorkArea& m = area("stan_mag");
    db::SavedAreas saved;
    saved.save("POZYCJE", kItemOrderNumber);
    db::areas().select_area(t.number());

    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    const std::string odn = cOdnPz.as_str();
    const int nr_width = db::field_width(p, "nr_poz");
    const std::string head = przeds + zaklad + odn;
    if (!p.seek(Value(head + str(1, nr_width, 0)))) return true;

    tk::WindowGuard bar(tk::initprogres());
    // The scope serves only to count the lines for the progress bar. The previous limits go back
    // at once, and the loop finds its own end by comparing fields.
    const Value top = db::cmx_set_scope(p, 0, Value(head + str(1, nr_width, 0)));
    const Value bottom = db::cmx_set_scope(p, 1, Value(head + str(99999, nr_width, 0)));
    const double count = static_cast<double>(db::cmx_key_count(p));
    db::cmx_set_scope(p, 0, top);
    db::cmx_set_scope(p, 1, bottom);

    const bool netto = memvar::log("_czy_vat");
    const std::string eksport = memvar::text("_czy_export");
    const bool faktura2 = memvar::num("_faktura") == 2;
    const bool by_price = memvar::log("sp_ceny");
    double copied = 0;
    int missing = 0;
    bool first = true;
    for (; !p.eof() && db::field_text(p, "przeds") == przeds &&
           db::field_text(p, "zaklad") == zaklad && db::field_text(p, "odnosnik") == odn;
         p.skip(1)) {
        tk::goprogres(++copied, count);
        const double cena = db::field_num(p, "cena");
        // Only the sale price follows the currency choice; the matching sales line and the goods
        // card are still looked up by cena.
        const double price = czy_waluta ? db::field_num(p, "wcena") : cena;
        const double cena_sp =
            documents::csp_obl(price, Value(netto ? "n" : "b"), Value(false), Value(false));
        const std::string material = db::field_text(p, "material");
        const double magazyn = db::field_num(p, "magazyn");
        const std::string own_symbol = db::field_text(p, "vat_symbol");

        db::areas().select_area(t.number());
        // Only the first line may fill the record TYMCZAS already stands on; each later one needs
        // an appended record. A failed append is counted and the walk goes on.
        const bool into_current = first && documents::moj_eof() == 1;
        first = false;
        if (!into_current && !db::_appe_blan()) {
            ++missing;
            continue;
        }
        auto put = [&](const char* name, const Value& v) { db::put_field(t, name, v); };
        for (const char* name : {"magazyn", "material", "ilosc", "ryczalt", "grupa", "nr_poz_gl"})
            put(name, db::field_value(p, name));
        put("cena_sp", Value(cena_sp));
        std::string symbol = own_symbol;
        // An export mark decides the symbol without consulting the sales document: T gives J and W
        // gives E. Otherwise the matching sales line's symbol wins, and the purchase line's own
        // one stays when there is no match.
        if (export_mark(eksport)) {
            if (eksport == "T") symbol = "J";
            if (eksport == "W") symbol = "E";
        } else {
            const Value match =
                daj_poz_sp(cOdnSp, db::field_text(p, "nr_poz"), material, magazyn, cena);
            if (!match.arr().empty()) symbol = match.arr()[0].as_str();
        }
        put("vat_symbol", Value(symbol));
        put("old_vat", Value(symbol));

        // The parts must have the widths of the index key: a price of 12.5 becomes "12.50" padded
        // to 13 characters, and warehouse 7 becomes two spaces and "7".
        const std::string card =
            by_price ? suite::przeds() + suite::zaklad() + "11" + material + str(cena, 13, 2) +
                           str(magazyn, 3, 0)
                     : suite::przeds() + suite::zaklad() + "11" + material + str(magazyn, 3, 0);
        m.set_order(by_price ? kCardOrderPrice : kCardOrderWh);
        const bool found = m.seek(Value(text::_pl(card)));
        // STAN_MAG is not among the saved areas, so its order is set back here by hand. The found
        // record stays current for the fields read next.
        m.set_order(1);
        if (found)
            for (const char* name : {"czy_brut", "nazwa_mat", "jm"})
                put(name, db::field_value(m, name));

        put("cena_pobon", Value(cena_sp));
        put("old_cena", Value(cena_sp));
        // The quantity is read back from the work table, so the values agree with what the line
        // actually stores.
        const double ilosc = db::field_num(t, "ilosc");
        double net, vat, unit;
        if (netto) {
            net = e_round(ilosc * cena_sp, 2);
            vat = e_round(net * suite::getprocptu(Value(symbol)) / 100, 2);
            unit = cena_sp;
        } else {
            // With a VAT share of 20 %, 3 pieces at 0.99 give gross 2.97, VAT 0.59 and net 2.38.
            // The unit price is rounded by itself to 0.79, so wart_obl becomes 2.37 and may differ
            // from the net by a grosz.
            const double gross = e_round(ilosc * cena_sp, 2);
            vat = e_round(documents::stbr_by_setting(symbol) * gross / 100, 2);
            net = gross - vat;
            unit = cena_sp - e_round(documents::stbr_by_setting(symbol) * cena_sp / 100, 2);
        }
        put("wart_obl", Value(e_round(ilosc * unit, 2)));
        put("bonifik_p", Value(db::field_num(t, "cena_sp") - db::field_num(t, "cena_pobon")));
        // With _faktura at 2 the value and the VAT are stored as zero, while old_cw still keeps
        // the computed net. An export mark clears only the VAT.
        put("wartosc_p", Value(faktura2 ? 0.0 : net));
        put("old_cw", Value(net));
        put("kw_podatku", Value(faktura2 || export_mark(eksport) ? 0.0 : vat));
        // Summed from the two fields just written, so it has to follow them and comes to zero when
        // both were cleared.
        put("wart_brut", Value(db::field_num(t, "wartosc_p") + db::field_num(t, "kw_podatku")));
        t.table().flush_record();
        db::areas().select_area(p.number());
    }
    bar.close();
    saved.restore();
    note.close();
    // Lines already added stay in TYMCZAS; the caller learns from false that the set is
    // incomplete.
    if (missing > 0) {
        tk::kom3(Value::array({Value("Nie wszystkie pozycje dokumentu zostal`y skopiowane"),
                               Value("(brakuje " + std::to_string(missing) + ") !")}),
                 0, 0, 3);
        return false;
    }
    return true;
}

namespace {
// A third argument that is not a logical value counts as false, so prices are then taken from
// cena.
const expr::Registrar reg_koppozpz("KOPPOZPZ", [](expr::Args& a) {
    return Value(koppozpz(a[0], a[1], a[2].is_log() && a[2].log()));
});
const expr::Registrar reg_daj_poz_sp("DAJ_POZ_SP", [](expr::Args& a) {
    return daj_poz_sp(a[0], a[1].as_str(), a[2].as_str(), a[3].as_num(), a[4].as_num());
});
}  // namespace

}  // namespace warehouse
