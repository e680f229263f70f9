// The follow-up order of what an invoice made from orders left unrealised (ZROBZAMWTORNE): the
// invoice's lines in TYMCZAS become the lines of a new order holding, per order item, the
// ordered quantity less the invoiced one (or the whole item when it was not invoiced). Only
// the work table is written; the source orders are read.
#include <string>
#include <utility>
#include <vector>

#include "documents/prices_conversions.h"
#include "orders/orders.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"

using namespace platform;

namespace orders {

namespace {

// Rewrites TYMCZAS in place, from what was invoiced to what is still owed. Lines tied to no order
// are deleted first; then each order named in sOdn is walked item by item in POZYCJE, its matching
// work line is removed, and a line for the remaining or the whole quantity is appended. New lines
// carry kMark in zamodn, which keeps them out of later searches by order number and lets the last
// search tell whether anything was left over. A failure on the way returns false and does not undo
// the changes already made to TYMCZAS.
const std::string kMark = "WRK   ";

// Each text becomes one element of the array that kom3 receives as its message.
Value lines(std::initializer_list<std::string> texts) {
    Value a = Value::array();
    for (const std::string& t : texts) a.arr().push_back(Value(t));
    return a;
}

// Gives the order's kind the same letters as _czy_export has for the invoice: "EX" becomes "T",
// "WD" becomes "W", anything else "N".
std::string export_mode(const std::string& rodz_ewid) {
    const std::string r = alltrim(rodz_ewid);
    return r == "EX" ? "T" : r == "WD" ? "W" : "N";
}

// The first work line (from the top) for which the test holds; the pointer stands on it.
template <class Test>
bool locate(db::WorkArea& t, Test test) {
    // Each search starts again from the top, so the earlier position in the table is lost; when
    // nothing matches, the pointer is left at end of file.
    for (t.go_top(); !t.eof(); t.skip())
        if (test()) return true;
    return false;
}

// The guard selects the work table for the append, because other areas may be current at the time;
// false means that no line was added.
bool append(db::WorkArea& t) {
    db::AreaGuard g(t.number());
    return t.append_blank();
}

}  // namespace

// sOdn is a run of seven-character entries, each a one-character mark followed by a six-character
// order number, and must begin with "?". lCzyZal chooses how invoice lines are matched to order
// items.
bool zrobzamwtorne(const std::string& sOdn, bool lCzyZal) {
    if (sOdn.empty() || sOdn[0] != '?') return false;
    db::WorkArea* tp = db::areas().find("tymczas");
    db::WorkArea* pp = db::areas().find("pozycje");
    db::WorkArea* np = db::areas().find("naglowek");
    db::WorkArea* mp = db::areas().find("stan_mag");
    db::WorkArea* dp = db::areas().find("dokument");
    if (!tp || !pp || !np || !mp || !dp) return false;
    db::WorkArea &t = *tp, &p = *pp, &n = *np, &m = *mp, &d = *dp;
    Value saved;
    db::zap_obszar(saved, "POZYCJE", 1);
    db::zap_obszar(saved, "NAGLOWEK", 3);
    db::zap_obszar(saved, "STAN_MAG", stock::kOrderGoodsPriceWh);
    db::zap_obszar(saved, "DOKUMENT", 1);
    // Runs on every return below, so early exits also leave TYMCZAS at its top and the four saved
    // tables as they were.
    struct Restore {
        Value& s;
        db::WorkArea& t;
        ~Restore() {
            t.go_top();
            db::odtw_obszar(s);
        }
    } restore{saved, t};
    db::areas().select_area(t.number());
    t.go_top();
    if (t.eof()) return false;
    tk::WindowGuard note(tk::kom4(Value("sprawdzanie niezrealizowanych zamo`wien`")));

    // A line with a blank zamodn came from no order and has nothing to follow up.
    for (t.go_top(); !t.eof(); t.skip())
        if (alltrim(db::field_text(t, "zamodn")).empty()) t.delete_record();
    t.table().flush_record();
    t.go_top();
    // No line from an order remains, so there is nothing to compare. This test and the later
    // searches count on deleted lines being hidden from movement in the table.
    if (t.eof()) return false;

    const bool czy_vat = memvar::log("_czy_vat");
    const std::string czy_export = memvar::text("_czy_export");
    const bool invoice_export = czy_export == "T" || czy_export == "W";
    const std::string branch = suite::branch_key();
    bool result = true;
    // Fourteen characters give two entries, with numbers at positions 1 to 6 and 8 to 13; an
    // incomplete tail is dropped by the whole division.
    const size_t entries = sOdn.size() / 7;
    for (size_t e = 0; e < entries && result; ++e) {
        const std::string dok = sOdn.substr(e * 7 + 1, 6);
        // An order with no line left in the work table is passed over and gets no follow-up.
        if (!locate(t, [&] { return db::field_text(t, "zamodn") == dok; })) continue;
        // Both seeks matter for their position too: the header is read for the order's kind, and
        // the loop below starts from the item found here.
        if (!n.seek(Value(branch + dok)) || !p.seek(Value(branch + dok))) {
            tk::kom3(lines({"Nie znaleziono pozycji zamo`wienia",
                            "Automatyczne utworzenie zamo`wienia dla niezrealizowanych",
                            "pozycji jest niemox`liwe !"}));
            result = false;
            break;
        }
        const std::string kind = db::field_text(n, "dokument");
        if (!d.seek(Value(branch + kind))) {
            // The order's kind is gone: no follow-up order is made at all.
            tk::kom3(Value("Brak dokumentu o symbolu: \"" + kind + "\" w bazie dokumento`w!"));
            result = false;
            break;
        }
        const std::string order_export = export_mode(db::field_text(d, "rodz_ewid"));
        const bool of_export = order_export == "T" || order_export == "W";
        const std::string przeds = db::field_text(p, "przeds"),
                          zaklad = db::field_text(p, "zaklad");
        // Walks on while company, branch and order number stay the same, relying on order 1 to
        // keep the items of an order together.
        for (; !p.eof() && db::field_text(p, "przeds") == przeds &&
               db::field_text(p, "zaklad") == zaklad && db::field_text(p, "odnosnik") == dok;
             p.skip()) {
            const std::string material = db::field_text(p, "material");
            const double magazyn = db::field_num(p, "magazyn");
            const std::string nr_poz = db::field_text(p, "nr_poz");
            // With lCzyZal an item is matched by goods and warehouse, otherwise by its item number
            // in zampoz. Marked lines fail the first test, so a remainder just written is never
            // taken for an invoiced line.
            const bool invoiced = locate(t, [&] {
                if (db::field_text(t, "zamodn") != dok) return false;
                if (lCzyZal)
                    return db::field_text(t, "material") == material &&
                           db::field_num(t, "magazyn") == magazyn;
                return db::field_text(t, "zampoz") == nr_poz;
            });
            bool appended = false;
            if (invoiced) {
                // The whole record is read before the line is deleted, so that a remainder can be
                // written with the same prices and descriptions.
                const Value line = [&] {
                    db::AreaGuard g(t.number());
                    return db::read_rekord();
                }();
                const double invoiced_qty = db::field_num(t, "ilosc");
                // Removed whatever the quantities are, so a second item of the same goods finds
                // the next invoice line and not this one again.
                t.delete_record();
                t.table().flush_record();
                const double ordered = db::field_num(p, "ilosc");
                // With 10 ordered and 4 invoiced a line for 6 is added; with 10 or 12 invoiced the
                // item is settled and leaves no line.
                if (ordered > invoiced_qty) {
                    if (!append(t)) {
                        tk::kom3(lines({"Nie mox`na dokon`czyc` kontroli realizacji zamo`wien`.",
                                        "Automatyczne utworzenie zamo`wienia dla niezrealizowanych",
                                        "pozycji jest niemox`liwe !"}));
                        result = false;
                        break;
                    }
                    {
                        db::AreaGuard g(t.number());
                        db::write_rekord(line);
                    }
                    db::put_field(t, "ilosc", Value(ordered - invoiced_qty));
                    appended = true;
                }
            } else {
                const bool added = append(t);
                // The price is part of the card's key, in 13 characters with 2 decimals, so 12.5
                // goes in as eight spaces and 12.50; the same goods at another price are another
                // card.
                if (!added || !m.seek(Value(text::_pl(branch + "11" + material +
                                                      str(db::field_num(p, "cena"), 13, 2) +
                                                      str(magazyn, 3, 0))))) {
                    // The blank line was added before the card was looked up, so it is taken back
                    // when the card is missing.
                    if (added) t.delete_record();
                    tk::kom3(lines({"Nie mox`na dokon`czyc` kontroli realizacji zamo`wien`.",
                                    "Automatyczne utworzenie zamo`wienia dla niezrealizowanych",
                                    "pozycji jest niemox`liwe !"}));
                    result = false;
                    break;
                }
                const std::string vat = db::field_text(p, "vat_symbol");
                // Prices of an export order are never treated as gross, whatever od_brutta says.
                const bool gross_order = !of_export && db::field_value(n, "od_brutta").as_log();
                double cena_sp;
                {
                    // POZYCJE is made current while the price is converted and the earlier area
                    // returns at the end of the block.
                    db::AreaGuard g(p.number());
                    cena_sp = documents::csp_obl(db::field_num(p, "cena_sp"),
                                                 Value(czy_vat || invoice_export ? "n" : "b"),
                                                 Value(true), Value(gross_order));
                }
                const double bon = db::field_num(p, "bon_proc");
                const double ilosc = db::field_num(p, "ilosc");
                double kw;
                // An export invoice carries no tax. For an export order invoiced at home the tax
                // is worked out anew: price 10, quantity 3 and a rate of 23 give 6.90. Otherwise
                // the amount stored in the order item is taken over.
                if (invoice_export)
                    kw = 0;
                else if (of_export)
                    kw = czy_vat ? cena_sp * ilosc * suite::getprocptu(Value(vat)) / 100
                                 : cena_sp * ilosc * documents::stbr_by_setting(vat) / 100;
                else
                    kw = db::field_num(p, "kw_podatku");
                const double wartosc_p = db::field_num(p, "wartosc_p");
                db::put_field(t, "magazyn", Value(magazyn));
                db::put_field(t, "material", Value(material));
                db::put_field(t, "cena", db::field_value(p, "cena"));
                db::put_field(t, "cena_sp", Value(cena_sp));
                db::put_field(t, "bon_proc", Value(bon));
                db::put_field(t, "ryczalt", db::field_value(p, "ryczalt"));
                db::put_field(t, "vat_symbol", Value(vat));
                db::put_field(t, "grupa", db::field_value(p, "grupa"));
                db::put_field(t, "old_vat", Value(vat));
                db::put_field(t, "czy_brut", Value(db::field_value(m, "czy_brut").as_log()));
                db::put_field(t, "nazwa_mat", db::field_value(m, "nazwa_mat"));
                db::put_field(t, "jm", db::field_value(m, "jm"));
                // The discount is rounded to two places before it is subtracted: 9.99 at 5 percent
                // gives 0.4995, rounded to 0.50, and so 9.49.
                db::put_field(t, "cena_pobon", Value(cena_sp - e_round(cena_sp * bon / 100, 2)));
                // Keeps the price as the order had it, whereas cena_sp above holds the converted
                // one.
                db::put_field(t, "old_cena", db::field_value(p, "cena_sp"));
                db::put_field(t, "ilosc", Value(ilosc));
                db::put_field(t, "kw_podatku", Value(kw));
                db::put_field(t, "wart_brut", Value(invoice_export ? wartosc_p : wartosc_p + kw));
                db::put_field(t, "wart_obl", db::field_value(p, "wart_obl"));
                db::put_field(t, "bonifik_p", db::field_value(p, "bonifik_p"));
                db::put_field(t, "old_cw", Value(wartosc_p));
                appended = true;
            }
            if (appended) {
                // A remainder copied from the invoice line still holds the order's number, so
                // without the mark the next item could match it.
                db::put_field(t, "zamodn", Value(kMark));
                t.table().flush_record();
            }
        }
    }
    if (result) {
        // True only when at least one line was marked; orders invoiced in full end with false and
        // no message.
        result = locate(t, [&] { return db::field_text(t, "zamodn") == kMark; });
        memvar::assign("zam_czy_vat", Value(czy_vat));
    }
    return result;
}

}  // namespace orders
