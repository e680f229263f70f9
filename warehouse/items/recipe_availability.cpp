// The components that an internal-issue item of a recipe product brought into stock while it is
// edited: lowering the item, or deleting it, withdraws them again, so they must still be free on
// the component's card and on every lot the item's rows of TYM_REC name. Both checks only read.
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "stock/stock.h"
#include "warehouse/save/recipe_rows.h"
#include "warehouse/save/save_state.h"
#include "warehouse/warehouse.h"

namespace warehouse {

using platform::Value;
namespace db = platform::db;
using namespace save_detail;

namespace {

using platform::alltrim;
using platform::str;
using platform::text::_p;
using platform::text::_pl;

// Fixed five decimals with the padding trimmed, so 2.5 is shown as 2.50000.
std::string q5(double v) {
    return alltrim(str(v, 13, 5));
}

void say(std::initializer_list<std::string> lines) {
    Value v = Value::array();
    for (const std::string& l : lines) v.arr().push_back(Value(l));
    platform::tk::kom3(v, 0, 0, 3);
}

// The free quantity of the record STAN_MAG stands on.
double free_here(db::WorkArea& s) {
    // il_mat_dost takes no argument, so the guard on this area's number has to be in place before
    // the call.
    db::AreaGuard g(s.number());
    return stock::il_mat_dost();
}

}  // namespace

// Checks one component. The caller must have tymczas on the item and skladnik on the component's
// recipe line; il_rec is the item quantity that is to remain, 0 for a deletion. The booked rows
// are read twice: first to total them, then to test each lot. The first failure shows a message
// and returns false.
bool ok_an_skl(double il_rec) {
    db::WorkArea& t = area("tym_rec");
    db::WorkArea& s = area("stan_mag");
    db::WorkArea& skl = area("skladnik");
    db::WorkArea& tym = area("tymczas");
    db::KeepArea keep_t(&t, db::KeepArea::kOrderRecord);
    db::KeepArea keep_s(&s, db::KeepArea::kOrderRecord);
    t.set_order("dwa");
    s.set_order(2);
    const std::string key = recipe_rows::item_key(tym.recno());
    const std::string mat = db::field_text(skl, "material");
    const std::string seek = " " + key + _pl(mat);
    // The group ends at the first row with another item key or material, or with a non-blank
    // czy_old; these are the same three parts the seek key is built from.
    auto rows_here = [&] {
        return !t.eof() && db::field_text(t, "czy_old") == " " &&
               db::field_text(t, "nr_poz_gl") == key && db::field_text(t, "material") == mat;
    };
    if (!t.seek(Value(seek))) {
        say({"Brak zapisu o recepturze realizowanej w trakcie \"Ww\"", "w bazie TYM_REC !"});
        return false;
    }
    std::vector<double> booked;
    double total = 0;
    for (; rows_here(); t.skip(1)) {
        booked.push_back(db::field_num(t, "ilosc"));
        total += booked.back();
    }
    // The split below handles one or two rows only, so any other count is refused here.
    if (booked.empty() || booked.size() > 2) {
        say({"Niepoprawny zapis receptury realizowanej w trakcie \"Ww\" !"});
        return false;
    }
    // What the component still needs at the new item quantity: il_rec 5 with 2 per unit gives 10.
    const double required = il_rec * db::field_num(skl, "ilosc");
    std::vector<double> wanted{required};
    // Two lots share the new need in proportion to what each had booked. With 6 and 4 booked and 5
    // required, the first keeps 5 * 6 / 10 = 3 and the second the remaining 2, so the parts add up
    // to the requirement.
    if (booked.size() == 2) {
        const double first = required * booked[0] / (booked[0] + booked[1]);
        wanted = {first, required - first};
    }
    // The totalling loop ran past the group, so the table goes back to its first row for the card
    // key and for the second pass.
    t.seek(Value(seek));
    const std::string first_mat = db::field_text(t, "material");
    const double first_mag = db::field_num(t, "magazyn");
    const std::string branch = platform::suite::branch_key();
    if (!s.seek(Value(_pl(branch + "11" + first_mat + str(0.0, 13, 2) + str(first_mag, 3))))) {
        say({"Brak towaru: " + _p(alltrim(first_mat)) + "w magazynie: " + str(first_mag, 3)});
        return false;
    }
    const double on_card = free_here(s);
    // Only the surplus is withdrawn: 10 booked and 5 still required need 5 free. If the
    // requirement grows, the difference is negative and a free quantity of zero passes.
    if (on_card < total - required) {
        say({"Skl`adnik: \"" + _p(alltrim(first_mat)) + "\" mag: \"" + str(first_mag, 3) + "\"",
             "ilos`c` na magazynie: " + q5(db::field_num(s, "ilosc")),
             "Doste`pna ilos`c`:     " + q5(on_card), "Wymagana ilos`c`:     " + q5(required)});
        return false;
    }
    bool result = false;
    size_t at = 0;
    for (; rows_here(); t.skip(1)) {
        const std::string m = db::field_text(t, "material");
        const double mag = db::field_num(t, "magazyn");
        const double cena = db::field_num(t, "cena");
        if (!s.seek(Value(_pl(branch + "0 " + m + str(cena, 13, 2) + str(mag, 3))))) {
            say({"Brak towaru: " + m + " o cenie: " + str(cena, 13, 2),
                 "w magazynie: " + str(mag, 3)});
            return false;
        }
        const double on_lot = free_here(s);
        // The second pass meets the rows in the same order as the first, so the index at pairs
        // each lot with its own booked and wanted amounts.
        const double needed = booked[at] - wanted[at];
        ++at;
        if (on_lot < needed) {
            say({"Skl`adnik: \"" + alltrim(m) + "\"",
                 "mag: \"" + str(mag, 3) + "\", cena: " + alltrim(str(cena, 13, 2)),
                 "ilos`c` na magazynie: " + q5(db::field_num(s, "ilosc")),
                 "Doste`pna ilos`c`:     " + q5(on_lot), "Wymagana ilos`c`:     " + q5(needed)});
            return false;
        }
        result = true;
    }
    return result;
}

// Checks whether the current item can be deleted, going through its recipe line by line. True also
// means there was nothing to check, as when the recipe has no lines.
bool ok_skl_ww(bool tym_czyrec) {
    db::WorkArea& s = area("stan_mag");
    db::WorkArea& tym = area("tymczas");
    db::WorkArea& skl = area("skladnik");
    const int selected = db::areas().current_area();
    db::KeepArea keep_s(&s, db::KeepArea::kOrderRecord);
    // Reselects the caller's area on every return path, since the recipe area gets selected below.
    struct Back {
        int area;
        ~Back() { db::areas().select_area(area); }
    } back{selected};
    s.set_order(4);
    const std::string material = db::field_text(tym, "material");
    const double magazyn = db::field_num(tym, "magazyn");
    if (!s.seek(Value(recipe_rows::card_key(material, magazyn)))) {
        say({"Brak towaru: \"" + material + "\" w magazynie: " + str(magazyn, 3)});
        return false;
    }
    const std::string op = T("operacja");
    if (op != "1" || !ok_recepta("Ww", op) || !tym_czyrec || !L("sp_kontrol") || L("sp_uj_stan"))
        return true;
    // Must be read now, while stan_mag is still on the item's card; the loop moves it to the
    // components' cards.
    const std::string recipe = db::field_text(s, "skladniki");
    const std::string przeds = platform::suite::przeds(), zaklad = platform::suite::zaklad();
    // An item added during this editing has brought nothing into stock yet (its components
    // come in with the save): its deletion takes nothing back.
    const Value* stary = platform::memvar::find("ostat_stary");
    // With ostat_stary at 12, record 13 counts as added and record 12 does not. If the variable is
    // absent or not a number, the item is treated as an old one and gets checked.
    const bool added = stary && stary->is_num() && tym.recno() > stary->num();
    select(skl);
    for (skl.seek(Value(_pl(platform::suite::branch_key() + recipe)));
         !skl.eof() && db::field_text(skl, "przeds") == przeds &&
         db::field_text(skl, "zaklad") == zaklad && db::field_text(skl, "skladniki") == recipe;
         skl.skip(1)) {
        const std::string m = db::field_text(skl, "material");
        const double mag = db::field_num(skl, "magazyn");
        if (!s.seek(Value(recipe_rows::card_key(m, mag)))) {
            say({"Brak skl`adnika : " + m + " receptury na magazynie : " + str(mag, 3) + " !"});
            return false;
        }
        // This comes after the card lookup, so a missing component card refuses the deletion even
        // for lines that are skipped here.
        if (alltrim(db::field_text(s, "grupa")) == "u" || !L("czy_edycja") || added) continue;
        if (free_here(s) < ilosc_zabrana()) {
            say({"Podana ilos`c` przewyx`sza stan magazynowy skl`adnika: " + alltrim(m) + " !",
                 "Pozycja nie mox`e byc` usunie`ta !"});
            return false;
        }
        // Zero remaining means each lot must have its whole booked quantity free: rows of 6 and 4
        // need 10 on the card, then 6 and 4 on the lots.
        if (!ok_an_skl(0)) return false;
        // ilosc_zabrana takes no argument, so the recipe area is made current again before the
        // next line is tested.
        select(skl);
    }
    return true;
}

}  // namespace warehouse
