// G_MIESIAC: the receipts (or the issues) of every goods item month by month over the months
// chosen of the working year (G_OBR_MIES: their turnover, receipts less issues), through the report
// generator: one row per month with the quantity and the values the documents of the month brought
// in or took out.
//
// SUMUJ sums one month of receipts or of issues of the goods card's code, SUMUJ_ALL one month
// of its net movement; both walk the items of the code and month on POZYCJE's fourth order and
// read each item's header (NAGLOWEK, by relation) and kind (DOKUMENT). PAR_ZEST is the screen
// behind "Param dod." that restricts the report to a customer, a payer and chosen kinds.
#include <cmath>
#include <string>
#include <vector>

#include "documents/doc_kinds.h"
#include "platform/core/calendar.h"
#include "platform/core/dates.h"
#include "platform/core/fitting.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/generuj.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "stock/hooks.h"
#include "stock/reports/brewery_partner.h"
#include "stock/reports/reports.h"
#include "stock/stock.h"

using namespace platform;

namespace stock {

namespace {

using reports::area;
// A missing area or one at its end reads as an empty string, and in num and flag as 0 and false.
// The sums rely on this to read related tables without a test at each field.
std::string txt(const char* alias, const char* name) {
    db::WorkArea* w = area(alias);
    return w && !w->eof() ? db::field_text(*w, name) : std::string();
}
double num(const char* alias, const char* name) {
    db::WorkArea* w = area(alias);
    return w && !w->eof() ? db::field_num(*w, name) : 0;
}
bool flag(const char* alias, const char* name) {
    db::WorkArea* w = area(alias);
    return w && !w->eof() && db::field_value(w, name).as_log();
}
Value block(std::function<Value()> fn) {
    return reports::column_block(std::move(fn));
}
double r2(double v) {
    return e_round(v, 2);
}

// The classes of the item's document kind, from its DOKUMENT record (blank when not found).
struct KindOf {
    // The flags overlap: a general_corr has oper_kier "s" and vat "1", so it is a sales_corr as
    // well, and purchase_value_corr and deposit both lie within sale_or_purchase. The order in
    // which the sums test them therefore decides how an item is counted.
    bool stocktaking = false, sale_or_purchase = false, purchase_value_corr = false,
         general_corr = false, deposit = false, sales_corr = false, vat0 = false;
};
KindOf kind_of(db::WorkArea& d) {
    KindOf k;
    // An unknown kind keeps all flags false, and both sums then pass over its item, as it is
    // neither stocktaking nor a sale or purchase.
    if (d.eof()) return k;
    const std::string oper = db::field_text(d, "oper_kier"), mag = db::field_text(d, "magazyn"),
                      vat = db::field_text(d, "vat");
    k.stocktaking = oper == "i" && mag == "1";
    k.sale_or_purchase = (oper == "s" || oper == "z") && mag != "6";
    k.purchase_value_corr = oper == "z" && mag == "5";
    // Trimmed because the symbol is sought as a part of the list below: "FV" is found there, while
    // "FV " with its padding blank would not be.
    const std::string ewid = alltrim(db::field_text(d, "rodz_ewid"));
    k.general_corr = oper == "s" && mag == "3" && !ewid.empty() &&
                     contains(ewid, "FV|WD|EX|NO|SW|ND|WT|IS|DN") && vat == "1";
    k.deposit = oper == "s" && mag == "3" && db::field_text(d, "fiskalny") == "3";
    k.sales_corr = oper == "s" && vat == "1";
    k.vat0 = vat == "0";
    return k;
}

// The report's document filter: the kinds, the customer and the payer chosen.
bool document_chosen() {
    // An empty list of kinds lets all kinds through; otherwise the header's symbol must occur in
    // the string.
    const std::string kinds = memvar::text("r_dok_string");
    if (!kinds.empty() && !contains(txt("naglowek", "dokument"), kinds)) return false;
    const std::string kontrahent = txt("naglowek", "kontrahent");
    // "Wszyscy" switches the customer test off. Otherwise the numbers are compared as text, so
    // r_kontrahent must be padded just as the header's field is.
    if (alltrim(memvar::text("r_tekst_1")) != "Wszyscy" &&
        kontrahent != memvar::text("r_kontrahent"))
        return false;
    const std::string platnik = txt("naglowek", "platnik");
    // A document without a payer is paid by its customer: with platnik 0 and kontrahent 12, it is
    // 12 that is compared with r_platnik.
    const std::string payer = val(platnik) != 0 ? platnik : kontrahent;
    return alltrim(memvar::text("r_tekst_2")) == "Wszyscy" || payer == memvar::text("r_platnik");
}

// The items of the current goods card's code in the month cdata ("YYYYMM"), each with its
// kind sought in DOKUMENT; POZYCJE is left at the code's first item (or the next key).
template <class Fn>
void walk_month(const std::string& cdata, Fn&& fn) {
    db::WorkArea* p = area("pozycje");
    db::WorkArea* d = area("dokument");
    if (!p || !d) return;
    // The key is company, branch and goods code, with the month added for the walk: code key +
    // "202403" for March 2024. The part without the month serves again for the seek at the end.
    const std::string goods = suite::przeds() + suite::zaklad() + txt("stan_mag", "material");
    {
        // The inner braces end the scope before the closing seek, which looks for the code in any
        // month and not just in cdata.
        db::ScopeOn scope(*p, Value(text::_pl(goods + cdata)));
        p->go_top();
        db::WorkArea* h = area("naglowek");
        for (; !p->eof(); p->skip(1)) {
            if (!document_chosen()) continue;
            if (h && deposit_copy(*h, *p)) continue;  // its document moved the crates
            // The result of the seek is not tested: when the kind is missing the area stands at
            // its end, which kind_of turns into a blank KindOf. A return inside fn ends the work
            // on this item alone, and the loop goes on to the next.
            d->seek(Value(suite::przeds() + suite::zaklad() + txt("naglowek", "dokument")));
            fn(*d);
        }
    }
    p->seek(Value(text::_pl(goods)), true);
}

// What the sums read of the current item and its header.
struct Item {
    double ilosc, il_analit, cena, wartosc_p, wart_obl, kw, old_iloscp;
    // main marks a line with a number above 0, and the sums use it to take amounts once while
    // lines numbered 0 still bring quantity. live marks a header that is neither secondary (wtorny
    // 1) nor of status 1 or more.
    bool main, live;
};
Item current_item() {
    // The values are matched to Item by position, and the first seven are all doubles, so this
    // order must be kept in step with the struct.
    return {num("pozycje", "ilosc"),
            num("pozycje", "il_analit"),
            num("pozycje", "cena"),
            num("pozycje", "wartosc_p"),
            num("pozycje", "wart_obl"),
            num("pozycje", "kw_podatku"),
            num("pozycje", "old_iloscp"),
            val(txt("pozycje", "nr_poz")) > 0,
            num("naglowek", "wtorny") != 1 && num("naglowek", "status") < 1};
}
// The quantity of a service is read from ilosc, as opposed to il_analit for goods, which is why
// the sums ask for this.
bool service() {
    return txt("pozycje", "grupa") == "u";
}

}  // namespace

namespace reports {

std::string month_label(int n) {
    // A number outside 1 to 12 gives eleven blanks, so the column keeps its width. Within the
    // range, a missing or short tab_mies is replaced by the name cmonth gives for a date in that
    // month.
    if (n < 1 || n > 12) return std::string(11, ' ');
    const Value months = memvar::value("tab_mies");
    const std::string name = months.is_array() && static_cast<size_t>(n) <= months.arr().size()
                                 ? alltrim(months.arr()[static_cast<size_t>(n - 1)].as_str())
                                 : cmonth(make_date(2000, n, 1));
    // The text is converted by _p before it is cut and padded, so the eleven characters are
    // counted on the form that is returned.
    return padr(left(text::_p(name), 11), 11);
}

bool month_range(Value& od, Value& do_) {
    if (!suite::wyb_okresu(0, 0, od)) return false;
    // The second choice starts from the first month chosen. When it is abandoned the function
    // returns false, although od has already been changed.
    do_ = od;
    return suite::wyb_okresu(0, 0, do_);
}

}  // namespace reports

// The figures are added to what the sums hold, each multiplied by sign: add(-1, 100, 90, 23, 2,
// 80) lowers wartosc_p by 100, wart_obl by 90, kw_podatku by 23, ilosc by 2 and wart_zak by 80.
// Zeros let a caller post amounts and quantity in separate calls.
void MonthSums::add(double sign, double net, double net_before, double vat, double qty,
                    double purchase) {
    wartosc_p += sign * net;
    wart_obl += sign * net_before;
    kw_podatku += sign * vat;
    ilosc += sign * qty;
    wart_zak += sign * purchase;
}

// Sums one direction, given by lprzychod, into s without clearing it first. The branches go from
// the special kinds to the ordinary ones, and a branch that claims an item returns, so no item is
// counted twice in one call. Issues are added as positive figures. The result is "N" whatever was
// found.
std::string sumuj(const std::string& cdata, MonthSums& s, bool lprzychod) {
    const bool wtor_synt = memvar::log("r_wtor_synt");
    walk_month(cdata, [&](db::WorkArea& d) {
        const KindOf k = kind_of(d);
        const Item it = current_item();
        const double ilosc = it.ilosc, il_analit = it.il_analit, cena = it.cena,
                     wartosc_p = it.wartosc_p, wart_obl = it.wart_obl, kw = it.kw,
                     old_iloscp = it.old_iloscp;
        const bool main = it.main, live = it.live;
        if (k.stocktaking) {
            // Stocktaking counts on lines numbered 0 that have a difference; numbered lines and
            // documents flagged czy_nic are left out.
            if (flag("naglowek", "czy_nic") || val(txt("pozycje", "nr_poz")) != 0 || il_analit == 0)
                return;
            // The sign of the difference chooses the report. With il_analit -3 and cena 2.50 the
            // receipts skip the line, and the issues add quantity 3 and purchase value 7.50. No
            // VAT is posted.
            if ((il_analit > 0) == lprzychod)
                s.add(1, wartosc_p, wartosc_p, 0, std::abs(il_analit),
                      r2(std::abs(il_analit) * cena));
            return;
        }
        if (!k.sale_or_purchase) return;
        const double znak = zn_il(txt("naglowek", "dokument"));
        // A correction of purchase value moves no quantity, hence the 0 passed for it. When znak
        // is 0 the item falls through, but none of the later branches takes it.
        if (k.purchase_value_corr && znak != 0) {
            const double bon = num("pozycje", "bonifik_p");
            // A negative bonifik_p or a positive tax makes it a receipt, the opposite signs an
            // issue.
            if (lprzychod ? (bon < 0 || kw > 0) : (bon > 0 || kw < 0)) {
                // The change is the new value less the quantity at the old price: wartosc_p 45.00
                // for 10 pieces at 5.00 gives |45 - 50| = 5.00. The same figure serves as both net
                // values and as the purchase value.
                const double v = std::abs(wartosc_p - r2(ilosc * num("pozycje", "old_cw")));
                s.add(1, v, v, std::abs(kw), 0, v);
            }
            return;
        }
        // Goods given back through a sales correction count as receipts. This must precede the
        // deposit branch, as a kind can satisfy both conditions.
        if (lprzychod && k.general_corr && live && (il_analit < 0 || old_iloscp - ilosc > 0)) {
            // For goods the negative il_analit is turned round: -3 becomes 3. For a service the
            // drop in ilosc is taken: 10 corrected to 7 also gives 3.
            const double q = service() ? old_iloscp - ilosc : -il_analit;
            if (main) s.add(1, wartosc_p, wart_obl, std::abs(kw), 0, 0);
            s.add(1, 0, 0, 0, q, r2(q * cena));
            return;
        }
        // For deposits the sign of il_analit gives the direction, negative coming in and positive
        // going out, while znak must be above 0 in both cases. The return stands outside the
        // conditions, so a deposit that does not match never reaches the ordinary branch.
        if (k.deposit) {
            if (lprzychod && znak > 0 && il_analit < 0)
                s.add(1, std::abs(wartosc_p), std::abs(wart_obl), std::abs(kw), std::abs(il_analit),
                      r2(std::abs(il_analit) * cena));
            else if (!lprzychod && znak > 0 && il_analit > 0)
                s.add(1, wartosc_p, wart_obl, std::abs(kw), il_analit, r2(il_analit * cena));
            return;
        }
        // The ordinary documents: znak below 0 is a receipt and above 0 an issue. Kinds with vat
        // "1" are kept out by vat0, since corrections are counted by their differences.
        if ((lprzychod ? znak < 0 : znak > 0) && live && k.vat0) {
            if (main) s.add(1, wartosc_p, wart_obl, std::abs(kw), 0, 0);
            // Quantity and purchase value are posted for unnumbered lines too. Goods with
            // il_analit 4 and cena 2.50 add 4 and 10.00; a service with ilosc 2 and il_analit 0
            // adds 2 and 0.
            s.add(1, 0, 0, 0, service() ? ilosc : il_analit, r2(il_analit * cena));
            return;
        }
        if (!lprzychod && k.sales_corr) {
            // The line keeps its old quantity and old price but not their net value, so that is
            // worked out again here. If the document was priced gross, the VAT is taken off:
            // 123.00 with stbr giving 18.70 loses 23.00 and leaves 100.00.
            double before = r2(old_iloscp * num("pozycje", "old_cenasp"));
            if (flag("naglowek", "od_brutta"))
                before -=
                    r2(before *
                       suite::stbr(Value(txt("pozycje", "vat_symbol")), memvar::log("sp_stawki")) /
                       100);
            // Just the differences between new and old are posted, with the sign of the kind: 10
            // pieces corrected to 7 with znak 1 lower the issues by 3. No purchase value is
            // posted.
            s.add(znak, wartosc_p - num("pozycje", "old_cw"), wart_obl - before,
                  kw - num("pozycje", "old_kw_pod"), ilosc - old_iloscp, 0);
            return;
        }
        // Secondary sales documents count when r_wtor_synt asks for them. They are not live, so
        // the ordinary branch has left them alone. Their quantity is ilosc, and the purchase value
        // stays 0.
        if (!lprzychod && wtor_synt && znak > 0 && num("naglowek", "wtorny") == 1 &&
            num("naglowek", "status") < 1 && (!k.general_corr || (ilosc > 0 && il_analit == 0))) {
            if (main) s.add(1, wartosc_p, wart_obl, std::abs(kw), 0, 0);
            s.add(1, 0, 0, 0, ilosc, 0);
        }
    });
    return "N";
}

// Sums receipts less issues in a single walk: receipts go in with sign 1, issues with -1. It
// follows the branches of sumuj but settles the direction per item, so a change to one of them
// usually has to be weighed in the other.
std::string sumuj_all(const std::string& cdata, MonthSums& s,
                      const std::function<bool()>& selection) {
    const bool wtor_synt = memvar::log("r_wtor_synt");
    const Value* kp = memvar::find("wydr_kp");
    // The selection is applied when a function was given and wydr_kp exists as a logical true;
    // find gives a pointer, which is tested before use.
    const bool select = selection && kp && kp->is_log() && kp->log();
    walk_month(cdata, [&](db::WorkArea& d) {
        db::WorkArea* knt = area("kontrahe");
        // An item whose customer is not in KONTRAHE is left out, in the plain turnover as well.
        // The seek comes before the selection so that the selection finds the customer's record
        // current.
        if (!knt || !knt->seek(Value(suite::przeds() + txt("naglowek", "kontrahent")))) return;
        if (select && !selection()) return;
        const KindOf k = kind_of(d);
        const Item it = current_item();
        const double ilosc = it.ilosc, il_analit = it.il_analit, cena = it.cena,
                     wartosc_p = it.wartosc_p, wart_obl = it.wart_obl, kw = it.kw,
                     old_iloscp = it.old_iloscp;
        const bool main = it.main, live = it.live;
        // The ordinary item's amounts, added for a receipt and subtracted for an issue.
        auto ordinary = [&](double sign) {
            if (main) s.add(sign, wartosc_p, wart_obl, std::abs(kw), 0, 0);
            s.add(sign, 0, 0, 0, service() ? ilosc : il_analit, r2(il_analit * cena));
        };
        if (k.stocktaking) {
            if (flag("naglowek", "czy_nic") || val(txt("pozycje", "nr_poz")) != 0 || il_analit == 0)
                return;
            // The sign carries the direction and the quantity goes in without it: il_analit -3
            // lowers ilosc by 3.
            s.add(il_analit > 0 ? 1 : -1, wartosc_p, wartosc_p, 0, std::abs(il_analit),
                  r2(std::abs(il_analit) * cena));
            return;
        }
        if (!k.sale_or_purchase) return;
        const double znak = zn_il(txt("naglowek", "dokument"));
        if (k.purchase_value_corr && znak != 0) {
            const double bon = num("pozycje", "bonifik_p");
            const double v = std::abs(wartosc_p - r2(ilosc * num("pozycje", "old_cw")));
            // The receipt condition is tested first, so a line that meets both goes in once, as a
            // receipt.
            if (bon < 0 || kw > 0)
                s.add(1, v, v, std::abs(kw), 0, v);
            else if (bon > 0 || kw < 0)
                s.add(-1, v, v, std::abs(kw), 0, v);
            return;
        }
        // A correction that brings goods back is added here, ahead of the issue branch below,
        // which takes corrections that raise the quantity.
        if (k.general_corr && live && (il_analit < 0 || old_iloscp - ilosc > 0)) {
            const double q = service() ? old_iloscp - ilosc : -il_analit;
            if (main) s.add(1, wartosc_p, wart_obl, std::abs(kw), 0, 0);
            s.add(1, 0, 0, 0, q, r2(q * cena));
            return;
        }
        if (k.deposit) {
            if (znak > 0 && il_analit < 0)
                s.add(1, std::abs(wartosc_p), std::abs(wart_obl), std::abs(kw), std::abs(il_analit),
                      r2(std::abs(il_analit) * cena));
            else if (znak > 0 && il_analit > 0)
                s.add(-1, wartosc_p, wart_obl, std::abs(kw), il_analit, r2(il_analit * cena));
            return;
        }
        if (znak < 0 && live) {
            ordinary(1);
            return;
        }
        // For a correction this asks that more went out: old_iloscp 5 and ilosc 8 give -3, so with
        // il_analit 3 the turnover falls by 3. Other kinds need just znak above 0 and a live
        // header.
        if (znak > 0 && live && (!k.general_corr || il_analit > 0 || old_iloscp - ilosc < 0)) {
            ordinary(-1);
            return;
        }
        // Secondary documents lower the turnover. A correction from 10 to 8 pieces posts 8 - 10 =
        // -2 with sign -1 and so raises it by 2.
        if (wtor_synt && znak > 0 && num("naglowek", "wtorny") == 1 &&
            num("naglowek", "status") < 1 && (!k.general_corr || (ilosc > 0 && il_analit == 0))) {
            if (main) s.add(-1, wartosc_p, wart_obl, std::abs(kw), 0, 0);
            // A correction keeps the corrected quantity on its line: it moves what it changed of
            // it (as the issues' sum counts a sales correction), nothing for one of value.
            s.add(-1, 0, 0, 0, k.general_corr ? ilosc - old_iloscp : ilosc, 0);
        }
    });
    return "N";
}

// Shows the parameter screen and works on copies of the values. The caller's arguments are written
// when the saving row is chosen, and leaving the menu otherwise keeps them as they were. The
// result is true on all paths, so it does not tell whether anything was saved.
bool par_zest(Value& r_dok_string, Value& r_tekst_1, Value& r_kontrahent, Value& r_skrot,
              Value& r_tekst_2, Value& r_platnik, Value& r_skrot_pl, Value& r_wtor_synt) {
    // The choice of kinds selects another area, so the one current at entry is noted here and
    // selected again at the end.
    const int selected = db::areas().current_area();
    {
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
        // This exit comes before the arguments are touched. The braces end the guard of the note
        // window before the menu is shown.
        if (!documents::czy_sa_doki()) return true;
    }
    // The pickers exchange their results through private variables of these names. The numbering
    // is shifted: the private tekst_2 holds the customer's text, which is r_tekst_1, while the
    // local tekst_3 holds the payer's, which is r_tekst_2.
    memvar::PrivateScope scope;
    scope.declare("dok_string", r_dok_string);
    scope.declare("_kontrahent", r_kontrahent);
    scope.declare("_skrot", r_skrot);
    scope.declare("tekst_2", r_tekst_1);
    scope.declare("rodz_obrot", Value(""));
    Value tekst_3 = r_tekst_2, platnik = r_platnik, skrot_pl = r_skrot_pl;
    bool wtor = r_wtor_synt.as_log();
    std::string kind =
        r_dok_string.as_str().empty() ? text::_p("ogo`l`em") : "wg symbolu dokumentu";
    tk::daj_wzorzec(Value(), Value(""));
    auto value_row = [](const std::string& label, const std::string& v) {
        // A label of 21 and a value of 30 characters fill the 51 of a row; set_value relies on the
        // same split when it replaces the value.
        return padr(label, 21) + padr(left(v, 30), 30);
    };
    const std::string wtor_label = text::_p("Uwzgle`dniac` wto`rne dokumenty sprzedax`y: ");
    auto wtor_row = [&] { return centr(wtor_label + (wtor ? "Tak" : "Nie"), 51); };
    std::vector<std::string> rows(12, std::string(51, ' '));
    rows[0] = value_row("         Kontrahent: ", memvar::text("tekst_2"));
    rows[2] = value_row(text::_p("            Pl`atnik: "), tekst_3.as_str());
    rows[4] = value_row("      Rodzaj obrotu: ", kind);
    rows[6] = wtor_row();
    rows[8] = std::string(51, '\xC4');
    rows[10] = centr(text::_p("Zapamie`tanie parametro`w"), 51);
    std::vector<bool> sel(12, false);
    // Row numbers count from 1 as the menu returns them, while rows and sel are indexed from 0:
    // row 7 is rows[6]. The rows not listed are spacers or the line and cannot be chosen.
    for (int r : {1, 3, 5, 7, 11}) sel[static_cast<size_t>(r - 1)] = true;
    auto set_value = [&](int r, const std::string& v) {
        std::string& s = rows[static_cast<size_t>(r - 1)];
        s = s.substr(0, 21) + padr(left(v, 30), 30);
    };
    int opcja = 1;
    Value ostat_30(std::string(30, ' '));
    for (;;) {
        const int choice = reports::parameter_menu(rows, sel, 7, 4, opcja);
        // Leaving here skips the copying back done for choice 11, so the changes are dropped.
        if (choice == 0) break;
        opcja = choice;
        if (choice == 1) {
            if (reports::ask_counterparty(8, ostat_30, false)) {
                set_value(1, ostat_30.as_str());
                // After a successful choice the cursor moves on to the next row that can be
                // selected.
                opcja = 3;
            }
        } else if (choice == 3) {
            // The payer is chosen through the customer's variables, which come back after.
            const Value kept_k = memvar::value("_kontrahent"), kept_s = memvar::value("_skrot"),
                        kept_t = memvar::value("tekst_2");
            memvar::assign("_kontrahent", platnik);
            memvar::assign("_skrot", skrot_pl);
            memvar::assign("tekst_2", tekst_3);
            if (reports::ask_counterparty(10, ostat_30, false)) {
                set_value(3, ostat_30.as_str());
                tekst_3 = memvar::value("tekst_2");
                opcja = 5;
            }
            platnik = memvar::value("_kontrahent");
            skrot_pl = memvar::value("_skrot");
            memvar::assign("_kontrahent", kept_k);
            memvar::assign("_skrot", kept_s);
            memvar::assign("tekst_2", kept_t);
        } else if (choice == 5) {
            // baza_dok is made current before ask_kind is called; the caller's area comes back
            // after the loop.
            if (db::WorkArea* b = area("baza_dok")) db::areas().select_area(b->number());
            const int r = reports::ask_kind(13);
            if (r != 0) {
                kind = memvar::text("dok_string").empty() ? text::_p("ogo`l`em")
                                                          : "wg symbolu dokumentu";
                set_value(5, kind);
            }
            if (r == 1 || r == 2) opcja = 7;
        } else if (choice == 7) {
            tk::MenuOptions m;
            m.top = 15;
            m.left = 49;
            m.current = wtor ? 2 : 1;
            m.title = "Wybierz";
            const int r = tk::menu({"  Nie  ", "  Tak  "}, m);
            if (r != 0) {
                wtor = r == 2;
                // Position 44 is where the answer starts: the converted label has 40 characters,
                // with "Nie" or "Tak" 43, and centring in 51 leaves 4 blanks before it, so 4 + 40
                // = 44.
                rows[6] = rows[6].substr(0, 44) + (wtor ? "Tak" : "Nie");
            }
        } else if (choice == 11) {
            // The one place where the arguments are changed, and all eight are written together.
            r_dok_string = memvar::value("dok_string");
            r_tekst_1 = memvar::value("tekst_2");
            r_kontrahent = memvar::value("_kontrahent");
            r_skrot = memvar::value("_skrot");
            r_tekst_2 = tekst_3;
            r_platnik = platnik;
            r_skrot_pl = skrot_pl;
            r_wtor_synt = Value(wtor);
            break;
        }
    }
    db::areas().select_area(selected);
    return true;
}

namespace {

// The report's parameters kept by PAR_ZEST, in its argument order.
const char* const kParams[] = {"r_dok_string", "r_tekst_1", "r_kontrahent", "r_skrot",
                               "r_tekst_2",    "r_platnik", "r_skrot_pl",   "r_wtor_synt"};

// Carries the eight private variables into par_zest and back. When the screen is left without
// saving, the values written back are those that were read. The order of kParams must match the
// argument order of par_zest.
bool par_zest_of_run() {
    Value v[8];
    for (int i = 0; i < 8; ++i) v[i] = memvar::value(kParams[i]);
    par_zest(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    for (int i = 0; i < 8; ++i) memvar::assign(kParams[i], v[i]);
    return true;
}

// The counterpart of put_month_sums: both use the five private variables that monthly_report
// declares, so a new sum has to be added in all three places.
MonthSums month_sums_of_run() {
    MonthSums s;
    s.ilosc = memvar::num("nIlosc");
    s.wartosc_p = memvar::num("nWartosc_p");
    s.wart_obl = memvar::num("nWart_obl");
    s.wart_zak = memvar::num("nWart_zak");
    s.kw_podatku = memvar::num("nKw_podatku");
    return s;
}
void put_month_sums(const MonthSums& s) {
    memvar::assign("nIlosc", Value(s.ilosc));
    memvar::assign("nWartosc_p", Value(s.wartosc_p));
    memvar::assign("nWart_obl", Value(s.wart_obl));
    memvar::assign("nWart_zak", Value(s.wart_zak));
    memvar::assign("nKw_podatku", Value(s.kw_podatku));
}

std::string two_digits(int n) {
    return strzero(n, 2);
}

// The main row: a goods code's first card in the chosen order opens its block of months.
std::string month_card() {
    db::WorkArea* p = area("pozycje");
    const std::string mat = txt("stan_mag", "material");
    // POZYCJE is placed at the code's first item from the starting month on, or at the next key
    // when there is none.
    if (p)
        p->seek(Value(text::_pl(txt("stan_mag", "przeds") + txt("stan_mag", "zaklad") + mat +
                                memvar::text("cRok") +
                                two_digits(static_cast<int>(memvar::num("_mies_od"))))),
                true);
    const std::string prev = memvar::text("cMaterial");
    // "T" marks a card with the same code as the one before: cards A, A, B give N, T, N. Only
    // neighbours are compared, so the order of the cards must keep equal codes together.
    const std::string r = !prev.empty() && prev == mat ? "T" : "N";
    memvar::assign("cMaterial", Value(mat));
    // One month before the first, because month_row adds one before it sums: a range from March
    // stores "02", and the first row becomes "03".
    memvar::assign("cNrMies", Value(two_digits(static_cast<int>(memvar::num("_mies_od")) - 1)));
    return r;
}

// The three monthly reports: receipts, issues, and the turnover (receipts less issues).
enum class Monthly { receipts, issues, turnover };

// One month row: the next month's sums.
std::string month_row(Monthly kind, const Value& br_selekcji) {
    // Cleared before the range is tested, so that the sums of the last month do not remain in the
    // variables once the months have run out.
    put_month_sums(MonthSums{});
    const int m = static_cast<int>(val(memvar::text("cNrMies"))) + 1;
    memvar::assign("cNrMies", Value(two_digits(m)));
    // cNrMies has already been moved past the last month here, which also makes the condition in
    // a[17] false.
    if (m > memvar::num("_mies_do")) return "T";
    MonthSums s = month_sums_of_run();
    const std::string month = memvar::text("cRok") + two_digits(m);
    std::function<bool()> selection;
    // With no stored selection br_selekcji is "" and not a block, so selection stays empty and
    // sumuj_all lets all customers through. The reference is good for this call, which is as long
    // as selection lives.
    if (br_selekcji.is_block())
        selection = [&br_selekcji] { return brewery::wyk_sel_knt(br_selekcji); };
    const std::string r = kind == Monthly::turnover ? sumuj_all(month, s, selection)
                                                    : sumuj(month, s, kind == Monthly::receipts);
    put_month_sums(s);
    return r;
}

}  // namespace

namespace {

void monthly_report(Monthly kind) {
    // The turnover counts as true here as well; where it differs, kind is asked first.
    const bool lprzychod = kind != Monthly::issues;
    reports::GoodsReportTables tables;
    if (!tables.ok()) return;
    bool opened = false;
    bool kp_loaded = false;
    std::vector<std::string> restored;
    // The flags limit the clean-up to the steps that were reached, so any early return below is
    // covered. Being declared after tables, this runs before tables is destroyed, and the
    // relations are cleared ahead of that.
    reports::Finally finally{[&] {
        if (kp_loaded) above::kp_release();
        if (opened) {
            if (db::WorkArea* p = area("pozycje")) p->clear_relations();
            if (db::WorkArea* h = area("naglowek")) h->clear_relations();
            db::_close_set("KONTRAHE");
        }
        for (const std::string& n : restored) memvar::release_publics(n);
    }};

    memvar::PrivateScope scope;
    // The working date sets the year of the report; without a date in pik_data the current day is
    // used.
    const Date today =
        memvar::value("pik_data").is_date() ? memvar::value("pik_data").date() : platform::today();
    int y = 0, m = 0, d = 0;
    split_date(today, y, m, d);
    // Four characters, since cRok is joined with a two-digit month to form the "YYYYMM" part of
    // the POZYCJE key.
    scope.declare("cRok", Value(str(y, 4, 0)));
    scope.declare("cMaterial", Value(""));
    scope.declare("_mies_od", Value(0));
    scope.declare("_mies_do", Value(0));
    for (const char* n : {"nIlosc", "nWartosc_p", "nWart_obl", "nWart_zak", "nKw_podatku"})
        scope.declare(n, Value(0.0));
    scope.declare("cNrMies", Value(""));
    scope.declare("extension", Value(kind == Monthly::turnover ? ".soo" : ".som"));
    scope.declare("kod", Value(1));
    scope.declare(
        "T_Glob",
        Value::array({Value::array({Value("mMaterial`"), Value("tTowar h."), Value("uUsl`uga"),
                                    Value("wWyro`b g."), Value("oOpakow. ")})}));
    // The defaults let all documents through: both texts are "Wszyscy" and the string of kinds is
    // empty, so document_chosen is true until "Param dod." changes them.
    scope.declare("r_kontrahent", Value(str(0, 6, 0)));
    scope.declare("r_skrot", Value(std::string(10, ' ')));
    scope.declare("r_tekst_1", Value("Wszyscy"));
    scope.declare("r_platnik", Value(str(0, 6, 0)));
    scope.declare("r_skrot_pl", Value(std::string(10, ' ')));
    scope.declare("r_tekst_2", Value("Wszyscy"));
    scope.declare("r_dok_string", Value(""));
    scope.declare("r_wtor_synt", Value(false));
    scope.declare("aDodDane", Value::array());
    scope.declare("wydr_kp", Value(false));
    scope.declare("knt_pola", Value::array());
    scope.declare("knt_typy", Value::array());

    // The first and the last month of the working year.
    Value od(""), do_("");
    // Asked before the further tables are opened, so giving up here leaves no relations or table
    // set to undo.
    if (!reports::month_range(od, do_)) return;
    if (kind == Monthly::turnover) {
        const int r = tk::_alert(
            Value("Wybierz rodzaj wydruku"),
            Value::array({Value("Zwykl`y"), Value("Raport KP (absysco)"), Value("Rezygnacja")}), 1,
            Value(),
            Value::array({Value("W raporcie KP zostana` uwzgle`dnione ustawione w parametrach"),
                          Value("eksportu-importu do KP, selekcja kontrahento`w oraz zaznaczone"),
                          Value("grupy KP i konkurencji")}));
        if (r == 0 || r == 3) return;
        if (r == 2) memvar::assign("wydr_kp", Value(true));
    }
    memvar::assign("_mies_od", Value(miesiac_of(od)));
    memvar::assign("_mies_do", Value(miesiac_of(do_)));

    if (!db::_open_set("KONTRAHE | GRUPY | MATGRUPY", "SSS")) return;
    // Set after the opening has succeeded, so the clean-up does not close a set that failed to
    // open.
    opened = true;
    // The partner variant: the exchange's settings and its stored customer selection (a block,
    // or "" when none is stored).
    Value br_selekcji = block([] { return Value(true); });
    if (memvar::log("wydr_kp")) {
        // Set before the preparation, so that kp_release also runs when prepare_partner_run fails
        // halfway.
        kp_loaded = true;
        if (!brewery::prepare_partner_run(scope, br_selekcji)) return;
    }
    // The sums read the header of an item through these relations, so they must be set before the
    // generator asks for rows.
    reports::item_relations();
    restored = load_goods_definitions();

    Value pola, typy, naglowki, mnoz;
    przyg_dok(pola, typy, naglowki, mnoz, "M", lprzychod, kind == Monthly::turnover);
    db::areas().select_area(area("stan_mag")->number());
    const std::string kierunek = kind == Monthly::turnover ? "Obroty "
                                 : lprzychod               ? "Przychody "
                                                           : "Rozchody ";
    // The generator takes its settings by position in this array; slots not filled below stay
    // empty values.
    std::vector<Value> a(30);
    a[0] = Value(kierunek + "dla poszczego`lnych przedmioto`w obrotu.");
    a[2] = pola;
    a[3] = typy;
    a[4] = naglowki;
    a[6] = Value(kierunek + "dla przedmioto`w obrotu.");
    // These blocks and the labels in a[8] go together by position: the first label belongs to 2,
    // the second to 4 and the third to 1.
    a[7] = Value::array({block([] { return Value(2); }), block([] { return Value(4); }),
                         block([] { return Value(1); })});
    a[8] = Value::array({Value("Material`u"), Value("Material`u i magazynu"),
                         Value("Grupy (m/t/u/w/o) i material`u")});
    a[9] = Value::array({block([] { return Value(txt("stan_mag", "material")); }),
                         block([] { return Value(str(num("stan_mag", "magazyn"), 3, 0)); })});
    a[10] = Value::array({Value("Skro`t"), Value("Magazyn")});
    a[11] = block([] { return Value(suite::stock_scope_key(*area("stan_mag"), "11")); });
    // True while the card belongs to the current company and branch and has filt "11", the same
    // mark from which the key in a[11] is made.
    a[12] = block([] {
        return Value(txt("stan_mag", "przeds") == suite::przeds() &&
                     txt("stan_mag", "zaklad") == suite::zaklad() &&
                     txt("stan_mag", "filt") == "11");
    });
    a[13] = Value("  1  0  2  0  3  4  5  0  0");
    a[14] = block([] { return Value(month_card()); });
    // The block holds its own copies of kind and br_selekcji, and month_row refers to the copy in
    // the block.
    a[15] = block([kind, br_selekcji] { return Value(month_row(kind, br_selekcji)); });
    a[16] = Value("pozycje");
    // For March to May month_card stores "02", the rows take it to "03", "04" and "05", and the
    // call after that stores "06", which ends the condition.
    a[17] = block([] { return Value(val(memvar::text("cNrMies")) <= memvar::num("_mies_do")); });
    // A constant: the month rows do not read POZYCJE and go on at its end.
    a[18] = Value(true);
    a[21] = block([] { return Value("Skro`t :" + txt("stan_mag", "material")); });
    // Forgetting the last code keeps a run that starts with the same code from having its first
    // card taken for a repeat.
    a[22] = block([] {
        memvar::assign("cMaterial", Value(""));
        return Value(true);
    });
    a[27] = Value::array({Value("Param dod.")});
    a[28] = Value::array({block([] { return Value(par_zest_of_run()); })});
    Array saved;
    // The names of the variables are handed over here, not their values.
    for (const char* n : kParams) saved.push_back(Value(n));
    a[29] = Value::array(std::move(saved));
    tk::generuj(a);
}

}  // namespace

void g_miesiac(bool lprzychod) {
    monthly_report(lprzychod ? Monthly::receipts : Monthly::issues);
}

void g_obr_mies() {
    monthly_report(Monthly::turnover);
}

namespace {

const expr::Registrar reg_g_obr_mies("G_OBR_MIES", [](expr::Args&) -> Value {
    g_obr_mies();
    return Value();
});

const expr::Registrar reg_g_miesiac("G_MIESIAC", [](expr::Args& a) -> Value {
    // A missing or non-logical argument means receipts; only a logical false asks for the issues.
    g_miesiac(a.size() == 0 || !a[0].is_log() || a[0].log());
    return Value();
});

// G_WYB_OKRESU(): the picker of the month-name column: the name of the month chosen (11
// characters), or nothing when the list is left with Esc.
const expr::Registrar reg_g_wyb_okresu("G_WYB_OKRESU", [](expr::Args&) -> Value {
    Value m("");
    // The choice is made on a local value, so an abandoned list changes nothing and gives an empty
    // result.
    if (!suite::wyb_okresu(0, 0, m)) return Value();
    return Value(reports::month_label(miesiac_of(m)));
});

// PAR_ZEST(@r_dok_string, @r_tekst_1, @r_kontrahent, @r_skrot, @r_tekst_2, @r_platnik,
// @r_skrot_pl, @r_wtor_synt).
const expr::Registrar reg_par_zest("PAR_ZEST", [](expr::Args& a) -> Value {
    Value v[8];
    // Arguments that were not passed become empty values, so par_zest has all eight. Afterwards
    // only those that were passed are written back.
    for (size_t i = 0; i < 8; ++i) v[i] = i < a.size() ? a[i] : Value();
    par_zest(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    for (size_t i = 0; i < 8 && i < a.size(); ++i) a[i] = v[i];
    return Value(true);
});

}  // namespace

}  // namespace stock
