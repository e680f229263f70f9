// The printout of the branch's price lists: each list with its goods entries and its customers,
// through the report generator, over the three tables in the orders the report reads them.
// Nothing is written.
#include "goods/goods.h"
#include "goods/pricelists/internal.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/suite/current.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/generuj.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace goods::pricelists {
namespace {

// Wraps a function without arguments as a block value; whatever arguments the caller of the block
// passes are ignored. The function is copied into the block, so what it captured by value lives as
// long as the block does.
Value block_of(std::function<Value()> fn) {
    return term::make_block([fn](std::span<Value>) { return fn(); });
}

// The area is looked up and the field read each time the block runs, so it gives the record
// current at that moment. Both names are kept as bare pointers and must outlive the block; string
// literals do.
Value field_of(const char* alias, const char* name) {
    return block_of([alias, name] { return db::field_value(open_area(alias), name); });
}

}  // namespace

std::string nazwakontr(const std::string& kontrahent) {
    db::WorkArea& kh = open_area("kontrahe");
    // The blank result is prepared at the field's width first, so a code that is not found gives a
    // string as wide as a found name.
    std::string result = space(db::field_width(kh, "nazwa"));
    Value saved;
    db::zap_obszar(saved, "KONTRAHE", 1);
    if (kh.seek(Value(suite::przeds() + kontrahent))) result = db::field_text(kh, "nazwa");
    db::odtw_obszar(saved);
    return result;
}

// Fills four parallel arrays: the same index in each describes one column. The entries are
// appended and nothing is cleared, so the caller passes fresh values, as wydr_cen does; a value
// that is not yet an array becomes an empty one first.
void przyg_tab(Value& wartosci, Value& typy, Value& naglowki, Value& lacz) {
    struct Column {
        const char* caption;
        const char* level;
        const char* definition;
        Value value;
    };
    // The level text follows the table a column reads: 0 for CENNIK, 1 for CEN_TOW, 2 for
    // CENKONTR. The two child tables are handed to generuj in that same order, so a column moved
    // to another table needs its level changed too.
    const Column columns[] = {
        {"Cennik", " 0|", "1c20 ;ViewCenniki(\"wybor\")", field_of("cennik", "nazwa")},
        {"Uwagi", " 0|", "1c40", field_of("cennik", "uwagi")},
        {"Upust", " 0|", "0n132;$", field_of("cennik", "upust")},
        {"Skro`t towaru", " 1|", "0c13 ;daj_view_mat( \"\", 1 )", field_of("cen_tow", "material")},
        {"Nazwa towaru", " 1|", "0c40 ;daj_view_mat( \"\", 2 )", block_of([] {
             return Value(daj_naztow(db::field_text(open_area("cen_tow"), "material")));
         })},
        {"Cena sprzedax`y", " 1|", "0n132;$", field_of("cen_tow", "cena_sp")},
        {"Skro`t kontrahenta", " 2|", "0c10 ;DajKontr(1)", field_of("cenkontr", "skrot")},
        {"Nazwa kontrahenta", " 2|", "0c70 ;DajKontr(2)", block_of([] {
             return Value(nazwakontr(db::field_text(open_area("cenkontr"), "kontrahent")));
         })},
    };
    for (Value* list : {&wartosci, &typy, &naglowki, &lacz})
        if (!list->is_array()) *list = Value::array();
    for (const Column& c : columns) {
        wartosci.arr().push_back(c.value);
        typy.arr().push_back(Value(c.definition));
        naglowki.arr().push_back(Value(c.caption));
        lacz.arr().push_back(Value(c.level));
    }
}

bool wydr_cen() {
    Value wartosci, typy, naglowki, lacz;
    Value note = tk::kom4(Value("przygotowanie danych ..."));
    Value saved;
    // CENNIK runs by name here, while CEN_TOW and CENKONTR need orders whose keys begin with
    // branch and list number, because the report finds the children of a list by that key.
    db::zap_obszar(saved, "CENNIK", 2);
    db::zap_obszar(saved, "CEN_TOW", 1);
    db::zap_obszar(saved, "CENKONTR", 3);
    memvar::PrivateScope scope;
    scope.declare("extension", Value(".CRT"));
    db::WorkArea& cn = open_area("cennik");
    db::areas().select_area(cn.number());
    cn.go_top();
    przyg_tab(wartosci, typy, naglowki, lacz);
    tk::zwin(note);
    const std::string zaklad = suite::zaklad();
    // The master key and the child keys join the same two fields in the same order, so a child
    // record belongs to the current list exactly when the two strings are equal.
    auto master_key = block_of([] {
        db::WorkArea& c = open_area("cennik");
        return Value(db::field_text(c, "zaklad") + db::field_text(c, "cennik"));
    });
    auto child_key = [](const char* alias) {
        return block_of([alias] {
            db::WorkArea& w = open_area(alias);
            return Value(db::field_text(w, "zaklad") + db::field_text(w, "cennik"));
        });
    };
    tk::generuj(
        {Value(7),
         lacz,
         wartosci,
         typy,
         naglowki,
         Value(),
         Value("Zestawienie cenniko`w towarowych."),
         Value::array({block_of([] { return Value(2); })}),
         Value::array({Value("Nazwy cennika")}),
         Value::array({block_of(
             [] { return Value(text::_p(db::field_text(open_area("cennik"), "nazwa"))); })}),
         Value::array({Value("Nazwa cennika")}),
         block_of([zaklad] { return Value(zaklad); }),
         block_of(
             [zaklad] { return Value(db::field_text(open_area("cennik"), "zaklad") == zaklad); }),
         Value("  1  2  3  4  5  6  7"),
         block_of([] {
             // Puts both child tables on their first record for the current list. The blank added
             // to the CEN_TOW key leads to the goods entries, the same prefix the register's goods
             // window uses; the CENKONTR key needs no such addition.
             db::WorkArea& c = open_area("cennik");
             const std::string key = db::field_text(c, "zaklad") + db::field_text(c, "cennik");
             open_area("cen_tow").seek(Value(text::_pl(key + " ")));
             open_area("cenkontr").seek(Value(text::_pl(key)));
             return Value(true);
         }),
         Value(""),
         Value::array({Value("cen_tow"), Value("cenkontr")}),
         Value::array({child_key("cen_tow"), child_key("cenkontr")}),
         Value::array({master_key, master_key}),
         Value(),
         Value(),
         block_of([] {
             return Value("Cennik: " + text::_p(db::field_text(open_area("cennik"), "nazwa")));
         }),
         Value(),
         Value(),
         Value()});
    db::odtw_obszar(saved);
    return true;
}

}  // namespace goods::pricelists
