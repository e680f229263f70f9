// Checks that keep a sales document from taking goods the stock register cannot account for:
// goods never received into the warehouse, goods a correction does not find on the corrected
// document, and the lines of a cash register's daily sales without analytic records.
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/fs/raport.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"
#include "sales/services/internal.h"
#include "sales/services/others.h"
#include "sales/services/services.h"

using namespace platform;
using namespace sales::services_detail;

namespace sales {

namespace {

// Key for order 4 of stan_mag: branch, "0 ", goods padded to 13 characters, warehouse in 3
// columns. Goods "ABC" in warehouse 2 gives "ABC", ten spaces and "  2" after the prefix. Both
// checks that look for analytic records build it here, so a change of width affects both.
std::string analytic_key(const std::string& material, double magazyn) {
    return text::_pl(branch_key() + "0 " + padr(material, 13) + str(magazyn, 3));
}

}  // namespace

bool czy_analit(const std::string& material, double magazyn, const Value& ile_sek) {
    if (memvar::log("sp_ceny")) return true;
    db::WorkArea& s = open_area("stan_mag");
    // These tests read the record the caller stands on, so they must come before the seek moves
    // stan_mag. Group "u", or typ_rec 2 with a filled skladniki, passes without an analytic
    // record.
    if (!s.eof()) {
        if (db::field_text(s, "grupa") == "u") return true;
        if (db::field_num(s, "typ_rec") == 2 && !alltrim(db::field_text(s, "skladniki")).empty())
            return true;
    }
    db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
    s.set_order(4);
    const bool found = s.seek(Value(analytic_key(material, magazyn)));
    // Put back before the message, so stan_mag is on the caller's record and order again whatever
    // the seek found.
    keep.restore();
    if (!found)
        tk::kom3(Value("Na magazynie nr " + alltrim(str(magazyn, 10)) + " nie zakupiono towaru " +
                       alltrim(material) + " !"),
                 0, 0, static_cast<int>(ile_sek.as_num(0)));
    return found;
}

bool czy_w_poz() {
    if (memvar::log("sp_ceny")) return true;
    db::WorkArea& s = open_area("stan_mag");
    db::WorkArea& p = open_area("pozycje");
    const std::string odn = memvar::text("_odnosnik");
    const std::string material = db::field_text(s, "material");
    const double magazyn = db::field_num(s, "magazyn");
    db::KeepArea keep(&p, db::KeepArea::kOrder);
    p.set_order(2);
    bool found = false;
    const std::string przeds = memvar::text("p_przds"), zaklad = memvar::text("p_zkld");
    if (p.seek(Value(branch_key() + odn + text::_pl(material)))) {
        // The warehouse is not part of the search key, so one hit is not enough: the rows of the
        // same document and goods are walked until one of those fields changes.
        for (; !p.eof() && db::field_text(p, "przeds") == przeds &&
               db::field_text(p, "zaklad") == zaklad && db::field_text(p, "odnosnik") == odn &&
               db::field_text(p, "material") == material;
             p.skip())
            if (db::field_num(p, "magazyn") == magazyn && db::field_text(p, "nr_poz") > "    0") {
                // nr_poz is compared as right-aligned text: "    1" and "   10" both sort above "
                // 0", while a blank number sorts below it and does not count.
                found = true;
                break;
            }
    }
    if (!found)
        tk::kom3(Value("Wskazanego towaru nie ma na dokumencie, kto`rego dotyczy korekta !"), 0, 0,
                 3);
    return found;
}

bool kfis_stan() {
    db::WorkArea& s = open_area("stan_mag");
    db::WorkArea& t = open_area("tymczas");
    db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
    s.set_order(4);
    tk::WindowGuard note(tk::kom4(Value("wprowadzanie dokumentu ...")));
    tk::WindowGuard bar(tk::initprogres());
    // Twice the record count, because both passes below move the same progress bar.
    const double total = 2.0 * t.table().record_count();
    double step = 0;
    bool ok = true;
    db::AreaGuard g(t.number());
    for (t.go_top(); ok && !t.eof(); t.skip()) {
        const std::string material = db::field_text(t, "material");
        // The recipe test relies on where this seek leaves stan_mag; the eof check covers goods
        // without such a record.
        s.seek(Value(text::_pl(branch_key() + "11" + material)));
        const bool recipe = !s.eof() && db::field_num(s, "typ_rec") == 2;
        // The analytic record is sought only for lines that are neither group "u" nor a recipe.
        if (db::field_text(t, "grupa") != "u" && !recipe &&
            !s.seek(Value(analytic_key(material, db::field_num(t, "magazyn"))))) {
            tk::kom3(Value::array(
                {Value("Brak rekoro`w analitycznych dla towaru \"" + alltrim(material) + "\"."),
                 Value("Tworzenie dokumentu zostanie przerwane !")}));
            fs::raport(8520, "Brak analityki dla \"" + alltrim(material) + "\". Odbior przerwany.");
            ok = false;
        }
        tk::goprogres(++step, total);
    }
    // Runs only when the first pass accepted every line, so an interrupted document has no
    // quantities zeroed. A line refused by s_ok_ilosc stays in tymczas with quantity 0.
    for (t.go_top(); ok && !t.eof(); t.skip()) {
        if (!s_ok_ilosc(0)) {
            db::put_field(t, "ilosc", Value(0.0, 13, 5));
            t.table().flush_record();
        }
        tk::goprogres(++step, total);
    }
    t.go_top();
    tk::goprogres(1, 1);
    return ok;
}

}  // namespace sales
