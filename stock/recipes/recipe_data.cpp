// Recipe data: the lines of a recipe in SKLADNIK (enterprise + branch + recipe number, order 1),
// the register's per-process work table of recipe products (baza) built from the goods cards,
// its relation into STAN_MAG, and the checks of a new recipe and a new component.
#include "stock/recipes/recipes_internal.h"

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_order.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/order_hooks.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"

namespace stock {

using platform::Value;
namespace db = platform::db;
using platform::str;
using platform::text::_pl;

namespace recipes {

// Gives back a reference instead of a pointer: an alias that is not open throws a RuntimeError
// carrying its name, so callers need no check of their own. The reference to baza must not be used
// after drop_baza, which closes that area.
db::WorkArea& table(std::string_view alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw platform::RuntimeError(std::string(alias), "the table is not open");
    return *w;
}

// Material "ABC" in warehouse 5 gives the branch key, "11", "ABC" with ten spaces and "  5". The
// widths must stay equal to those in the relation expressions of zrob_rel, or a seek and a
// relation would land on different cards.
std::string card_key(const std::string& material, double magazyn) {
    return _pl(platform::suite::branch_key() + "11" + platform::padr(material, 13) +
               str(magazyn, 3));
}

// The number goes in exactly as given, so it has to carry the leading spaces it is stored with;
// trimming it first would build another key.
std::string recipe_key(const std::string& skladniki) {
    return _pl(platform::suite::branch_key() + skladniki);
}

// Serves as the stop test of walks that begin with a seek on recipe_key. The end of file is tested
// first, so no field is compared there.
bool same_recipe(db::WorkArea& skl, const std::string& skladniki) {
    return !skl.eof() && db::field_text(skl, "przeds") == platform::suite::przeds() &&
           db::field_text(skl, "zaklad") == platform::suite::zaklad() &&
           db::field_text(skl, "skladniki") == skladniki;
}

// Only sets the fields: the caller holds the record lock and flushes the record afterwards.
void mark_changed(db::WorkArea& s) {
    db::put_field(s, "imp_status", Value(db::get_import(false)));
    db::put_field(s, "stat_kwar", Value(""));
}

// The process name in the file name gives each process its own work table. An empty enterprise
// path falls back to the current directory.
std::string baza_base() {
    const std::string& folder = db::przeds_path();
    return (folder.empty() ? std::string(".") : folder) + "/" + platform::fs::nazwa_procesu() + "C";
}

// The area is closed before its files are erased. It may also be called with baza not open, as
// przep_rec does at its start to clear leftovers of an earlier run.
void drop_baza() {
    if (db::WorkArea* b = db::areas().find("baza")) db::areas().close(b->number());
    platform::fs::ferase(baza_base() + ".dbf");
    platform::fs::ferase(baza_base() + std::string(db::kIndexExtension));
}

void say(std::initializer_list<std::string> lines, int mode) {
    Value v = Value::array();
    for (const std::string& l : lines) v.arr().push_back(Value(l));
    platform::tk::kom3(v, 0, 0, mode);
}

}  // namespace recipes

using namespace recipes;

// Returns copies of the lines, so the caller may move or extend SKLADNIK while going through them.
// A blank number gives an empty list without a search. The order, the record and the deleted
// setting are as before on return.
std::vector<RecipeLine> recipe_lines(const std::string& skladniki) {
    std::vector<RecipeLine> out;
    if (platform::alltrim(skladniki).empty()) return out;
    db::WorkArea& skl = table("skladnik");
    db::KeepArea keep(&skl, db::KeepArea::kOrderRecord);
    skl.set_order(1);
    const bool hidden = db::set_deleted(true);
    for (skl.seek(Value(recipe_key(skladniki))); same_recipe(skl, skladniki); skl.skip(1))
        if (!skl.table().deleted())
            out.push_back({db::field_text(skl, "material"),
                           static_cast<int>(db::field_num(skl, "magazyn")),
                           db::field_num(skl, "ilosc"), db::field_text(skl, "uwagi"), skl.recno()});
    db::set_deleted(hidden);
    return out;
}

// A value that is not text becomes ten spaces, which recipe_lines takes as no recipe, so the count
// is 0.
int ile_skladnikow(const Value& rec) {
    const std::string number = rec.is_char() ? rec.str() : std::string(10, ' ');
    return static_cast<int>(recipe_lines(number).size());
}

// Makes STAN_MAG follow baza, and with ktora 2 SKLADNIK as well, so a move in either table moves
// the goods card. The selected area changes on the way, to baza or to SKLADNIK, and callers select
// theirs again afterwards.
bool zrob_rel(int ktora) {
    db::WorkArea& s = table("stan_mag");
    // A relation seeks in the current order of its target, so order 4 has to be set and stay set
    // while the relation is in use.
    s.set_order(4);
    db::WorkArea& b = table("baza");
    db::areas().select_area(b.number());
    b.clear_relations();
    b.set_relation(s.number(),
                   "_pl( p_przds + p_zkld + '11' + baza->material +  str ( baza->magazyn, 3 ))",
                   false);
    if (ktora == 2) {
        db::WorkArea& skl = table("skladnik");
        db::areas().select_area(skl.number());
        skl.clear_relations();
        skl.set_relation(
            s.number(),
            "_pl( p_przds + p_zkld + '11' + skladnik->material +  str ( skladnik->magazyn, 3 ))",
            false);
    }
    return true;
}

// On success baza is left selected, in order 1 and on its first row. On a failed creation or an
// interruption its files are removed and the former area is selected again.
bool przep_rec() {
    const int selected = db::areas().current_area();
    drop_baza();
    const std::string base = baza_base();
    try {
        db::CreateOptions options;
        options.structural_index = true;
        db::Table::create(base + ".dbf",
                          {{"MATERIAL", 'C', 13, 0},
                           {"SKLADNIKI", 'C', 10, 0},
                           {"MAGAZYN", 'N', 3, 0},
                           {"TYP_REC", 'N', 1, 0}},
                          options);
        const int area = db::areas().open(base + ".dbf", "baza", {.exclusive = true}, 0, true);
        db::WorkArea& b = *db::areas().area(area);
        // Order 1 finds a product and order 2 sorts by recipe number, which dodac uses to read the
        // last number. The condition keeps deleted rows out of both.
        for (const auto& [tag, key] :
             {std::pair{"first", "_pl ( baza->material ) + str ( baza->magazyn, 3 )"},
              std::pair{"second", "baza->skladniki"}}) {
            db::ord_create(b, "", {tag, key, "! deleted ()"});
        }
    } catch (const std::exception&) {
        drop_baza();
        db::areas().select_area(selected);
        return false;
    }
    db::WorkArea& b = table("baza");
    db::WorkArea& s = table("stan_mag");
    db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
    s.set_order(4);
    const std::string prefix = _pl(platform::suite::branch_key() + "11");
    // Both bounds get the same prefix only to count the cards for the progress bar. They are
    // cleared before the walk, which stops by its own field tests.
    db::cmx_set_scope(s, 0, Value(prefix));
    db::cmx_set_scope(s, 1, Value(prefix));
    const double total = static_cast<double>(db::cmx_key_count(s));
    db::cmx_set_scope(s, 0, Value());
    db::cmx_set_scope(s, 1, Value());
    bool interrupted = false;
    {
        platform::tk::WindowGuard bar(platform::tk::initprogres());
        // With 250 cards the interval is 2 and a break is polled at every second card. Below 100
        // cards it is 0, and the test for 0 both polls at every card and avoids a division by
        // zero.
        const long interval = static_cast<long>(total / 100);
        long done = 0;
        for (s.seek(Value(prefix));
             !s.eof() && db::field_text(s, "przeds") == platform::suite::przeds() &&
             db::field_text(s, "zaklad") == platform::suite::zaklad() &&
             db::field_text(s, "filt") == "11";
             s.skip(1)) {
            if ((interval == 0 || done % interval == 0) && platform::tk::przerwanie()) {
                interrupted = true;
                break;
            }
            // A card with a blank recipe number is not a recipe product and gets no row.
            if (!platform::alltrim(db::field_text(s, "skladniki")).empty()) {
                b.append_blank();
                for (const char* f : {"material", "skladniki", "magazyn", "typ_rec"})
                    db::put_field(b, f, db::field_value(s, f));
                b.table().flush_record();
            }
            platform::tk::goprogres(static_cast<double>(++done), total);
        }
    }
    keep.restore();
    if (interrupted) {
        drop_baza();
        db::areas().select_area(selected);
        return false;
    }
    b.set_order(1);
    b.go_top();
    db::areas().select_area(b.number());
    return true;
}

// Compares the card STAN_MAG stands on with the rows of baza. The relation from baza should be
// cleared beforehand, as dodac does, since walking the rows would otherwise move that card.
bool spr_prod() {
    db::WorkArea& b = table("baza");
    db::WorkArea& s = table("stan_mag");
    const std::string mat = db::field_text(s, "material");
    const double mag = db::field_num(s, "magazyn");
    const uint32_t at = b.recno();
    bool free = true;
    for (b.go_top(); !b.eof(); b.skip(1))
        if (!b.table().deleted() && db::field_text(b, "material") == mat &&
            db::field_num(b, "magazyn") == mag) {
            say({"Istnieje receptura dla wybranego produktu !"}, 5);
            free = false;
            break;
        }
    b.go_to(at);
    return free;
}

// Tests the card STAN_MAG stands on, cheapest checks first. With A as the product, it refuses A
// itself, a material already among A's lines, and a material B whose own recipe lists A.
bool spr_skl(const std::string& product, double product_mag) {
    db::WorkArea& b = table("baza");
    db::WorkArea& s = table("stan_mag");
    db::WorkArea& skl = table("skladnik");
    const int selected = db::areas().current_area();
    // Every return, early or late, selects the caller's area again.
    struct Back {
        int area;
        ~Back() { db::areas().select_area(area); }
    } back{selected};
    const std::string mat = db::field_text(s, "material");
    const double mag = db::field_num(s, "magazyn");
    const std::string edited = db::field_text(b, "skladniki");
    for (const RecipeLine& l : recipe_lines(edited))
        if (l.material == mat && l.magazyn == mag) {
            say({"Ten material` jest jux` skl`adnikiem receptury !"}, 3);
            return false;
        }
    if (db::field_num(s, "typ_rec") == 2) {
        say({"Receptura realizowana w trakcie sprzedax`y !",
             "Dodanie takiego skl`adnika niemox`liwe."},
            3);
        return false;
    }
    if (db::field_text(b, "material") == mat && db::field_num(b, "magazyn") == mag) {
        say({"Dodanie tego material`u spowoduje zape`tlenie receptury !"}, 5);
        return false;
    }
    const uint32_t at = b.recno();
    std::string own;
    for (b.go_top(); !b.eof(); b.skip(1))
        if (!b.table().deleted() && db::field_text(b, "material") == mat &&
            db::field_num(b, "magazyn") == mag) {
            own = db::field_text(b, "skladniki");
            break;
        }
    b.go_to(at);
    // A component that is not a recipe product has no lines that could lead back to the product.
    if (own.empty()) return true;
    // The component's own lines, whatever restriction the components window keeps.
    const Value scope_top = db::cmx_set_scope(skl, 0, Value());
    const Value scope_bottom = db::cmx_set_scope(skl, 1, Value());
    bool loops = false;
    for (const RecipeLine& l : recipe_lines(own))
        if (l.material == platform::padr(product, 13) && l.magazyn == product_mag) loops = true;
    // The bounds handed back when the scope was cleared are set again, so the components window
    // keeps showing only its recipe.
    db::cmx_set_scope(skl, 0, scope_top);
    db::cmx_set_scope(skl, 1, scope_bottom);
    if (loops) {
        say({"Uwaga. Dodanie tego material`u spowoduje zape`tlenie receptury !"}, 0);
        return false;
    }
    return true;
}

// False as soon as a line cannot be locked; obsluz then leaves the product's card and its register
// row, so the recipe keeps its number and the deletion can be repeated for the lines that remain.
bool kas_sklad() {
    db::WorkArea& b = table("baza");
    db::WorkArea& skl = table("skladnik");
    const int selected = db::areas().current_area();
    const std::string number = db::field_text(b, "skladniki");
    bool result = true;
    db::areas().select_area(skl.number());
    db::KeepArea keep(&skl, db::KeepArea::kOrder);
    skl.set_order(1);
    const bool hidden = db::set_deleted(true);
    // Each round seeks from the start, because the deletion makes the next line the first one.
    // This relies on deleted records being hidden: otherwise the seek would find the same line
    // again and the loop would not end.
    while (skl.seek(Value(recipe_key(number))) && same_recipe(skl, number)) {
        if (!db::_rec_lock()) {
            result = false;
            break;
        }
        skl.delete_record();
        skl.table().flush_record();
        db::_db_unlock(0);
    }
    db::set_deleted(hidden);
    keep.restore();
    db::areas().select_area(selected);
    return result;
}

}  // namespace stock
