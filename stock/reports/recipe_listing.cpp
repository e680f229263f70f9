// DRUK_REC: the recipes of the branch through the report generator: every goods card with a
// recipe, then the lines of its recipe (SKLADNIK) with each component's name, unit, minimum and
// PKWiU from its own goods card. STAN_MAG is walked under a filter on the cards with a recipe
// and scoped to the branch on every order; both are taken off again at the end.
#include <string>
#include <vector>

#include "goods/adddata/pkwiu.h"
#include "goods/goods.h"
#include "goods/groups/groups.h"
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
#include "platform/suite/dictionaries.h"
#include "platform/suite/operators.h"
#include "platform/text/polish.h"
#include "platform/toolkit/generuj.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "stock/reports/goods_types.h"
#include "stock/reports/reports.h"
#include "stock/stock.h"

using namespace platform;

namespace stock {

namespace {

using reports::area;

// The generator evaluates this text for each record of STAN_MAG, so it names the firm and branch
// through the memory variables p_przds and p_zkld. A card without a recipe has an empty skladniki
// field and is left out.
constexpr const char* kFilter =
    "stan_mag->przeds == p_przds .AND. stan_mag->zaklad == p_zkld .AND. "
    "!EMPTY(stan_mag->skladniki)";

// A table that is closed or stands at its end gives an empty text. That way the key and heading
// blocks built from these fields still work after a failed seek.
std::string txt(const char* alias, const char* name) {
    db::WorkArea* w = area(alias);
    return w && !w->eof() ? db::field_text(*w, name) : std::string();
}
// Unlike txt, this keeps the field's own type and does not test for the end of the table. A table
// that is not open gives nil.
Value fld(const char* alias, const char* name) {
    db::WorkArea* w = area(alias);
    return w ? db::field_value(w, name) : Value();
}
Value block(std::function<Value()> fn) {
    return reports::column_block(std::move(fn));
}
// The width is padded to three characters because it is set into a column definition before the
// semicolon: a width of 10 gives "10 ", hence "1c10 ;slownik_jm()". A closed table counts as width
// 0.
std::string width3(const char* alias, const char* name) {
    db::WorkArea* w = area(alias);
    return padr(std::to_string(w ? db::field_width(*w, name) : 0), 3);
}

// The scopes of every order of STAN_MAG on the branch (or, with nil, none).
void branch_scopes(db::WorkArea& sm, const Value& key) {
    // A scope belongs to the order that is current when it is set, so each order is selected in
    // turn. The table is left on its last order, and the caller must select its own again.
    for (int n = 1; n <= sm.order_count(); ++n) {
        sm.set_order(n);
        db::db_set_scope(sm, 255, key);
    }
}

}  // namespace

// Fills three parallel arrays: entry n of each one describes the same column by its value block,
// its definition and its caption. An argument that is already an array keeps its entries and gets
// these columns after them.
void przyg_rec(Value& wartosci, Value& typy, Value& naglowki) {
    for (Value* a : {&wartosci, &typy, &naglowki})
        if (!a->is_array()) *a = Value::array();
    const std::string w = width3("jm", "nazwa"), g = width3("grupy", "nazwa");
    // These three helpers return functions that read the field or variable when the generator asks
    // for the value, not now. The captured names must be string literals, since just the pointer
    // is kept.
    auto card = [](const char* f) { return [f] { return fld("stan_mag", f); }; };
    auto line = [](const char* f) { return [f] { return fld("skladnik", f); }; };
    auto var = [](const char* f) { return [f] { return memvar::value(f); }; };
    struct Column {
        std::function<Value()> value;
        std::string definition;
        const char* caption;
    };
    // The first character of a definition sets the level: 1 for a column of the product, 0 for one
    // of the recipe line, and gen_rap_rec reads it back. The text after the semicolon calls a
    // picker by name, among them those registered at the end of this file. Columns read through
    // var show what daj_dz_rec last stored for the component.
    const std::vector<Column> c = {
        {card("material"), "1c13 ;daj_view_wyr ( 1 )", "Receptura"},
        {card("nazwa_mat"), "1c40 ;daj_view_wyr ( 2 )", "Nazwa wyrobu"},
        {card("magazyn"), "1n3  ;daj_wyb_mag()$", "Magazyn"},
        {[] { return Value(suite::jm_nazwa(fld("stan_mag", "jm"))); }, "1c" + w + ";slownik_jm()",
         "Jednostka miary"},
        {line("material"), "0c13  ;daj_view_skl ( 1 )", "Skl`adnik"},
        {var("_nazwa"), "0c40 ; daj_view_skl ( 2 )", "Nazwa material`u"},
        {line("magazyn"), "0n3  ;daj_wyb_mag ()$", "Magazyn material`u"},
        {line("ilosc"), "0n125;", "Ilos`c` w wyrobie"},
        {var("_jm"), "0c" + w + ";slownik_jm()", "Jednostka miary"},
        {line("uwagi"), "0c30 ;", "Uwagi (skl`adnik)"},
        {card("grupa"), "1s1", "Grupa"},
        {card("minimum"), "1n135;$", "Ilos`c` minimalna"},
        {var("_min"), "0n135;$", "Ilos`c` min. skl`ad."},
        {[] { return Value(str(db::field_num(*area("stan_mag"), "typ_rec"), 1, 0)); }, "1s2",
         "Realizacja"},
        {card("uwagi"), "1c40 ;", "Uwagi (receptura)"},
        {[] { return Value(goods::gr_towarowa(txt("stan_mag", "material"))); },
         "1c" + g + ";ViewGroups( \"wybor\", .f., NIL, .f. )", "Grupa towarowa wyrobu"},
        {[] { return Value(goods::gr_towarowa(txt("skladnik", "material"))); },
         "0c" + g + ";ViewGroups( \"wybor\", .f., NIL, .f. )", "Grupa towarowa skl`adnika"},
        {[] {
             return Value(goods::daj_pkwiu(fld("stan_mag", "material"), Value(0),
                                           fld("stan_mag", "magazyn")));
         },
         "1c18 ;SlowPKWiUg()", "PKWiU wyrobu"},
        {var("_pkwiu_skl"), "0c18 ;SlowPKWiUg()", "PKWiU skl`adnika"},
    };
    for (const Column& col : c) {
        wartosci.arr().push_back(block(col.value));
        typy.arr().push_back(Value(col.definition));
        naglowki.arr().push_back(Value(col.caption));
    }
}

// Looks up the component of the current recipe line in STAN_MAG, the same table the report is
// walking for its products. Its filter, order, record and the selected area are therefore noted
// first and put back at the end. Without that the walk would go on from the component's card.
void daj_dz_rec() {
    db::WorkArea* sm = area("stan_mag");
    if (!sm) return;
    const int selected = db::areas().current_area();
    const uint32_t rec = sm->recno();
    const bool at_end = sm->eof();
    const std::string filter = sm->filter_text();
    // The report's filter admits cards with a recipe, and a component often has none of its own,
    // so the filter has to be off for the seek.
    sm->set_filter("");
    const int order = sm->order_number();
    sm->set_order(4);
    // The key is firm, branch, "11", goods code and the warehouse in three places, so warehouse 5
    // is sought as "  5". The branch scope may stay on, because the key begins with the same firm
    // and branch.
    const bool found = sm->seek(
        Value(text::_pl(suite::przeds() + suite::zaklad() + "11" + txt("skladnik", "material") +
                        str(db::field_num(*area("skladnik"), "magazyn"), 3, 0))));
    // All four variables are assigned even when the card is not found. They then hold blanks and
    // zero, so the line does not show the values of the component before it.
    memvar::assign("_jm", Value(suite::jm_nazwa(found ? db::field_value(sm, "jm") : Value(""))));
    memvar::assign("_nazwa", Value(found ? db::field_text(*sm, "nazwa_mat") : std::string()));
    memvar::assign("_min", Value(found ? db::field_num(*sm, "minimum") : 0.0));
    memvar::assign("_pkwiu_skl", Value(found ? db::field_text(*sm, "pkwiu") : std::string()));
    sm->set_order(order);
    sm->set_filter(filter);
    // A table that stood at its end has no record to return to, so record 0 puts it at the end
    // again.
    sm->go_to(at_end ? 0 : rec);
    db::areas().select_area(selected);
}

// Prepares STAN_MAG, hands the generator its array of 22 settings and undoes the preparation on
// leaving. The caller must have STAN_MAG open, since the area is used without a test.
void gen_rap_rec() {
    const int selected = db::areas().current_area();
    db::WorkArea& sm = *area("stan_mag");
    // The variables declared here last until this function returns. daj_dz_rec assigns to the
    // first four of them for each component, so they must exist before the generator starts.
    memvar::PrivateScope scope;
    db::WorkArea* jm = area("jm");
    scope.declare("_jm", Value(std::string(jm ? db::field_width(*jm, "nazwa") : 0, ' ')));
    scope.declare("_nazwa", Value(std::string(40, ' ')));
    scope.declare("_min", Value(0.0));
    scope.declare("_pkwiu_skl", Value(""));
    scope.declare("extension", Value(".SMR"));
    scope.declare("kod", Value(1));
    // Each list entry is a one-character code followed by its label. The definitions "1s1" and
    // "1s2" refer to the first and second list: a typ_rec of 1 becomes the text "1" and is shown
    // as "Przyj. wew.".
    scope.declare(
        "T_Glob",
        Value::array({::stock::reports::goods_types(),
                      Value::array({Value("0Brak       "), Value("1Przyj. wew."),
                                    Value("2Sprzedax`   ")})}));
    db::areas().select_area(sm.number());
    // The order must be noted before branch_scopes, which leaves the table on its last order.
    const int order = sm.order_number();
    Value wartosci, typy, naglowki;
    {
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
        branch_scopes(sm, Value(text::_pl(suite::przeds() + suite::zaklad())));
        sm.set_order(order);
        sm.set_filter(kFilter);
        // Going to the top comes after the scopes, the order and the filter, so the table stands
        // on the first recipe card of the branch in that order.
        sm.go_top();
        przyg_rec(wartosci, typy, naglowki);
    }
    // The clean-up runs on every way out of the function from here on, an exception included. The
    // order is selected after the scopes are cleared, because clearing them walks through all the
    // orders again.
    reports::Finally back{[&] {
        sm.set_filter("");
        branch_scopes(sm, Value());
        sm.set_order(order);
        db::areas().select_area(selected);
    }};
    // The product columns are the main table's, the line columns the recipe lines': a product
    // without lines is printed alone.
    Array levels;
    // The level comes from the first character of the definition: "1c13 ..." gives " 0|", the
    // product level, and "0c13 ..." gives " 1|", the line level. A new column therefore needs no
    // entry here, but its leading digit must be right.
    for (const Value& d : typy.arr())
        levels.push_back(Value(d.as_str().substr(0, 1) == "1" ? " 0|" : " 1|"));
    std::vector<Value> a(22);
    a[0] = Value(9);
    a[1] = Value::array(std::move(levels));
    a[2] = wartosci;
    a[3] = typy;
    a[4] = naglowki;
    a[6] = Value("Wykazy receptur");
    Array orders;
    // Each block returns the number of a STAN_MAG order, and the caption at the same position in
    // a[8] names it. The third entry, 4, is the goods and warehouse order that daj_dz_rec also
    // seeks in. Both lists must be changed together.
    for (int n : {5, 6, 4, 3, 1, 7, 8, 9}) orders.push_back(block([n] { return Value(n); }));
    a[7] = Value::array(std::move(orders));
    a[8] = Value::array({Value("Magazynu i material`u"), Value("Magazynu i nazwy material`u"),
                         Value("Material`u i magazynu"), Value("Nazwy material`u i magazynu"),
                         Value("Grupy (m/t/u/w/o) i material`u"), Value("PLU"),
                         Value("Nazwy fiskalnej"), Value("Kodu kreskowego")});
    Array keys;
    // The six field blocks match the six captions of a[10] by position.
    for (const char* f : {"magazyn", "material", "nazwa_mat", "plu", "nazwa_fis", "kodpaskowy"})
        keys.push_back(block([f] { return fld("stan_mag", f); }));
    a[9] = Value::array(std::move(keys));
    a[10] = Value::array({Value("Magazyn"), Value("Material`"), Value("Nazwa material`u"),
                          Value("PLU"), Value("Nazwa fiskalna"), Value("Kod kreskowy")});
    a[11] = block([] { return Value(suite::stock_scope_key(*area("stan_mag"), "11")); });
    // Holds while the card belongs to the current firm and branch and its filt is "11", the same
    // three leading parts as in the key sought by daj_dz_rec.
    a[12] = block([] {
        return Value(txt("stan_mag", "przeds") == suite::przeds() &&
                     txt("stan_mag", "zaklad") == suite::zaklad() &&
                     txt("stan_mag", "filt") == "11");
    });
    a[13] = Value("  1  2  3  4  5  6  7  8  9");
    // For a product this moves SKLADNIK to the first line of its recipe, by firm, branch and
    // recipe number.
    a[14] = block([] {
        db::WorkArea* sk = area("skladnik");
        if (sk)
            sk->seek(Value(txt("stan_mag", "przeds") + txt("stan_mag", "zaklad") +
                           txt("stan_mag", "skladniki")));
        return Value("N");
    });
    // Loads the component's name, unit, minimum and PKWiU into the variables, so that the line
    // columns have them to read.
    a[15] = block([] {
        daj_dz_rec();
        return Value("N");
    });
    a[16] = Value("skladnik");
    // This key and the one in a[18] are built from the same three fields in the same sequence, so
    // a recipe line and the product it belongs to give equal texts. A change to one needs the same
    // change in the other.
    a[17] = block([] {
        return Value(txt("skladnik", "przeds") + txt("skladnik", "zaklad") +
                     txt("skladnik", "skladniki"));
    });
    a[18] = block([] {
        return Value(txt("stan_mag", "przeds") + txt("stan_mag", "zaklad") +
                     txt("stan_mag", "skladniki"));
    });
    a[21] =
        block([] { return Value(text::_p("Skro`t receptury: ") + txt("stan_mag", "material")); });
    tk::generuj(a);
}

// Refuses to run when blokada(1) answers true or sp_ceny is set, then opens the extra tables and
// prints. The order of STAN_MAG and the selected area are put back whether or not those tables
// could be opened.
void druk_rec() {
    const int selected = db::areas().current_area();
    if (suite::blokada(1)) return;
    if (memvar::log("sp_ceny")) {
        tk::kom3(Value::array({Value("Korzystanie z  opcji  jest  mox`liwe tylko"),
                               Value("przy prowadzeniu rejestru \"z historia` cen\".")}),
                 0, 0, 3);
        return;
    }
    db::WorkArea* sm = area("stan_mag");
    if (!sm) return;
    db::areas().select_area(sm->number());
    const int order = sm->order_number();
    sm->set_order(4);
    // The second text has one letter for each table in the first, so a table added to the list
    // needs a letter too. The set is closed again under the name of its first table.
    if (db::_open_set("SKLADNIK | GRUPY | MATGRUPY", "SSS")) {
        reports::Finally close{[] { db::_close_set("SKLADNIK"); }};
        if (db::WorkArea* g = area("grupy")) g->set_order(2);
        if (db::WorkArea* m = area("matgrupy")) m->set_order(2);
        gen_rap_rec();
    }
    db::areas().select_area(sm->number());
    sm->set_order(order);
    db::areas().select_area(selected);
}

namespace {

// The pickers of the listing's conditions, each with the goods table's filter kept around it.
Value picker(bool keep_filter, const std::function<Value()>& pick) {
    db::WorkArea* sm = area("stan_mag");
    const std::string filter = sm ? sm->filter_text() : std::string();
    // The component picker takes the filter off, because a component need not have a recipe. The
    // product picker leaves it on and so offers the products of the listing.
    if (sm && !keep_filter) sm->set_filter("");
    Value v = pick();
    // The filter is set again in both cases, so a filter changed inside the picker does not stay
    // on the report's main table.
    if (sm) sm->set_filter(filter);
    return v;
}

const expr::Registrar reg_druk_rec("DRUK_REC", [](expr::Args&) {
    druk_rec();
    return Value();
});
const expr::Registrar reg_daj_view_wyr("DAJ_VIEW_WYR", [](expr::Args& a) {
    // Without an argument the picker falls back to 1. The column definitions pass 1 from the goods
    // code columns and 2 from the name columns.
    const int co = a.size() > 0 ? static_cast<int>(a[0].as_num()) : 1;
    return picker(true, [co] { return Value(goods::above::daj_view_mat("", co, false)); });
});
const expr::Registrar reg_daj_view_skl("DAJ_VIEW_SKL", [](expr::Args& a) {
    const int co = a.size() > 0 ? static_cast<int>(a[0].as_num()) : 1;
    return picker(false, [co] { return Value(goods::above::daj_view_mat("", co, false)); });
});
const expr::Registrar reg_daj_wyb_mag("DAJ_WYB_MAG", [](expr::Args&) {
    return picker(true, [] { return Value(suite::wyb_mag("wybor")); });
});

}  // namespace

}  // namespace stock
