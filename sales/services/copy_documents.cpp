// Copying the lines of saved documents into an empty sales document: per chosen document its
// lines (less what was returned against it), converted into the edited document's price basis
// and currency, linked to their source and, on request, summed with equal lines already there;
// then the totals and, for documents with returnable packaging, the source's packaging. The
// source documents are only read.
#include <algorithm>

#include "documents/checks_documents.h"
#include "documents/documents.h"
#include "goods/goods.h"
#include "packaging/packaging.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/numbers.h"
#include "platform/toolkit/windows.h"
#include "sales/rules/rules.h"
#include "sales/sales.h"
#include "sales/services/internal.h"
#include "sales/services/others.h"
#include "sales/services/services.h"

using namespace platform;
using namespace sales::services_detail;

namespace sales {

namespace {

// The state of one skopiuj_wz call, shared by its helpers. For each reference skopiuj_wz finds the
// header, collects the returns, lets currency_mode set z_wal and na_wal afresh, then has copy_line
// add the lines one at a time. Setting czy_przerwac ends the loop over documents too, while lines
// already written stay. The two pointers belong to the caller and receive the list of copied lines
// and the latest delivery date.
struct CopyRun {
    bool czy_sum = false;
    bool z_wal = false, na_wal = false;
    bool czy_przerwac = false;
    Value* tab_tymczas = nullptr;
    Value* ost_ddost = nullptr;
    Value returns;
};

bool contained(const std::string& item, const std::string& list) {
    return !item.empty() && list.find(item) != std::string::npos;
}

// One source line (POZYCJE's current record) into the work table; false ends the document's walk.
bool copy_line(CopyRun& run, db::WorkArea& n, db::WorkArea& p, db::WorkArea& t) {
    // The quantity to copy comes from wzoddajzwr and the returns collected for this document, not
    // straight from the source line.
    Value nIlosc;
    wzoddajzwr(run.returns, nIlosc);
    const double ilosc = nIlosc.as_num();
    const bool netto = memvar::log("_czy_vat");
    const std::string eksport = memvar::text("_czy_export");
    const bool tw = contained(eksport, "TW");
    // Two price bases are needed: k1 follows the edited document, while k2 is net also for the
    // export kinds "T", "W" and "TW". The price in k2 goes into cena_sp; the one in k1 goes into
    // old_cena and the value calculation.
    const Value k1(netto ? "n" : "b"), k2(netto || tw ? "n" : "b");
    const Value od_brutta = db::field_value(n, "od_brutta");
    // When both documents share a foreign currency, the source's prices in that currency are taken
    // as they are, so no exchange rate enters.
    const char* price_field = run.z_wal ? "wcena_sp" : "cena_sp";
    const char* after_field = run.z_wal ? "wcena_pobo" : "cena_pobon";
    double csp = documents::csp_obl(db::field_num(p, price_field), k1, Value(false), od_brutta);
    double csp1 = documents::csp_obl(db::field_num(p, price_field), k2, Value(false), od_brutta);
    double cspb = documents::csp_obl(db::field_num(p, after_field), k1, Value(false), od_brutta);
    if (run.na_wal) {
        // Prices are divided by the edited document's rate and rounded to two decimals: 400.00 at
        // 4.25 gives 94.12. A rate of zero skips the division.
        const double kurs = memvar::num("_wart_kursu");
        if (kurs != 0) {
            csp = e_round(csp / kurs, 2);
            csp1 = e_round(csp1 / kurs, 2);
            cspb = e_round(cspb / kurs, 2);
        }
    }
    std::string mat;
    double cena = 0, mag = 0;
    // These goods, price and warehouse go into the work line and may differ from those of the
    // source line, so the goods card below is looked up by the source's own fields.
    goods::daj_tow_zast(mat, cena, mag);
    const std::string src_vat = db::field_text(p, "vat_symbol");
    const bool sp_ceny = memvar::log("sp_ceny");

    if (run.czy_sum) {
        // _oblicz is not told which line to value, so the work table must stay selected and
        // positioned on the matching line while it runs.
        db::AreaGuard g(t.number());
        for (t.go_top(); !t.eof(); t.skip()) {
            if (db::field_text(t, "material") == mat &&
                (!sp_ceny || db::field_num(t, "cena") == cena) &&
                db::field_num(t, "magazyn") == mag && db::field_num(t, "cena_sp") == csp &&
                (tw || db::field_text(t, "vat_symbol") == src_vat) &&
                e_round(db::field_num(t, "cena_pobon"), 2) == e_round(cspb, 2)) {
                db::put_field(t, "ilosc", Value(db::field_num(t, "ilosc") + ilosc, 13, 5));
                t.table().flush_record();
                // Valued again for the quantity it now holds, whichever kind of documents it
                // came from: a line whose value is that of its first source alone would go
                // into the totals and the saved document short.
                _oblicz(Value(6));
                return true;
            }
        }
    }
    // A line returned in full, such as 5 sold and 5 returned, adds nothing, but the walk goes on
    // to the next one.
    if (ilosc == 0) return true;
    // Tested before a line is appended, so reaching the limit already refuses one more. A quantity
    // merged into an existing line has returned earlier and does not count against it.
    if (memvar::log("czy_parag") && documents::moj_eof() >= max_na_parag()) {
        tk::kom3(Value("Na paragonie nie mox`e byc` wie`cej pozycji nix` " + str(max_na_parag(), 5)),
                 0, 0, 0);
        run.czy_przerwac = true;
        return false;
    }
    // _appe_blan is given no table, so the work table has to be selected before the call.
    db::AreaGuard g(t.number());
    if (!db::_appe_blan()) {
        run.czy_przerwac = true;
        return false;
    }
    // Export kinds "T" and "W" replace the source's VAT symbol with "J" and "E". The source symbol
    // is kept in old_vat.
    const std::string vat = eksport == "T" ? "J" : eksport == "W" ? "E" : src_vat;
    db::put_field(t, "magazyn", Value(mag, 3, 0));
    db::put_field(t, "material", Value(mat));
    db::put_field(t, "ilosc", Value(ilosc, 13, 5));
    db::put_field(t, "old_ilosc", Value(ilosc, 13, 5));
    db::put_field(t, "cena", Value(cena, 13, 2));
    db::put_field(t, "cena_sp", Value(csp1, 13, 2));
    db::put_field(t, "bon_proc", db::field_value(p, "bon_proc"));
    db::put_field(t, "ryczalt", db::field_value(p, "ryczalt"));
    db::put_field(t, "vat_symbol", Value(vat));
    db::put_field(t, "grupa", db::field_value(p, "grupa"));
    // The goods card of the source line (its own goods, price and warehouse).
    if (db::WorkArea* s = db::areas().find("stan_mag")) {
        const std::string src_mat = db::field_text(p, "material");
        const double src_mag = db::field_num(p, "magazyn");
        bool found;
        // With sp_ceny on, the card is specific to a price and order 2 is searched with the price
        // in the key; otherwise order 4 is used without it. The widths given to str are part of
        // the key and have to agree with the index. Order 1 is set again afterwards, whether or
        // not the card was found.
        if (sp_ceny) {
            s->set_order(2);
            found =
                s->seek(Value(text::_pl(branch_key() + "11" + src_mat +
                                        str(db::field_num(p, "cena"), 13, 2) + str(src_mag, 3))));
        } else {
            s->set_order(4);
            found = s->seek(Value(text::_pl(branch_key() + "11" + src_mat + str(src_mag, 3))));
        }
        if (found) {
            db::put_field(t, "czy_brut", db::field_value(*s, "czy_brut"));
            db::put_field(t, "nazwa_mat", db::field_value(*s, "nazwa_mat"));
            db::put_field(t, "jm", db::field_value(*s, "jm"));
            if (db::has_field(*s, "oz_tow_gtu")) {
                // Each code is added once and closed with a bar, so a new code z turns "x|y|" into
                // "x|y|z|".
                const std::string gtu = alltrim(db::field_text(*s, "oz_tow_gtu"));
                const std::string all = memvar::text("_oz_tow_gtu");
                if (!gtu.empty() && all.find(gtu) == std::string::npos)
                    memvar::assign("_oz_tow_gtu", Value(all + gtu + "|"));
            }
        }
        s->set_order(1);
    }
    db::put_field(t, "old_vat", Value(src_vat));
    db::put_field(t, "cena_pobon", Value(cspb, 13, 2));
    db::put_field(t, "old_cena", Value(csp, 13, 2));
    // Read back from the work line, so the VAT follows the symbol just written, not the source's,
    // and the value is worked out from the quantity and price as stored.
    const Value sym = db::field_value(t, "vat_symbol");
    const double q = db::field_num(t, "ilosc"), pobon = db::field_num(t, "cena_pobon");
    double wart_p, kw_pod, net_unit;
    // Net basis: 3 pieces at 10.00 and 23% give 30.00 and VAT of 6.90. Gross basis: 3 at 12.30
    // give 36.90, of which a share of 18.6992% is the VAT, 6.90. The net value is then what
    // remains, 30.00, so that net and VAT always add up to the gross amount without a rounding
    // difference.
    if (netto) {
        wart_p = e_round(q * pobon, 2);
        kw_pod = e_round(wart_p * suite::getprocptu(sym) / 100, 2);
        net_unit = csp;
    } else {
        const double brutto = e_round(q * pobon, 2);
        kw_pod = e_round(brutto * gross_share(sym) / 100, 2);
        wart_p = brutto - kw_pod;
        net_unit = csp - e_round(gross_share(sym) * csp / 100, 2);
    }
    const double faktura = memvar::num("_faktura");
    db::put_field(t, "wart_obl", Value(e_round(q * net_unit, 2), 15, 2));
    db::put_field(t, "bonifik_p",
                  Value(db::field_num(t, "cena_sp") - db::field_num(t, "cena_pobon"), 15, 2));
    // For _faktura 2 the value and VAT are stored as zero and set by _oblicz further down, after
    // the record is flushed. old_cw keeps the calculated value in either case.
    db::put_field(t, "wartosc_p", Value(faktura == 2 ? 0.0 : wart_p, 15, 2));
    db::put_field(t, "old_cw", Value(wart_p, 15, 2));
    const double kw = faktura == 2 || tw ? 0.0 : kw_pod;
    db::put_field(t, "kw_podatku", Value(kw, 15, 2));
    // The gross value of what this line holds: its own net value (the source line's may be of
    // a larger quantity, part of it returned, or in another currency) and its VAT.
    db::put_field(t, "wart_brut", Value(wart_p + kw, 15, 2));
    const Value data_dost = db::field_value(n, "data_dost");
    db::put_field(t, "data_dost", data_dost);
    // The source document's reference and line number are the link from the copied line back to
    // where it came from.
    db::put_field(t, "odn_dost", db::field_value(n, "odnosnik"));
    db::put_field(t, "poz_dost", db::field_value(p, "nr_poz"));
    db::put_field(t, "papierosy", Value(documents::czypapieros(mat)));
    t.table().flush_record();
    // Only a later date replaces the one held: 5 March followed by 2 March stays 5 March. Source
    // documents without a delivery date leave it alone.
    if (run.ost_ddost && data_dost.is_date() &&
        (!run.ost_ddost->is_date() || run.ost_ddost->date() < data_dost.date()))
        *run.ost_ddost = data_dost;
    if (faktura == 2) _oblicz(Value(6));
    // The list records the source's own prices, before any change of basis or currency. Lines
    // merged into an existing one returned earlier and are not entered.
    if (run.tab_tymczas) {
        if (!run.tab_tymczas->is_array()) *run.tab_tymczas = Value::array();
        run.tab_tymczas->arr().push_back(
            Value::array({db::field_value(p, "odnosnik"), db::field_value(p, "nr_poz"),
                          db::field_value(p, "cena_sp"), db::field_value(p, "cena_pobon")}));
    }
    const std::string nr_poz = db::field_text(p, "nr_poz");
    // The work line has already been saved here, so a failure to copy its additional data leaves
    // the line in place. The user decides whether to go on; stopping ends the whole run, not just
    // this document.
    if (!goods::pdod12tmp(db::field_text(n, "odnosnik"), Value(val(nr_poz)), Value(l_p()))) {
        const Value dd = db::field_value(n, "data_dok");
        const Value lines = Value::array(
            {Value("Dokument " + alltrim(db::field_text(n, "dokument")) + ", nr " +
                   alltrim(db::field_text(n, "nr_dowodu")) + ", data " +
                   dtoc(dd.is_date() ? dd.date() : Date{}) + ", pozycja nr " + alltrim(nr_poz)),
             Value("Dane dodatkowe pozycji nie zostal`y przepisane!")});
        if (tk::decyzja(true, Value("Chcesz przerwac` kopiowanie dokumentu?"), 0, 0, lines)) {
            run.czy_przerwac = true;
            return false;
        }
    }
    return true;
}

// Chooses where prices come from. Source and document both in EUR use the source's currency
// prices. A source in PLN or USD copied into a EUR document takes the cena_ fields and divides
// them by the document's rate. A document in the home currency sets neither flag, so those fields
// are used undivided.
void currency_mode(CopyRun& run, db::WorkArea& n) {
    run.z_wal = run.na_wal = false;
    const std::string src = db::field_text(n, "waluta");
    const bool jest = documents::jestwaluta();
    const std::string wal = memvar::text("_waluta");
    const bool src_home = alltrim(src).empty() || contained(src, "PLN|PLZ");
    if (!src_home && jest && wal == src)
        run.z_wal = true;
    else if (jest && (src_home || src != wal))
        run.na_wal = true;
}

}  // namespace

// Returns true when the work table holds at least one line at the end, even if the run was
// interrupted. The user's answer about summing is handed back in czy_sum, which is made logical
// before the first return.
bool skopiuj_wz(const std::string& s_odn, Value& czy_sum, Value& tab_tymczas, Value& ost_ddost,
                bool dostakt) {
    db::WorkArea& n = open_area("naglowek");
    db::WorkArea& p = open_area("pozycje");
    db::WorkArea& t = open_area("tymczas");
    const int selected = db::areas().current_area();
    db::KeepArea keep(&n, db::KeepArea::kOrderRecord);
    // Headers are sought by branch and reference, which needs this order; give_back returns the
    // caller's order and record.
    n.set_order(3);
    CopyRun run;
    run.returns = Value::array();
    if (!czy_sum.is_log()) czy_sum = Value(false);
    auto give_back = [&] {
        keep.restore();
        db::areas().select_area(selected);
    };
    if (s_odn.empty()) {
        give_back();
        return false;
    }
    const bool sum = tk::decyzja(true, Value("Czy sumowac` powtarzaja`ce sie` pozycje ?"));
    czy_sum = Value(sum);
    run.czy_sum = sum;
    run.tab_tymczas = &tab_tymczas;
    run.ost_ddost = &ost_ddost;
    db::areas().select_area(t.number());
    // A lone record in the work table is deleted before copying, so the caller must not pass a
    // document whose single line is to be kept.
    if (documents::moj_eof() == 1) {
        t.delete_record();
        t.table().flush_record();
    }
    bool result = false;
    {
        tk::WindowGuard note(tk::kom4(Value("przepisywanie pozycji z dokumento`w ...")));
        const bool p_vat = memvar::log("p_vat");
        // Each entry is seven characters, the first of which is skipped: "!000012!000015" gives
        // 000012 and 000015. A shorter remainder at the end is ignored.
        for (size_t i = 0; i + 7 <= s_odn.size() && !run.czy_przerwac; i += 7) {
            const std::string odn = s_odn.substr(i + 1, 6);
            if (!n.seek(Value(branch_key() + odn))) {
                tk::kom3(Value("Brak dokumentu o odnos`niku: \"" + odn + "\"."), 0, 0, 3);
                continue;
            }
            const Value dd = db::field_value(n, "data_dost");
            // When dostakt is set and p_vat is on, a document without a delivery date is passed
            // over without a message.
            if (p_vat && (!dd.is_date() || dd.date().empty()) && dostakt) continue;
            // Works from the header just found, so it has to follow the seek and come before the
            // first line is copied.
            wzsprzwrot(run.returns);
            const std::string przeds = memvar::text("p_przds"), zaklad = memvar::text("p_zkld");
            // Copying starts at line number 1, written five characters wide as in the key. If
            // there is no such line, only the packaging step below runs for this document.
            if (p.seek(Value(branch_key() + odn + str(1, 5)))) {
                currency_mode(run, n);
                // The table runs on into the next document, so company, branch and reference are
                // all compared to end the walk.
                while (!p.eof() && db::field_text(p, "przeds") == przeds &&
                       db::field_text(p, "zaklad") == zaklad &&
                       db::field_text(p, "odnosnik") == odn) {
                    if (!copy_line(run, n, p, t)) break;
                    p.skip();
                }
                // Totals are brought up to date after each document, because the packaging step
                // below shows the document's value together with the packaging.
                db::areas().select_area(t.number());
                t.go_top();
                if (documents::moj_eof() > 0) daj_wart_vat("sp", Value(true));
            }
            if (memvar::log("czy_opak")) {
                // Both price bases are passed, the source's and the edited document's, each as
                // true for net. A failure here ends the run.
                if (!packaging::przep_opak(odn, false,
                                           !db::field_value(n, "od_brutta").as_log(false),
                                           memvar::log("_czy_vat"))) {
                    run.czy_przerwac = true;
                } else {
                    const Value* f = memvar::find("_faktura");
                    const Value* o = memvar::find("czy_oferta");
                    const Value* z = memvar::find("czy_zamowienie");
                    // These variables are looked up instead of read directly, and the amounts are
                    // drawn only when all three exist with the expected type. The row is counted
                    // from the bottom: 25 screen rows give row 20.
                    if (memvar::log("sp_sumazop") && f && f->is_num() && f->num() < 12 && o &&
                        o->is_log() && !o->log() && z && z->is_log() && !z->log()) {
                        const int row = static_cast<int>(memvar::num("_DefRows", 25)) - 5;
                        const std::string bold = term::k_bold(Value(0), Value(38));
                        const double opak = memvar::num("global_opak");
                        term::devpos(row, 23);
                        term::devout(tk::fmt_amount(opak, 15), bold);
                        term::devpos(row, 59);
                        term::devout(tk::fmt_amount(memvar::num("global_wart") +
                                                        memvar::num("global_podat") + opak,
                                                    15),
                                     bold);
                    }
                }
            }
        }
        if (documents::moj_eof() == 0)
            tk::kom3(Value("Nie skopiowano x`adnych pozycji!"), 0, 0, 4);
        else
            result = true;
    }
    give_back();
    return result;
}

}  // namespace sales
