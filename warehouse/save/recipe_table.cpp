// The recipe work table of a warehouse document (TYM_REC): made per process at the first need
// in an editing run, the operator's decision on a new recipe item, the quantity of a component
// booked for the current item, and the table rebuilt from the component sub-items of a stored
// internal issue or receipt opened for editing.
#include "documents/prices_conversions.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/order_hooks.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/suite/current.h"
#include "platform/suite/schema.h"
#include "platform/suite/work_table.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "warehouse/save/recipe_rows.h"
#include "warehouse/save/save_state.h"
#include "warehouse/warehouse.h"

namespace warehouse {

using platform::Value;
namespace db = platform::db;
namespace fs = platform::fs;
using namespace save_detail;

namespace {

// Gives the path of the work table without an extension, so the data file and its index share one
// base. A blank naz_tym_rec falls back to the process name plus "y"; a name holding a "/" is taken
// as a complete path; other names go into the przeds_path folder, or the current directory when
// that is empty. With process name "p12" and no folder the result is "./p12y".
std::string tym_rec_base() {
    std::string name = T("naz_tym_rec");
    if (platform::alltrim(name).empty()) name = fs::nazwa_procesu() + "y";
    name = platform::alltrim(name);
    if (name.find('/') != std::string::npos) return name;
    const std::string& folder = db::przeds_path();
    return (folder.empty() ? std::string(".") : folder) + "/" + name;
}

void erase_tym_rec(const std::string& base) {
    fs::ferase(base + ".dbf");
    fs::ferase(base + std::string(db::kIndexExtension));
}

void message(std::initializer_list<const char*> lines, int mode = 3) {
    Value v = Value::array();
    for (const char* l : lines) v.arr().push_back(Value(l));
    platform::tk::kom3(v, 0, 0, mode);
}

}  // namespace

namespace recipe_rows {

// The padding matters, because ilosc_zabrana compares the whole key with nr_poz_gl: record 42
// gives "   42", not "42".
std::string item_key(uint32_t recno) {
    return platform::str(static_cast<double>(recno), 5);
}

// Material is padded to 13 and the warehouse number to 3, so material "ABC" in warehouse 2 becomes
// the branch key, "11", "ABC" with ten spaces, then "  2". The finished key goes through _pl as
// one string.
std::string card_key(const std::string& material, double magazyn) {
    return platform::text::_pl(platform::suite::branch_key() + "11" + platform::padr(material, 13) +
                               platform::str(magazyn, 3));
}

}  // namespace recipe_rows

// Returns true only when the table was made with its orders; any other outcome means the caller
// must not use the tym_rec area.
bool zrob_tym_rec() {
    const int selected = db::areas().current_area();
    platform::memvar::PrivateScope scope;
    Value& file_error = scope.declare("_file_error", Value(0));
    const std::string base = tym_rec_base();
    // An area left under this alias from an earlier table is closed first, as the new table takes
    // the same alias.
    if (db::WorkArea* old = db::areas().find("tym_rec")) db::areas().close(old->number());
    const platform::suite::WorkTable made =
        platform::suite::make_work_table(*platform::suite::find_schema("TYM_REC"), base, "tym_rec");
    if (made.step == platform::suite::WorkTableStep::not_opened)
        message(
            {"Bl`a`d otwarcia bazy tymczasowej TYM_REC.", "Biex`a`ca operacja nie jest mox`liwa !"},
            10);
    if (made.step != platform::suite::WorkTableStep::made) file_error = Value(1);
    // A table not even created leaves the files as they were.
    if (made.step == platform::suite::WorkTableStep::not_opened ||
        made.step == platform::suite::WorkTableStep::no_orders)
        erase_tym_rec(base);
    // The caller's selected area is put back on the failing paths too.
    db::areas().select_area(selected);
    return made.step == platform::suite::WorkTableStep::made;
}

// nowy works as a one-time flag: anything not logical counts as true, and once it is false the
// earlier answer in tym_czyre comes back with no question. The caller therefore has to keep the
// returned decision and pass it in again.
bool czy_rec_pw(Value& nowy, bool tym_czyre) {
    if (!nowy.is_log()) nowy = Value(true);
    if (!nowy.log()) return tym_czyre;
    bool decision = platform::tk::decyzja(
        true, Value("Czy aktualizowac` stan magazynowy skl`adniko`w receptury ?"), 0, 0,
        Value("Wybrany towar jest  receptura` !"));
    if (decision) {
        db::WorkArea& skl = area("skladnik");
        db::WorkArea& s = area("stan_mag");
        db::KeepArea keep(&skl, db::KeepArea::kOrderRecord);
        skl.set_order(1);
        const std::string recipe = db::field_text(s, "skladniki");
        // One component found under the recipe is enough. With none, or with no work table, a yes
        // turns into false and the item is handled as ordinary goods.
        if (skl.seek(Value(platform::text::_pl(platform::suite::branch_key() + recipe)))) {
            // The table is made only while jest_tym_rec is false, so later recipe items add to the
            // same table instead of replacing it.
            if (!L("jest_tym_rec")) set("jest_tym_rec", Value(zrob_tym_rec()));
            if (!L("jest_tym_rec")) {
                message({"Nie mox`na utworzyc` bazy tymczasowej !",
                         "Receptura be`dzie traktowana jak zwykl`y towar."});
                decision = false;
            }
        } else {
            message({"Brak skl`adniko`w dla receptury !",
                     "Receptura be`dzie traktowana jak zwykl`y towar."});
            decision = false;
        }
    }
    // Cleared after a refusal or a failure as well, so the operator is not asked again for this
    // item.
    nowy = Value(false);
    return decision;
}

// Depends on tymczas standing on the item and skladnik on the component. The warehouse is not
// compared, so 2 from one warehouse and 3 from another give 5; no matching row gives 0. The order
// of tym_rec is put back, but its record position is not.
double ilosc_zabrana() {
    db::WorkArea& t = area("tym_rec");
    db::WorkArea& tym = area("tymczas");
    db::WorkArea& skl = area("skladnik");
    const int order = t.order_number();
    // Order "dwa" starts with czy_old, item key and material, so the wanted rows lie together and
    // the loop can stop at the first that differs. Rows marked "T" stay out of the sum.
    t.set_order("dwa");
    const std::string key = recipe_rows::item_key(tym.recno());
    const std::string mat = db::field_text(skl, "material");
    double sum = 0;
    if (t.seek(Value(" " + key + platform::text::_pl(mat))))
        for (; !t.eof() && db::field_text(t, "czy_old") == " " &&
               db::field_text(t, "nr_poz_gl") == key && db::field_text(t, "material") == mat;
             t.skip(1))
            sum += db::field_num(t, "ilosc");
    t.set_order(order);
    return sum;
}

// On entry pozycje must stand on the main item and tymczas on its working row. jest_rec tells
// whether the table exists and is set here when the first component makes it, so the next call
// reuses it. An item without components succeeds and leaves jest_rec alone. After a failure, rows
// already appended stay in the table.
bool spr_rec_poz(bool& jest_rec, const std::string& operacja) {
    db::WorkArea& poz = area("pozycje");
    db::WorkArea& tym = area("tymczas");
    db::WorkArea& nagl = area("naglowek");
    db::WorkArea& s = area("stan_mag");
    // Read now, because the seek below moves pozycje off the main item.
    const std::string nr_poz = db::field_text(poz, "nr_poz");
    const std::string product = db::field_text(poz, "material");
    const double product_mag = db::field_num(poz, "magazyn");
    const std::string odn = db::field_text(poz, "odnosnik");
    const bool receipt = operacja == "rozchod_wew";
    const int selected = db::areas().current_area();
    db::KeepArea keep_poz(&poz, db::KeepArea::kOrderRecord);
    db::KeepArea keep_s(&s, db::KeepArea::kOrderRecord);
    poz.set_order(1);
    s.set_order(4);
    bool result = true;
    // Component sub-items are stored with item number zero, "    0", which puts those of the whole
    // document in one run.
    const std::string sub = platform::str(0.0, 5);
    const std::string przeds = platform::suite::przeds(), zaklad = platform::suite::zaklad();
    if (poz.seek(Value(platform::suite::branch_key() + odn + sub))) {
        if (jest_rec && receipt) area("tym_rec").set_order("dwa");
        for (; !poz.eof() && db::field_text(poz, "nr_poz") == sub &&
               db::field_text(poz, "odnosnik") == odn && db::field_text(poz, "zaklad") == zaklad &&
               db::field_text(poz, "przeds") == przeds;
             poz.skip(1)) {
            // The run mixes components of different main items, so a foreign one is skipped rather
            // than ending the loop.
            if (db::field_text(poz, "nr_poz_gl") != nr_poz) continue;
            const std::string mat = db::field_text(poz, "material");
            const double mag = db::field_num(poz, "magazyn");
            if (!s.seek(Value(recipe_rows::card_key(mat, mag)))) {
                platform::tk::kom3(
                    Value::array({Value("Receptura: " + platform::alltrim(product) +
                                        " w mag: " + platform::str(product_mag, 3)),
                                  Value(""),
                                  Value("Nie znaleziono skl`adnika: " + platform::alltrim(mat) +
                                        "w mag. " + platform::str(mag, 3) + " !")}),
                    0, 0, 3);
                result = false;
                break;
            }
            if (!jest_rec) {
                jest_rec = zrob_tym_rec();
                if (!jest_rec) {
                    result = false;
                    break;
                }
                if (receipt) area("tym_rec").set_order("dwa");
            }
            db::WorkArea& t = area("tym_rec");
            const double il = db::field_num(poz, "il_analit");
            const bool od_brutta = db::field_value(nagl, "od_brutta").as_log(false);
            const double cena_sp = documents::csp_obl(db::field_num(poz, "cena_sp"),
                                                      Value(L("sp_net_zak") ? "n" : "b"),
                                                      Value(false), Value(od_brutta));
            // Appends one row with all three quantities equal to il. The guard selects tym_rec for
            // the append and gives the selection back on return.
            auto append = [&](const char* kind, bool with_price) {
                db::AreaGuard g(t.number());
                if (!db::_appe_blan()) return false;
                put(t, "czy_old", Value(kind));
                put(t, "magazyn", Value(mag));
                put(t, "material", Value(mat));
                put(t, "cena", Value(with_price ? db::field_num(poz, "cena") : 0.0));
                put(t, "nr_poz_gl", db::field_value(poz, "nr_poz_gl"));
                for (const char* f : {"ilosc", "old_ilosc", "pocz_ilosc"}) put(t, f, Value(il));
                put(t, "cena_sp", Value(cena_sp));
                put(t, "sp_brutto", db::field_value(s, "czy_brut"));
                put(t, "vat_symbol", db::field_value(poz, "vat_symbol"));
                put(t, "grupa", db::field_value(poz, "grupa"));
                t.table().flush_record();
                return true;
            };
            bool ok = true;
            bool added = false;
            // For "rozchod_wew" each sub-item keeps its own priced "T" row, while one blank-marked
            // row per item, material and warehouse holds the total. Sub-items of 2 and 3 give "T"
            // rows of 2 and 3 and a single blank row of 5. Other operations get one priced blank
            // row per sub-item, with no merging.
            if (receipt) {
                ok = append("T", true);
                if (ok) {
                    const uint32_t share = t.recno();
                    if (t.seek(Value(" " + db::field_text(poz, "nr_poz_gl") +
                                     platform::text::_pl(platform::padr(mat, 13)) +
                                     platform::str(mag, 3)))) {
                        // The three quantities grow together, so the merged row still starts with
                        // no difference between old and current quantity.
                        for (const char* f : {"ilosc", "old_ilosc", "pocz_ilosc"})
                            put(t, f, Value(db::field_num(t, f) + il));
                        t.table().flush_record();
                        added = true;
                    } else {
                        t.go_to(share);
                    }
                }
            }
            if (ok && !added) {
                // The total row of "rozchod_wew" gets price 0; the prices stay in its "T" rows.
                ok = append(" ", !receipt);
                if (ok) {
                    put(tym, "czy_recep", Value(true));
                    tym.table().flush_record();
                }
            }
            if (!ok) {
                message({"Nie udany zapis ilos`ci skl`adnika receptury !"});
                result = false;
                break;
            }
        }
    }
    // Failures leave the loop by break, not return, so this reset to "jeden" and the restores
    // below run on those paths too.
    if (jest_rec) area("tym_rec").set_order("jeden");
    keep_s.restore();
    keep_poz.restore();
    db::areas().select_area(selected);
    return result;
}

}  // namespace warehouse
