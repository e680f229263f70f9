// The production cost of a product made by a recipe realised on internal receipts: the table of
// cost variants from the components' lots (DAJ_TAB_KOSZTOW), its pick list on the purchase-price
// field of a recipe item (KOSZT_WYTW, Ctrl+F2), and the real value of the components from the
// lots the stock engine takes for them (WART_REC).
#include <algorithm>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/suite/current.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"
#include "warehouse/save/recipe_rows.h"
#include "warehouse/save/save_state.h"
#include "warehouse/warehouse.h"

namespace warehouse {

using platform::Value;
namespace db = platform::db;
using namespace save_detail;
using platform::e_round;
using platform::str;
using platform::text::_p;
using platform::text::_pl;

namespace {

// The label column (34) and the separator (3) put the amount at offset 37, the offset at which
// koszt_wytw cuts the text of the chosen row. A change of either width has to be made there too.
std::string row_of(const char* label, double amount) {
    return platform::padr(_p(label), 34) + " \xB3 " +
           platform::transform(Value(amount), " 99 999 999 999.99 ");
}

void say(std::initializer_list<std::string> lines) {
    Value v = Value::array();
    for (const std::string& l : lines) v.arr().push_back(Value(l));
    platform::tk::kom3(v, 0, 0, 3);
}

}  // namespace

// Finds the product's card, walks its recipe rows and, for each component, its lots, adding five
// price variants times the quantity per unit. The rows come back even when no card or recipe is
// found, with zeros for what could not be worked out; the caller picks from them by position, so
// their order is part of the contract.
std::vector<std::string> daj_tab_kosztow(const std::string& mat_rec, double mag_rec) {
    // Slots 0 to 4 are summed over the components; slot 5 is read from the product's own lot.
    double product[6] = {0, 0, 0, 0, 0, 0};
    db::WorkArea& s = area("stan_mag");
    db::WorkArea& skl = area("skladnik");
    const int selected = db::areas().current_area();
    db::KeepArea keep_s(&s, db::KeepArea::kOrderRecord);
    db::KeepArea keep_skl(&skl, db::KeepArea::kOrderRecord);
    // Order 4 is keyed by branch, a two-character kind ("11" for the goods card, "0 " for a lot),
    // material and warehouse, so the lots of one material in one warehouse lie next to each other
    // and one seek followed by skips reads them all.
    s.set_order(4);
    skl.set_order(1);
    platform::tk::WindowGuard note(
        platform::tk::kom4(Value("Obliczanie koszto`w wytworzenia receptury...")));
    const std::string branch = platform::suite::branch_key();
    const std::string przeds = platform::suite::przeds(), zaklad = platform::suite::zaklad();
    // The fields are read only after the seek has put the record on the card, so the order of
    // these conditions matters.
    if (s.seek(Value(_pl(branch + "11" + platform::padr(mat_rec, 13) + str(mag_rec, 3)))) &&
        db::field_num(s, "typ_rec") == 1 &&
        !platform::alltrim(db::field_text(s, "skladniki")).empty()) {
        const std::string recipe = db::field_text(s, "skladniki");
        if (!skl.seek(Value(_pl(branch + recipe)))) {
            say({"Nie zdefiniowano skl`adniko`w receptury lub niepoprawny indeks !"});
        } else {
            // The seek stops at the first row of the recipe and the walk ends at the first row
            // with another key. The seeks for cards and lots move only STAN_MAG, so the place in
            // the recipe is kept.
            for (; !skl.eof() && db::field_text(skl, "przeds") == przeds &&
                   db::field_text(skl, "zaklad") == zaklad &&
                   db::field_text(skl, "skladniki") == recipe;
                 skl.skip(1)) {
                if (skl.table().deleted()) continue;
                const std::string comp = db::field_text(skl, "material");
                const double mag = db::field_num(skl, "magazyn");
                const double per_unit = db::field_num(skl, "ilosc");
                if (s.seek(Value(_pl(branch + "0 " + comp + str(mag, 3))))) {
                    int n = 0;
                    // low starts above real prices so that the first lot replaces it.
                    double q = 0, last = 0, total = 0, weighted = 0, high = 0, low = 99999999999.99;
                    for (; !s.eof() && db::field_text(s, "przeds") == przeds &&
                           db::field_text(s, "zaklad") == zaklad &&
                           db::field_text(s, "filt") == "0 " &&
                           db::field_text(s, "material") == comp &&
                           db::field_num(s, "magazyn") == mag;
                         s.skip(1)) {
                        const double il = db::field_num(s, "ilosc"),
                                     cena = db::field_num(s, "cena");
                        // A lot without stock or without a price counts in none of the variants,
                        // so last is the price of the last usable lot in index order. Lots of 10
                        // at 2.00 and 30 at 4.00 give last 4.00, arithmetic mean 3.00, weighted
                        // mean 140 / 40 = 3.50, highest 4.00 and lowest 2.00.
                        if (il <= 0 || cena <= 0) continue;
                        ++n;
                        last = cena;
                        total += cena;
                        q += il;
                        weighted += il * cena;
                        high = std::max(high, cena);
                        low = std::min(low, cena);
                    }
                    // Without a usable lot the component adds nothing to the sums; low has to be
                    // cleared, or its starting value would be added as a price.
                    if (n == 0) {
                        say({"Brak skl`adnika " + comp + "w magazynie " + str(mag, 3)});
                        low = 0;
                    }
                    // The means and the sums are kept whole and each cost is rounded once,
                    // when it is shown: a component costing a fraction of a grosz a unit (a
                    // pinch of sugar) would otherwise count as a whole grosz, or as nothing.
                    const double values[5] = {
                        last,
                        n == 0 ? 0 : total / n,
                        q == 0 ? 0 : weighted / q,
                        high,
                        low,
                    };
                    // With 0.5 of the component per unit, a weighted mean of 3.50 adds 1.75 to
                    // slot 2.
                    for (int k = 0; k < 5; ++k) product[k] += values[k] * per_unit;
                } else if (s.seek(Value(_pl(branch + "11" + comp + str(mag, 3))))) {
                    // A card without lots is reported unless its group is "u", the group
                    // z_ok_ilosc treats as a service; either way it adds nothing.
                    if (platform::alltrim(db::field_text(s, "grupa")) != "u")
                        say({"Brak rekordo`w analitycznych dla skl`adnika ",
                             _p(comp) + " w mag. " + str(mag, 3) + " !"});
                } else {
                    say({"Brak skl`adnika " + _p(comp) + " w mag. " + str(mag, 3) + " !"});
                }
            }
        }
        // The component seeks have moved STAN_MAG off the product, hence a new seek. This price is
        // taken whatever quantity the lot holds, and the slot stays zero when there is no lot.
        if (s.seek(Value(_pl(branch + "0 " + platform::padr(mat_rec, 13) + str(mag_rec, 3))), false,
                   true))
            product[5] = e_round(db::field_num(s, "cena"), 2);
    }
    for (int k = 0; k < 5; ++k) product[k] = e_round(product[k], 2);
    std::vector<std::string> rows = {
        row_of(" Ostatnie ceny zakupu skl`adniko`w", product[0]),
        row_of(" S`r. arytm. cen zakupu skl`adniko`w", product[1]),
        row_of(" S`r. wax`ona cen zakupu skl`adniko`w", product[2]),
        row_of(" Maksymalne ceny zakupu skl`adniko`w", product[3]),
        row_of(" Minimalne ceny zakupu skl`adniko`w", product[4]),
        row_of(" Ostatni koszt wytworzenia recepty", product[5]),
    };
    // The extra row repeats the amount of the first one; what sets it apart is its position, 7,
    // which koszt_wytw reports through nrzeczkoszt.
    if (platform::fs::file("derwik"))
        rows.push_back(row_of(" Rzeczywisty koszt wytw. recepty", product[0]));
    keep_skl.restore();
    keep_s.restore();
    db::areas().select_area(selected);
    return rows;
}

// Returns 0 when the cursor is on another field, when sp_ceny is on, or when nothing is chosen. In
// these cases a numeric nrzeczkoszt keeps the value it came in with; a non-numeric one becomes 0.
double koszt_wytw(const std::string& rec_mat, double rec_mag, bool czy_do_get, Value& nrzeczkoszt) {
    platform::tk::GetPtr active = platform::tk::getactive();
    const std::string field = active ? platform::upper_ascii(active->name()) : std::string();
    if (!nrzeczkoszt.is_num()) nrzeczkoszt = Value(0);
    double amount = 0;
    if (!L("sp_ceny") && (field == "_CENA_BEZ" || field == "_CENA")) {
        const std::vector<std::string> rows = daj_tab_kosztow(rec_mat, rec_mag);
        platform::tk::MenuOptions o;
        o.top = 3;
        o.left = 19;
        o.title = " Koszt wytworzenia (kryterium/koszt)";
        const int chosen = platform::tk::menu(rows, o);
        if (chosen > 0) {
            nrzeczkoszt = Value(chosen == 7 ? 1 : 0);
            // The picture groups the digits with blanks, so they are removed before the number is
            // read: "12 345.60" becomes 12345.60. The amount is therefore the rounded one shown in
            // the menu.
            std::string text = rows[static_cast<size_t>(chosen - 1)].substr(37);
            text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
            amount = platform::val(text);
            if (czy_do_get && active) {
                active->var_put(Value(amount));
                active->update_buffer();
            }
        }
    }
    // This stands outside the menu branch, so a flag that came in as 1 queues the Enter as well.
    if (nrzeczkoszt.as_num(0) == 1) platform::term::push_key(platform::term::K_ENTER);
    return amount;
}

namespace {

// The records of the component rows (kind blank) of the item TYMCZAS stands on, with TYM_REC on
// order "dwa" (the caller keeps its order and record).
std::vector<uint32_t> item_lines(db::WorkArea& t) {
    t.set_order("dwa");
    const std::string key = recipe_rows::item_key(area("tymczas").recno());
    std::vector<uint32_t> rows;
    // The leading blank is the row kind in the key. No rows makes wart_rec return false, but
    // wart_rec_back true.
    if (!t.seek(Value(" " + key))) return rows;
    for (; !t.eof() && db::field_text(t, "czy_old") == " " && db::field_text(t, "nr_poz_gl") == key;
         t.skip(1))
        rows.push_back(t.recno());
    return rows;
}

}  // namespace

// Adds up the values stock::an_rec_rzecz gives for the component rows. book_recipe_receipt ignores
// the returned flag and judges by the sum, so a failure must leave fakt_wart at zero. Values of
// 12.00 and 7.50 make 19.50, which for a quantity of 3 it turns into a unit price of 6.50.
bool wart_rec(double& fakt_wart, const std::string& mat_rec, double mag_rec) {
    db::WorkArea& t = area("tym_rec");
    db::KeepArea keep(&t, db::KeepArea::kOrderRecord);
    fakt_wart = 0;
    const std::vector<uint32_t> rows = item_lines(t);
    if (rows.empty()) return false;
    for (uint32_t r : rows) {
        t.go_to(r);
        const double il = db::field_num(t, "ilosc");
        if (il == 0) continue;
        double value = 0;
        if (stock::an_rec_rzecz(1, mat_rec, static_cast<int>(mag_rec), il, value)) {
            fakt_wart += value;
            continue;
        }
        fakt_wart = 0;
        // The row is selected again before the opposite call, so that it does not depend on where
        // the failed one left TYM_REC.
        t.go_to(r);
        if (!stock::an_rec_rzecz(2, mat_rec, static_cast<int>(mag_rec), il, value))
            platform::tk::kom3(
                Value::array(
                    {Value("Bl`a`d oddawania zarezerwowanych ilos`ci na magazyn !"),
                     Value("Mox`e to spowodowac` bl`e`dna` kontrole` stano`w magazynowych."),
                     Value("Przejdz` do BRELSTANA i wykonaj:"),
                     Value("\"Zerowanie rezerawcji towaro`w zdje`tych z magazynu\"")}),
                0, 0, 5);
        return false;
    }
    return true;
}

// The opposite of wart_rec, used when a booking is withdrawn; TYMCZAS must still stand on the same
// item, as the rows are found through its record number.
bool wart_rec_back(const std::string& mat_rec, double mag_rec) {
    db::WorkArea& t = area("tym_rec");
    db::KeepArea keep(&t, db::KeepArea::kOrderRecord);
    bool ok = true;
    for (uint32_t r : item_lines(t)) {
        t.go_to(r);
        double value = 0;
        // The call stands to the left of && so that it runs for the remaining rows even after one
        // has failed.
        ok = stock::an_rec_rzecz(2, mat_rec, static_cast<int>(mag_rec), db::field_num(t, "ilosc"),
                                 value) &&
             ok;
    }
    return ok;
}

namespace {
const platform::expr::Registrar reg_koszt_wytw("KOSZT_WYTW", [](platform::expr::Args& a) {
    Value none;
    // Without a fourth argument passed by reference the flag goes into the local value and is
    // dropped.
    Value& n = a.by_ref(3) ? a[3] : none;
    return Value(koszt_wytw(a[0].as_str(), a[1].as_num(0), a[2].as_log(false), n), 13, 2);
});
}  // namespace

}  // namespace warehouse
