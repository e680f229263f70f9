// WPISZ_PZTKE: an internal issue filled from a purchase document or an internal receipt. Every
// item of the chosen document becomes an issue line of the same goods, warehouse and purchase
// price, checked against the stock of that price's lot and taken off stock through the stock
// engine; an item that cannot be had is left out, the others are still copied.
#include <cmath>
#include <string>

#include "documents/checks_documents.h"
#include "desk/copying/copying.h"
#include "documents/documents.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/dictionaries.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"
#include "warehouse/warehouse.h"

using namespace platform;

namespace documents {

namespace {

namespace mv = platform::memvar;

double available(db::WorkArea& s) {
    // Rounding to five decimals clears binary noise before the comparisons: 0.3 less 0.1 would
    // otherwise come out just under 0.2, and an item asking for 0.2 would count as over its stock.
    return e_round(db::field_num(s, "ilosc") - db::field_num(s, "zdjety"), 5);
}

// Five decimals, the precision available() rounds to, so the figures in a message agree with the
// ones compared.
std::string qty(double q) {
    return alltrim(transform(Value(q), "9 999 999.99999"));
}

void lines(std::initializer_list<std::string> l) {
    Value v = Value::array();
    for (const std::string& s : l) v.arr().push_back(Value(s));
    tk::kom3(v, 0, 0, 3);
}

}  // namespace

// Works in two steps for each item: the goods card of the warehouse is found first, for the
// minimum and the recipe type, then the lot at the item's purchase price, which decides how much
// can be issued. False comes back only before the copying starts: a table not open, no such
// document, or a document with no items.
bool wpisz_pztke(const Value& odnosnik, const Value& dokument, const Value& nr_dowodu,
                 bool& czy_jest_rec, const Value& status_v) {
    db::WorkArea* n = db::areas().find("naglowek");
    db::WorkArea* p = db::areas().find("pozycje");
    db::WorkArea* s = db::areas().find("stan_mag");
    db::WorkArea* t = db::areas().find("tymczas");
    if (!n || !p || !s || !t) return false;
    const int status = status_v.is_num() ? static_cast<int>(status_v.num()) : 3;
    // The reference is matched as six characters aligned right, so "123" is sought as three blanks
    // and 123.
    const std::string m_odn = padl(alltrim(odnosnik.as_str()), 6);
    const std::string m_dok = dokument.as_str(), m_nr = nr_dowodu.as_str();
    db::AreaGuard selected(db::areas().current_area());
    // The seeks below change the order and the record in these three tables; the guards put both
    // back on every return.
    db::KeepArea keep_p(p, db::KeepArea::kOrderRecord);
    db::KeepArea keep_n(n, db::KeepArea::kOrderRecord);
    db::KeepArea keep_s(s, db::KeepArea::kOrderRecord);
    p->set_order(1);
    n->set_order(3);
    s->set_order(4);
    const std::string branch = suite::branch_key();
    if (!n->seek(Value(branch + m_odn))) {
        // The status only picks the wording here. A value that is not a number counts as 3, and
        // one other than 3 or 5 returns false without a message.
        if (status == 3)
            tk::kom3(Value("Brak dokumentu zakupu " + m_dok + " " + m_nr + " !"), 0, 0, 3);
        else if (status == 5)
            tk::kom3(Value("Brak dokumentu ptzyje`cia wewn. " + m_dok + " " + m_nr + " !"), 0, 0,
                     3);
        return false;
    }
    const std::string key = branch + m_odn;
    // Order 1 keeps the items of one document together, so the walk may end at the first record
    // whose key differs.
    auto in_document = [&] {
        return !p->eof() && db::field_text(*p, "przeds") + db::field_text(*p, "zaklad") +
                                    db::field_text(*p, "odnosnik") ==
                                key;
    };
    if (!p->seek(Value(key)) || !in_document()) {
        tk::kom3(Value("Brak pozycji dla dokumentu " + m_dok + " " + m_nr + " !"), 0, 0, 3);
        return false;
    }
    // Gates the messages about stock and the minimum; the missing document, the missing items and
    // the recipe warning are shown regardless.
    const bool talk = mv::num("p_query") > 2;
    const bool kontrol = mv::log("sp_kontrol"), minim = mv::log("sp_minim"),
               uj_stan = mv::log("sp_uj_stan");
    {
        tk::WindowGuard note(tk::kom4(Value("przetwarzanie danych ...")));
        tk::ProgressBar bar;
        const double total = static_cast<double>(p->table().record_count());
        double done = 0;
        for (; in_document(); p->skip(1)) {
            bar.step(++done, total);
            const std::string mat = db::field_text(*p, "material");
            const double mag = db::field_num(*p, "magazyn");
            const double cena = db::field_num(*p, "cena");
            const double q = db::field_num(*p, "ilosc");
            const std::string shown_mat = alltrim(text::_p(mat));
            // Set again for each item, because the lot search further down leaves the table in
            // order 2.
            s->set_order(4);
            if (!s->seek(Value(text::_pl(branch + "11" + mat + str(mag, 3))))) {
                if (talk)
                    tk::kom3(
                        Value("Brak towaru: " + shown_mat + " w magazynie: " + str(mag, 3) + " !"),
                        0, 0, 3);
                continue;
            }
            // Card figures have to be read before the lot search moves this same work area to
            // another record.
            const double card_available = available(*s);
            if (talk && kontrol && minim && db::field_num(*s, "minimum") > card_available - q)
                kom3min(Value(mat), Value(mag), Value(), db::field_value(*s, "jm"),
                        Value(db::field_num(*s, "minimum") - (db::field_num(*s, "ilosc") - q)),
                        db::field_value(*s, "minimum"), Value(q), Value(), Value(card_available));
            const bool recipe = db::field_num(*s, "typ_rec") == 3;
            // Only raised here, never cleared, and raised before the lot is checked, so a recipe
            // item that is then left out still counts.
            if (recipe) czy_jest_rec = true;
            s->set_order(2);
            // The price is part of the key as 13 characters with two decimals, 12.5 becoming eight
            // blanks and 12.50. From here on the fields of s belong to the lot.
            const bool lot =
                s->seek(Value(text::_pl(branch + "0 " + mat + str(cena, 13, 2) + str(mag, 3))));
            auto no_stock = [&] {
                if (talk)
                    lines({"Brak towaru: " + shown_mat + " o cenie " + alltrim(str(cena, 15, 2)),
                           " w magazynie: " + alltrim(str(mag, 3)) + " !"});
            };
            if (!lot) {
                no_stock();
                continue;
            }
            const double lot_available = available(*s);
            const double lot_on_hand = db::field_num(*s, "ilosc");
            bool can = true;
            if (kontrol) {
                // With sp_uj_stan off, a lot with nothing available leaves the item out, even if
                // some is on hand. With it on, an empty lot is only reported and the item goes on
                // at its full quantity.
                if (!uj_stan && lot_available <= 0) {
                    can = false;
                    no_stock();
                } else if (lot_on_hand <= 0) {
                    no_stock();
                }
            }
            if (!can) continue;
            // For 10 wanted from a lot with 8 on hand and 2 in zdjety, 6 are available, so the
            // line takes 6 and at a price of 12.50 is worth 75.00. The test above has already
            // ruled out a cut to zero or less.
            const bool cut = kontrol && !uj_stan && q > lot_available;
            if (cut && talk)
                lines({"Towar: " + shown_mat + ", cena: " + alltrim(str(cena, 15, 2)) + ".",
                       "Przekroczono ilos`c` towaru o " + qty(q - lot_available) + " " +
                           alltrim(suite::jm_nazwa(db::field_value(*s, "jm"))) + "!",
                       "", "Wprowadzana ilos`c`: " + qty(q),
                       "Ilos`c` na magazynie: " + qty(lot_on_hand),
                       "Doste`pna ilos`c`: " + qty(lot_available), "",
                       "Na dokumencie be`dzie: " + qty(lot_available)});
            const std::string vat = db::field_text(*s, "vat_symbol");
            db::AreaGuard on_stock(s->number());
            // Held to the end of this pass, so it spans the new line, the stock posting and the
            // fields. Without the lock the item is skipped silently.
            db::FileLockHold lock;
            if (!lock) continue;
            db::areas().select_area(t->number());
            if (!db::_appe_blan()) continue;
            const double copied = cut ? lot_available : q;
            // Tests the quantity after any cut, so a whole 3 cut to 2.5 warns too. The line is
            // copied all the same.
            if (recipe && std::fmod(copied, 1.0) > 0)
                lines({"Pozycja: " + alltrim(db::field_text(*p, "nr_poz")) + "towar: " + shown_mat,
                       "Wprowadzono niecal`kowita` ilos`c` dla receptury !", "",
                       "Mox`e to spowodowac` niezgodnos`c` wartos`ci receptury",
                       "z wyliczana` wartos`cia` skl`adniko`w."});
            stock::ZdjZapiszArgs z;
            z.cOperacja = "rozchod_wew";
            z.nOperKier = 1;
            z.cMater = mat;
            z.nMag = static_cast<int>(mag);
            z.nCena = e_round(cena, 2);
            z.nilNowa = copied;
            z.lLock = false;
            z.lSemafor = true;
            // The line's fields are filled only once the stock engine has accepted the issue.
            if (stock::zdj_zapisz(z)) {
                db::put_field(*t, "magazyn", Value(mag, 3, 0));
                db::put_field(*t, "material", Value(mat));
                db::put_field(*t, "ilosc", Value(copied, 13, 5));
                db::put_field(*t, "cena", Value(cena, 13, 2));
                db::put_field(*t, "ryczalt", db::field_value(*p, "ryczalt"));
                db::put_field(*t, "vat_symbol", Value(vat));
                db::put_field(*t, "grupa", db::field_value(*p, "grupa"));
                db::put_field(*t, "old_cena", Value(cena, 13, 2));
                // A line cut to what its lot holds is worth what it now takes, as the save values
                // the issue (its quantity at its purchase price); a whole line keeps its value.
                db::put_field(*t, "wartosc_p",
                              cut ? Value(e_round(copied * cena, 2), 15, 2)
                                  : db::field_value(*p, "wartosc_p"));
                db::put_field(*t, "czy_recep", Value(recipe));
            } else {
                // The blank line was appended before the posting, so a refusal must remove it, or
                // the issue would show a line that took nothing off stock.
                t->delete_record();
            }
            t->table().flush_record();
            db::areas().select_area(p->number());
        }
    }
    t->go_top();
    warehouse::wysw_sumy(true);
    // True even when every item was left out; a caller that needs lines must look in the work
    // table.
    return true;
}

}  // namespace documents
