// STAGNACYJNE: "Zestawienie towaro`w wedl`ug obrotu", the goods by their turnover in a period:
// receipts, issues and turnover in quantity and at sale, purchase and actual values beside the
// stock and its values, and the issues as a percentage of the stock, by which the stagnant
// goods show. Two stages: the selection generator visits the goods cards and gathers the chosen
// ones into the process's work table `obroty` (DAJ_DANE_0, DAJ_DANE); the report generator then
// prints that table in one of eleven orders (GEN_WYDR), and may delete each printed goods item
// through the goods register's own deletion (USUWANIE).
//
// The gathering only reads the shared tables; the report gives back the orders and relations
// it set and removes its work table on every way out.
#include <functional>
#include <string>
#include <vector>

#include "documents/choose_returns.h"
#include "documents/dates_period.h"
#include "documents/doc_kinds.h"
#include "goods/goods.h"
#include "platform/core/dates.h"
#include "platform/core/fitting.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_order.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/paths.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/current.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/operators.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/gen_select.h"
#include "platform/toolkit/generuj.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/reports/reports.h"
#include "stock/stock.h"

using namespace platform;

namespace stock {

namespace {

using reports::area;
using reports::card;
using reports::card_field;
using reports::width_def;
constexpr auto block = &reports::column_block;
constexpr auto private_value = &reports::private_block;
constexpr auto field_of = &reports::field_block;

// This alias is fixed, so a table left open under it by an earlier run has to be closed before a
// new one is made; zrob_b_obr does that first.
constexpr const char* kTable = "obroty";
// The width of the table's sums and of the columns that show them.
constexpr int kSumWidth = 20;
// The digits repeat kSumWidth and the decimals of the table's fields, 20 with 5 places for
// quantities and 20 with 2 for values. Change them together with the rows built in zrob_b_obr.
constexpr const char* kSumQuantity = "1n205";
constexpr const char* kSumValue = "1n202";
// The line number of a component sub-line, as text of five characters. daj_dane_0 compares it as
// text too, so the leading blanks matter: a number that sorts below it is passed over, and an
// equal one marks a sub-line.
constexpr const char* kSubLine = "    0";

double mem(const char* n) {
    return memvar::num(n);
}
void set(const char* n, double v) {
    memvar::assign(n, Value(v));
}
void add(const char* n, double v) {
    set(n, mem(n) + v);
}

// The price, stock and turnover arrays run in parallel: index 0 to 2 is net price 1 to 3 and index
// 3 to 5 is gross price 1 to 3. Loops over six use one index for them together, so reordering one
// array alone would put values under the wrong caption.
constexpr const auto& kPrices = reports::kSalePrices;
constexpr const char* kStockVars[] = {"_w_mag_c1",  "_w_mag_c2",  "_w_mag_c3",
                                      "_w_mag_cb1", "_w_mag_cb2", "_w_mag_cb3"};
constexpr const char* kTurnVars[] = {"_w_obr_c1",  "_w_obr_c2",  "_w_obr_c3",
                                     "_w_obr_cb1", "_w_obr_cb2", "_w_obr_cb3"};
// The fields that receive kStockVars and kTurnVars, index for index; daj_dane_stagn adds variable
// i to field i, and the printout's columns read field i back.
constexpr const char* kStockFields[] = {"w_mag_c1",  "w_mag_c2",  "w_mag_c3",
                                        "w_mag_cb1", "w_mag_cb2", "w_mag_cb3"};
constexpr const char* kTurnFields[] = {"w_obr_c1",  "w_obr_c2",  "w_obr_c3",
                                       "w_obr_cb1", "w_obr_cb2", "w_obr_cb3"};
// The row variables and the fields of the work table they are added to.
constexpr std::pair<const char*, const char*> kSums[] = {
    {"_obrot_il", "obrot_il"},   {"_przych_il", "przych_il"}, {"_rozch_il", "rozch_il"},
    {"_przych_s", "przych_s"},   {"_rozch_s", "rozch_s"},     {"_przych_z", "przych_z"},
    {"_rozch_z", "rozch_z"},     {"_przych_r", "przych_r"},   {"_rozch_r", "rozch_r"},
    {"_w_obr_s", "wart_obr_s"},  {"_w_obr_z", "wart_obr_z"},  {"_w_obr_r", "wart_obr_r"},
    {"_stagnacja", "stagnacja"}, {"w_mag_c_z", "w_mag_zak"}};

// The run's kinds, rebuilt before every gathering.
KindTable* g_kinds = nullptr;

// The path carries no extension; callers add .dbf and .cdx. The process name in it keeps the work
// tables of two processes apart.
std::string base_name() {
    return fs::map_path(fs::join(db::przeds_path(), fs::nazwa_procesu() + "n"));
}

}  // namespace

// The variables belong to the caller's scope and live as long as it does. They have to be declared
// before the gathering starts, because daj_dane_0 assigns them by name, daj_dane_stagn reads them,
// and the gathering columns show them.
void declare_stagnant_rows(memvar::PrivateScope& scope) {
    scope.declare("_vat", Value(std::string(10, ' ')));
    scope.declare("_data_dok", Value(Date{}));
    scope.declare("_mag_ilosc", Value(0.0));
    for (const char* n : {"_cena_zak", "w_mag_c_z", "_obrot_il", "_w_obr_r", "_w_obr_s", "_w_obr_z",
                          "_przych_il", "_przych_r", "_przych_s", "_przych_z", "_rozch_il",
                          "_rozch_r", "_rozch_s", "_rozch_z", "_stagnacja"})
        scope.declare(n, Value(0.0));
    for (const char* n : kPrices) scope.declare(n, Value(0.0));
    for (const char* n : kStockVars) scope.declare(n, Value(0.0));
    for (const char* n : kTurnVars) scope.declare(n, Value(0.0));
}

// On success the table stays open under kTable with its eleven orders and order 1 set. On failure
// the files made so far are erased and false is returned, which makes stagnacyjne give up before
// the generator starts.
bool zrob_b_obr() {
    const int selected = db::areas().current_area();
    const std::string base = base_name();
    auto row = [](const char* name, const char* type, double width, double dec) {
        return Value::array({Value(name), Value(type), Value(width), Value(dec)});
    };
    // The cards of a goods item and the items of a period add up: every sum holds 14 whole
    // digits and a sign, past any one card's or item's width, so that no sum stops the run.
    const double q = kSumWidth;
    // A row holds either one card or the sum of the cards of one code, by the operator's choice.
    // The fields cena and magazyn are filled just for a row of one card; in a summed row they stay
    // blank, as its cards may differ in both.
    Array fields = {
        row("material", "C", 13, 0),  row("cena", "N", 13, 2),      row("magazyn", "N", 3, 0),
        row("obrot_il", "N", q, 5),   row("wart_obr_s", "N", q, 2), row("wart_obr_z", "N", q, 2),
        row("wart_obr_r", "N", q, 2), row("przych_il", "N", q, 5),  row("przych_s", "N", q, 2),
        row("przych_z", "N", q, 2),   row("przych_r", "N", q, 2),   row("rozch_il", "N", q, 5),
        row("rozch_s", "N", q, 2),    row("rozch_z", "N", q, 2),    row("rozch_r", "N", q, 2),
        row("stagnacja", "N", q, 2),  row("mag_ilosc", "N", q, 5),  row("w_mag_zak", "N", q, 2)};
    for (const char* f : kStockFields) fields.push_back(row(f, "N", q, 2));
    for (const char* f : kTurnFields) fields.push_back(row(f, "N", q, 2));
    // The old table is closed and its index file erased first, so that the new table does not
    // start beside an index built for other records.
    if (db::_test_open(kTable)) db::_close_only(kTable);
    fs::ferase(base + ".cdx");
    if (!db::create_dbf(base, kTable, Value::array(std::move(fields)))) {
        fs::ferase(base + ".dbf");
        return false;
    }
    // The sums' orders: each sum moved past zero, its key as wide as the widest sum the move
    // leaves, the move small enough that the key keeps the sum's places.
    const char* qk = "str( %s + 100000000000, 22, 5 )";
    // Text keys sort negative numbers wrongly, hence the shift. With it -5 becomes
    // 9999999999995.00 and 5 becomes 10000000000005.00; set right in 19 characters the first has
    // one more leading blank, and a blank sorts before a digit, so -5 comes first.
    const char* v = "str( %s + 10000000000000, 19, 2  )";
    auto key = [](const char* pattern, const char* field) {
        std::string k = pattern;
        // A pattern must contain %s: without it find gives npos and replace throws.
        k.replace(k.find("%s"), 2, field);
        return k;
    };
    struct Tag {
        const char* name;
        std::string key;
        bool descending;
    };
    // The place in this list is the order number. gen_wydr offers 1 to 11 with captions in the
    // same sequence (1 to 5 rising, 6 to 10 falling, 11 by code), and daj_dane_stagn asks for
    // order 11 to find a code. A tag inserted in the middle would shift them both.
    const std::vector<Tag> tags = {
        {"jeden", key(qk, "obrot_il"), false},    {"dwa", key(v, "wart_obr_r"), false},
        {"trzy", key(v, "wart_obr_s"), false},    {"cztery", key(v, "wart_obr_z"), false},
        {"piec", key(qk, "stagnacja"), false},    {"szesc", key(qk, "obrot_il"), true},
        {"siedem", key(v, "wart_obr_r"), true},   {"osiem", key(v, "wart_obr_s"), true},
        {"dziewiec", key(v, "wart_obr_z"), true}, {"dziesiec", key(v, "stagnacja"), true},
        {"jedenascie", "_pl( material )", false}};
    try {
        db::WorkArea& o = *area(kTable);
        for (const Tag& t : tags) {
            db::IndexOnSpec s;
            s.tag = t.name;
            s.key_expr = t.key;
            // Deleted rows are left out of the orders, so a walk along an order does not meet
            // them.
            s.for_expr = "!deleted()";
            s.descending = t.descending;
            db::ord_create(o, base, s);
        }
        o.set_order(1);
    } catch (const std::exception&) {
        // The table is closed before its files are erased, and the area selected on entry is
        // selected again, since opening the work table may have changed it.
        db::_close_only(kTable);
        fs::ferase(base + ".cdx");
        tk::kom3(Value::array({Value("Bl`a`d otwarcia bazy obroto`w."),
                               Value("Biex`a`ca operacja nie jest mox`liwa !")}),
                 0, 0, 10);
        fs::ferase(base + ".dbf");
        db::areas().select_area(selected);
        return false;
    }
    return true;
}

// Builds three arrays that go together index by index: the column's value block, its definition
// and its caption. It runs twice, with lDuzyGen false for the gathering generator and true for the
// printout, which takes the same columns from the work table. Arrays handed in are appended to;
// anything else is replaced by an empty array. l_tow_mag tells whether a row is one card, and
// columns that make sense for a single card are dropped without it.
void przyg_stagn(Value& wartosci, Value& typy, Value& naglowki, bool lDuzyGen, bool l_tow_mag) {
    for (Value* a : {&wartosci, &typy, &naglowki})
        if (!a->is_array()) *a = Value::array();
    const bool sp_ceny = memvar::log("sp_ceny");
    const bool r_tow_mag = memvar::log("r_tow_mag", true);
    // One column in its two forms: `gathering` is evaluated on the goods card being visited,
    // `printout` on the row of the work table being printed. A column not offered is left out of
    // all three arrays.
    struct Col {
        const char* caption;
        std::string def;
        Value gathering, printout;
        bool offered = true;
    };
    // A column whose value is a row variable while gathering and a field of the work table in
    // the printout.
    auto both = [](const char* var, const char* field) {
        return std::pair<Value, Value>{private_value(var), field_of(kTable, field)};
    };
    // The block keeps the two pointers, not copies of the names, so the names must outlive it; the
    // string literals in the arrays above do.
    auto diff = [](const char* a, const char* b) {
        return block([a, b] { return Value(mem(a) - mem(b)); });
    };
    // The printout's counterpart of diff: the same subtraction taken from the fields of the row,
    // and 0 when the work table is not open.
    auto field_diff = [](const char* a, const char* b) {
        return block([a, b] {
            db::WorkArea* o = area(kTable);
            return Value(o ? db::field_num(*o, a) - db::field_num(*o, b) : 0.0);
        });
    };
    const Value sm_mat = field_of("stan_mag", "material");
    std::vector<Col> cols;
    auto col = [&](const char* caption, std::string def, Value g, Value p, bool offered = true) {
        cols.push_back({caption, std::move(def), std::move(g), std::move(p), offered});
    };
    auto pair_col = [&](const char* caption, std::string def, const char* var, const char* fld,
                        bool offered = true) {
        auto [g, p] = both(var, fld);
        col(caption, std::move(def), g, p, offered);
    };
    // One block serves both runs. While printing it reads whatever card a_daj_dane has moved to
    // for the row, so that call must come before the columns are evaluated.
    auto card_col = [&](const char* caption, std::string def, const char* fld,
                        bool offered = true) {
        const Value v = field_of("stan_mag", fld);
        col(caption, std::move(def), v, v, offered);
    };
    col("Skro`t material`u", "1c13 ;daj_view_mat ( \"\", 1 )", sm_mat,
        field_of(kTable, "material"));
    // Offered just with sp_ceny and a row per card, because only then does a row stand for one
    // purchase price.
    col("Cena zakupu", "1n132;$", private_value("_cena_zak"), field_of(kTable, "cena"),
        sp_ceny && l_tow_mag);
    card_col("Nazwa material`u", "1c40 ;daj_view_mat ( \"\", 2 )", "nazwa_mat");
    col("Numer magazynu", "1n3  ;wyb_mag (\"wybor\")$", field_of("stan_mag", "magazyn"),
        field_of(kTable, "magazyn"), l_tow_mag);
    pair_col("Ilos`c` obrotu", kSumQuantity, "_obrot_il", "obrot_il");
    pair_col("Faktyczna wartos`c` obrotu", kSumValue, "_w_obr_r", "wart_obr_r");
    pair_col("Wartos`c` obrotu (wg cen sprzedax`y)", kSumValue, "_w_obr_s", "wart_obr_s");
    pair_col("Wartos`c` obrotu (wg cen zakupu)", kSumValue, "_w_obr_z", "wart_obr_z");
    pair_col("Ilos`c` przychodu", kSumQuantity, "_przych_il", "przych_il");
    pair_col("Faktyczna wartos`c` przychodu", kSumValue, "_przych_r", "przych_r");
    pair_col("Wartos`c` przychodu (wg cen sprzedax`y)", kSumValue, "_przych_s", "przych_s");
    pair_col("Wartos`c` przychodu (wg cen zakupu)", kSumValue, "_przych_z", "przych_z");
    pair_col("Ilos`c` rozchodu", kSumQuantity, "_rozch_il", "rozch_il");
    pair_col("Faktyczna wartos`c` rozchodu", kSumValue, "_rozch_r", "rozch_r");
    pair_col("Wartos`c` rozchodu (wg cen sprzedax`y)", kSumValue, "_rozch_s", "rozch_s");
    pair_col("Wartos`c` rozchodu (wg cen zakupu)", kSumValue, "_rozch_z", "rozch_z");
    pair_col("Procent rozchodu do ilos`ci na magazynie", std::string(kSumValue) + ";$",
             "_stagnacja", "stagnacja");
    // The unit is looked up when the column is evaluated, from the card current at that moment,
    // and not when the list is built.
    const Value jm = block([] { return Value(suite::jm_nazwa(db::field_value(&card(), "jm"))); });
    col("J.m.", width_def("jm", "nazwa", ";Slownik_jm()"), jm, jm);
    const char* net_caps[] = {"Cena sprzedax`y 1 NETTO", "Cena sprzedax`y 2 NETTO",
                              "Cena sprzedax`y 3 NETTO"};
    // Both forms read the variables in kPrices: card_sale_prices fills them in daj_dane_0 while
    // gathering and in a_daj_dane while printing, so the work table needs no price fields.
    for (int i = 0; i < 3; ++i)
        col(net_caps[i], "1n132;$", private_value(kPrices[i]), private_value(kPrices[i]),
            r_tow_mag);
    // While gathering this is the stock of the one card; in the printout it is mag_ilosc, which
    // may be the sum over several cards.
    col("Ilos`c` wg stanu mag.", kSumQuantity, field_of("stan_mag", "ilosc"),
        field_of(kTable, "mag_ilosc"));
    const char* stock_caps[] = {
        "Wartos`c` wg stanu mag. i ceny sp.1 NETTO",  "Wartos`c` wg stanu mag. i ceny sp.2 NETTO",
        "Wartos`c` wg stanu mag. i ceny sp.3 NETTO",  "Wartos`c` wg stanu mag. i ceny sp.1 BRUTTO",
        "Wartos`c` wg stanu mag. i ceny sp.2 BRUTTO", "Wartos`c` wg stanu mag. i ceny sp.3 BRUTTO"};
    const char* turn_caps[] = {
        "Wartos`c` wg obrotu i ceny sp. 1 NETTO",  "Wartos`c` wg obrotu i ceny sp. 2 NETTO",
        "Wartos`c` wg obrotu i ceny sp. 3 NETTO",  "Wartos`c` wg obrotu i ceny sp. 1 BRUTTO",
        "Wartos`c` wg obrotu i ceny sp. 2 BRUTTO", "Wartos`c` wg obrotu i ceny sp. 3 BRUTTO"};
    const char* diff_caps[] = {"Ro`x`nica wartos`ci wg obrotu i ceny sp. 1 NETTO",
                               "Ro`x`nica wartos`ci wg obrotu i ceny sp. 2 NETTO",
                               "Ro`x`nica wartos`ci wg obrotu i ceny sp. 3 NETTO",
                               "Ro`x`nica wartos`ci wg obrotu i ceny sp. 1 BRUTTO",
                               "Ro`x`nica wartos`ci wg obrotu i ceny sp. 2 BRUTTO",
                               "Ro`x`nica wartos`ci wg obrotu i ceny sp. 3 BRUTTO"};
    // Adds the stock, turnover and difference columns for three neighbouring prices: from 0 takes
    // the net ones (indexes 0 to 2), from 3 the gross ones (3 to 5). The stock at purchase prices
    // does not depend on a sale price, so it goes in once, with the net group. The difference is
    // the turnover at the sale price less the turnover at purchase prices.
    auto values_block = [&](int from) {
        for (int i = from; i < from + 3; ++i)
            pair_col(stock_caps[i], kSumValue, kStockVars[i], kStockFields[i]);
        if (from == 0)
            pair_col("Wartos`c` wg stanu mag. i cen zakupu", kSumValue, "w_mag_c_z", "w_mag_zak");
        for (int i = from; i < from + 3; ++i)
            pair_col(turn_caps[i], kSumValue, kTurnVars[i], kTurnFields[i]);
        for (int i = from; i < from + 3; ++i)
            col(diff_caps[i], kSumValue, diff(kTurnVars[i], "_w_obr_z"),
                field_diff(kTurnFields[i], "wart_obr_z"));
    };
    values_block(0);
    card_col("Uwagi", width_def("stan_mag", "uwagi"), "uwagi", l_tow_mag);
    card_col("Grupa", "1s1", "grupa", l_tow_mag);
    card_col("Waluta", "1c3  ;", "waluta", l_tow_mag);
    col("Stawka VAT", "1c10 ;", private_value("_vat"), private_value("_vat"));
    const Value ryczalt = reports::lump_sum_rate_column();
    col("Stawka ryczal`tu", "1n 41;$", ryczalt, ryczalt, l_tow_mag);
    card_col("SWW", "1c20 ;", "sww", l_tow_mag);
    pair_col("Wartos`c` wg obrotu i fakt.ceny sp", kSumValue, "_w_obr_s", "wart_obr_s");
    const char* gross_caps[] = {"Cena sprzedax`y 1 BRUTTO", "Cena sprzedax`y 2 BRUTTO",
                                "Cena sprzedax`y 3 BRUTTO"};
    for (int i = 0; i < 3; ++i)
        col(gross_caps[i], "1n132;$", private_value(kPrices[i + 3]), private_value(kPrices[i + 3]),
            r_tow_mag);
    values_block(3);
    card_col("Czy cena sp. brutto ?", "1l1", "czy_brut", l_tow_mag);
    for (const reports::CardColumn& c : reports::card_sale_columns())
        card_col(c.caption, c.def, c.field, l_tow_mag);
    const Value group =
        block([] { return Value(goods::gr_towarowa(db::field_text(card(), "material"))); });
    col("Grupa towarowa", width_def("grupy", "nazwa", ";ViewGroups( \"wybor\", .f., NIL, .f. )"),
        group, group);
    card_col("PKWiU", "1c18 ;SlowPKWiUg()", "pkwiu", l_tow_mag);
    // This column and the next exist in the printout alone. Their empty gathering value is not
    // used, because `offered` is lDuzyGen itself and the loop below skips them in the other run.
    col("Stan towaru", "1c15 ;", Value(), private_value("skasowany"), lDuzyGen);
    col("Opis przebiegu dzial`ania", "1c40 ;", Value(), private_value("opis_dzial"), lDuzyGen);
    // The three arrays grow in the same step, so they stay aligned whatever columns are left out.
    for (Col& c : cols) {
        if (!c.offered) continue;
        wartosci.arr().push_back(lDuzyGen ? c.printout : c.gathering);
        typy.arr().push_back(Value(c.def));
        naglowki.arr().push_back(Value(c.caption));
    }
}

// Adds up the purchase value of the cards that share the current card's code and warehouse, which
// may be several at different prices. Goods of group "u" give 0. It walks the very table its
// caller stands on, so order and position are saved first and put back before returning.
double daj_mag_zak() {
    db::WorkArea& c = card();
    if (db::field_text(c, "grupa") == "u") return 0;
    const std::string mat = db::field_text(c, "material");
    const double mag = db::field_num(c, "magazyn");
    Value saved;
    db::zap_obszar(saved, "STAN_MAG", 4);
    double sum = 0;
    // The key is no more than a starting place. The loop tests the parts of the key again on each
    // card, so a search that lands on other goods ends at once with a sum of 0. The price is
    // rounded before it is multiplied: 3 pieces at 1.234 count as 3 * 1.23 = 3.69, not 3.70.
    for (c.seek(Value(text::_pl(suite::przeds() + suite::zaklad() + "0 " + mat + str(mag, 3, 0))),
                true);
         !c.eof() && db::field_num(c, "magazyn") == mag && db::field_text(c, "material") == mat &&
         db::field_text(c, "filt") == "0 " && db::field_text(c, "zaklad") == suite::zaklad() &&
         db::field_text(c, "przeds") == suite::przeds();
         c.skip(1))
        sum += e_round(db::field_num(c, "ilosc") * e_round(db::field_num(c, "cena"), 2), 2);
    db::odtw_obszar(saved);
    return sum;
}

namespace {

// An amount by its own sign: a receipt when positive, an issue (kept positive) when negative.
void by_own_sign(const char* kind, double v) {
    // `kind` is the ending of a variable name: il, s, z or r. The two names built from it must be
    // among those declared in declare_stagnant_rows. An amount of 0 adds to neither side.
    const std::string in = std::string("_przych_") + kind, out = std::string("_rozch_") + kind;
    if (v > 0) add(in.c_str(), v);
    if (v < 0) add(out.c_str(), -v);
}
// All amounts of a line by the sign of its quantity q.
void by_quantity(double q, double s, double z, double r) {
    // The quantity alone picks the side, and the values follow it with their signs: q -2 with s
    // -30 adds 2 and 30 to the issues. With q 0 the whole line is dropped, values included.
    // by_own_sign differs in that it places each amount separately and so keeps a value that has
    // no quantity.
    if (q > 0) {
        add("_przych_il", q);
        add("_przych_s", s);
        add("_przych_z", z);
        add("_przych_r", r);
    } else if (q < 0) {
        add("_rozch_il", -q);
        add("_rozch_s", -s);
        add("_rozch_z", -z);
        add("_rozch_r", -r);
    }
}

// Whether the current line's header passes the report's customer, kind and payer choice.
bool line_chosen(db::WorkArea& h) {
    // A blank short name means any customer; the number in r_kontrah is compared only when a short
    // name is set. The dialog in par_dod therefore has to keep the two together.
    if (!alltrim(memvar::text("r_skrot")).empty() &&
        db::field_text(h, "kontrahent") != memvar::text("r_kontrah"))
        return false;
    // The list is one string of symbols and the header's kind is looked for inside it. An empty
    // list lets any kind through.
    const std::string kinds = memvar::text("r_dok_string");
    if (!kinds.empty() && !contains(db::field_text(h, "dokument"), kinds)) return false;
    if (!alltrim(memvar::text("r_skrot_pl")).empty()) {
        const std::string platnik = db::field_text(h, "platnik");
        // A header whose payer number is 0 or blank is paid by its customer, so the customer is
        // then compared with the chosen payer.
        const std::string payer = val(platnik) == 0 ? db::field_text(h, "kontrahent") : platnik;
        if (payer != memvar::text("r_platnik")) return false;
    }
    return true;
}

// The components' purchase value under the current main line of a product made at sale.
double component_value(db::WorkArea& p, double znak) {
    // Called in the middle of daj_dane_0's walk over the same table, so the record is remembered
    // here and put back at the end together with the walk's order.
    const uint32_t rec = p.recno();
    const std::string odn = db::field_text(p, "odnosnik"), nr = db::field_text(p, "nr_poz");
    const std::string mat = db::field_text(card(), "material");
    const double mag = db::field_num(card(), "magazyn");
    const std::string branch = suite::przeds() + suite::zaklad();
    double z = 0;
    p.set_order(1);
    // Order 1 leads to the lines of the document. The loop ends at the first line that is not a
    // sub-line, so it relies on the sub-lines standing ahead of the numbered lines in that order.
    if (p.seek(Value(branch + odn)))
        for (; !p.eof() && db::field_text(p, "przeds") + db::field_text(p, "zaklad") == branch &&
               db::field_text(p, "odnosnik") == odn && db::field_text(p, "nr_poz") == kSubLine;
             p.skip(1)) {
            // The sub-lines of all the document's products stand together; nr_poz_gl tells which
            // main line a component belongs to.
            if (db::field_text(p, "nr_poz_gl") != nr) continue;
            // A component that is the very goods and warehouse being summed is one of the card's
            // own lines, and daj_dane_0 meets it on its own walk. Counting it here as well would
            // double it.
            if (db::field_text(p, "material") == mat && db::field_num(p, "magazyn") == mag)
                continue;
            // The product is rounded before it joins the sum: 2 at 3.456 gives 6.91, and with znak
            // -1 it lowers z by 6.91.
            z = e_round(
                z + e_round(db::field_num(p, "il_analit") * db::field_num(p, "cena"), 2) * znak, 2);
        }
    // The order goes back before the record: the caller's next skip must go on along order 3 from
    // the line it was on.
    p.set_order(3);
    p.go_to(rec);
    return z;
}

// The six sale prices of the goods card under the cursor (net 1 to 3, gross 1 to 3, a price in
// a currency at today's rate), each given to its variable too; all 0 with no card.
void card_sale_prices(db::WorkArea& c, double (&prices)[6]) {
    // The rate stays 0 when the currency table is not open or dobra_wal refuses the card's
    // currency. When it accepts, the rate is read from the record on which it left the currency
    // table.
    double kurs = 0;
    if (!c.eof() && area("waluty") &&
        suite::currency::dobra_wal(Value(today()), true, db::field_text(c, "waluta")))
        kurs = db::field_num(*area("waluty"), "kurs_wal_s");
    if (c.eof())
        std::fill(std::begin(prices), std::end(prices), 0.0);
    else
        daj_cenki(kurs, prices);
    for (int i = 0; i < 6; ++i) set(kPrices[i], prices[i]);
}

}  // namespace

// Works out the row variables for the goods card under the cursor: first prices and stock values,
// then receipts and issues from the card's lines in the period, then the turnover as their
// difference. With sp_ceny the lines go through cases S1 to S3, otherwise through H1 to H4. The
// item table must already be related to the headers, as stagnacyjne sets it up, because the header
// is read for each line without a search.
void daj_dane_0(const KindTable& kinds) {
    const int selected = db::areas().current_area();
    // The sums are added to below, so they must start from 0; a card without lines in the period
    // would otherwise show the figures of the card before it.
    for (const char* n : {"_cena_zak", "w_mag_c_z", "_przych_il", "_rozch_il", "_przych_s",
                          "_rozch_s", "_przych_z", "_rozch_z", "_przych_r", "_rozch_r", "_obrot_il",
                          "_w_obr_s", "_w_obr_z", "_w_obr_r", "_stagnacja"})
        set(n, 0);
    for (const char* n : kPrices) set(n, 0);
    for (const char* n : kStockVars) set(n, 0);
    for (const char* n : kTurnVars) set(n, 0);
    db::WorkArea& c = card();
    const bool sp_ceny = memvar::log("sp_ceny");
    memvar::assign("_vat", Value(suite::getopsptu(db::field_value(&c, "vat_symbol"))));
    double prices[6];
    card_sale_prices(c, prices);
    // Kept as stored, unrounded, because the lines' prices are compared with it for equality; the
    // rounded price goes only into the displayed variable.
    const double card_cena = db::field_num(c, "cena");
    if (sp_ceny) set("_cena_zak", e_round(card_cena, 2));
    const double ilosc = db::field_num(c, "ilosc");
    for (int i = 0; i < 6; ++i) set(kStockVars[i], e_round(ilosc * prices[i], 2));
    set("w_mag_c_z", daj_mag_zak());
    // Used in case H1: the value of such a product is found through its components instead of a
    // lot price.
    const bool product =
        !alltrim(db::field_text(c, "skladniki")).empty() && db::field_num(c, "typ_rec") == 2;

    // Without both tables the receipts and issues stay 0, and the row still gets its prices and
    // stock values.
    db::WorkArea* p = area("pozycje");
    db::WorkArea* h = area("naglowek");
    if (p && h) {
        const std::string r = memvar::text("r_rodz_dat");
        // The date end of the search key. A month gives just its six characters, such as 202403,
        // and that prefix leads to the first line of the month or, when there is none, to the next
        // line after it.
        std::string from;
        if (r == "D")
            from = dtos(memvar::value("r_data_dok").date());
        else if (r == "M")
            from = memvar::text("r_okres");
        else
            from = dtos(memvar::value("r_data_od").date());
        // Tells when the walk has left the period. With the month 202403 a line of 1 April gives
        // 202404 and ends it; a range includes both its end dates.
        auto in_period = [&](Date d) {
            if (r == "D") return d == memvar::value("r_data_dok").date();
            if (r == "M") return left(dtos(d), 6) == memvar::text("r_okres");
            return d >= memvar::value("r_data_od").date() && d <= memvar::value("r_data_do").date();
        };
        const std::string mat = db::field_text(c, "material");
        const double mag = db::field_num(c, "magazyn");
        // The key has parts of fixed width, so the code is padded to the width of the item table's
        // field. Unpadded, the warehouse and the date would stand in the wrong places of the key.
        const std::string mat_pl = text::_pl(padr(mat, db::field_width(*p, "material")));
        const std::string branch = suite::przeds() + suite::zaklad();
        p->set_order(3);
        for (p->seek(Value(branch + mat_pl + str(mag, 3, 0) + from), true); !p->eof(); p->skip(1)) {
            // Lines of one card come in date order under this key, so the first line outside the
            // card or the period ends the walk instead of being skipped.
            if (db::field_text(*p, "przeds") + db::field_text(*p, "zaklad") != branch ||
                text::_pl(db::field_text(*p, "material")) != mat_pl ||
                db::field_num(*p, "magazyn") != mag ||
                !in_period(db::field_value(p, "data_dok").date()))
                break;
            const std::string nr_poz = db::field_text(*p, "nr_poz");
            if (nr_poz < kSubLine) continue;
            // The header has followed the line through the relation; at its end of file the line
            // has no header. Lines of headers not marked `aktualny` do not count.
            if (h->eof() || !db::field_value(h, "aktualny").as_log(false)) continue;
            if (!line_chosen(*h)) continue;
            if (deposit_copy(*h, *p)) continue;  // its document moved the crates
            const int k = kinds.find(db::field_text(*h, "dokument"));
            if (k < 0) continue;  // a kind outside the run's list
            // The sign and class stand at the same index as the symbol in the table built by
            // stagnant_kinds. The class numbers tested below are the ones it gives out: 1, 7, 8,
            // 9, 10, or 0 for the rest.
            const double sign = kinds.te_znaki[static_cast<size_t>(k)];
            const int type = kinds.typy_doki[static_cast<size_t>(k)];
            // Decides which value counts as the actual one in the amounts ending in _r: the sale
            // value for ordinary issues, for returns with sign 1 and for corrections of a sale,
            // and the purchase value for the remaining kinds.
            const bool cen_sp = (sign < 0 && type != 1 && type != 7 && type != 8 && type != 9) ||
                                (sign == 1 && type == 9) || (sign == 0 && type == 10);
            const bool wew = type == 1, kor_pz = type == 7, inw = type == 8;
            // A correction of a sale (its kind's sign 0, class 10) keeps the corrected quantity
            // on its line and the quantity and value before it in old_iloscp and old_cw: without
            // price history it counts what it takes back of the sale, in quantity and value
            // (no goods for a correction of value, price or discount); with price history none.
            const bool value_corr = sign == 0 && type == 10;
            // A sign of 0 would wipe out the line's amounts, so it counts as 1, that is, as a
            // receipt. A header with czy_nic set gets 0 instead, and the amounts multiplied by
            // znak vanish.
            double znak = sign == 0 ? 1 : sign;
            if (db::field_value(h, "czy_nic").as_log(false)) znak = 0;
            const bool sub = nr_poz == kSubLine;
            const double cena = db::field_num(*p, "cena"), old_cw = db::field_num(*p, "old_cw");
            const double il_an = db::field_num(*p, "il_analit");
            // A purchase price correction moved only the part of its quantity on hand.
            const double il = kor_pz && sp_ceny ? il_an : db::field_num(*p, "ilosc");
            const bool no_vat_mark = alltrim(db::field_text(*p, "odl_vat")).empty();
            // Here a card stands for one purchase price, so a line counts on the card whose price
            // it carries. Lines at another price are passed over and are met again when that other
            // card is visited.
            if (sp_ceny) {
                // An inventory counts through the lines whose number reads as 0. Its quantity
                // comes from il_analit and its purchase value from ilosc, so the value is placed
                // by its own sign and not by the quantity's.
                if (inw && cena == card_cena && val(nr_poz) == 0) {  // S1
                    const double q = il_an * znak;
                    const double s = wart_obr_poz(false, znak, false, false);
                    by_quantity(q, s, 0, 0);
                    if (znak != 0) {
                        const double z = e_round(znak * il * cena, 2);
                        by_own_sign("z", z);
                        by_own_sign("r", z);
                    }
                } else if (!inw && cena == card_cena && !(kor_pz && cena == old_cw)) {  // S2
                    // A sale's correction receives what it takes back, in quantity and value.
                    const TakenBack back =
                        value_corr ? sale_correction_taken_back(no_vat_mark && !wew) : TakenBack{};
                    // For an ordinary line of a kind with sign -1, a quantity of 5 gives q -5,
                    // which by_own_sign books as an issue of 5.
                    const double q = value_corr ? back.quantity * znak : il * znak;
                    const double s = value_corr ? e_round(back.value * znak, 2)
                                                : wart_obr_poz(no_vat_mark && !wew, znak, true);
                    by_own_sign("il", q);
                    by_own_sign("s", s);
                    if (znak != 0) {
                        const double z = e_round((value_corr ? q : znak * il) * cena, 2);
                        by_own_sign("z", z);
                        by_own_sign("r", cen_sp ? s : z);
                    }
                } else if (kor_pz && cena != card_cena && old_cw == card_cena) {  // S3
                    // The other half of a purchase price correction: the goods leave the card at
                    // the old price, while S2 receives them on the card at the new one. With znak
                    // 1, correcting 10 pieces from 4 to 5 gives the card at 5 a receipt of 10
                    // worth 50, and the card at 4 an issue of 10 worth 40. Equal old and new
                    // prices match neither case, since nothing moves.
                    by_own_sign("il", -il);
                    by_own_sign("s", wart_obr_poz(false, -1, true));
                    by_own_sign("z", -il * old_cw);
                    by_own_sign("r", -il * old_cw);
                }
                // The cases below are for cards without a price of their own, so the line ends
                // here whether or not it was counted.
                continue;
            }
            if (!sub && il_an == 0) {  // H1
                // For a correction of a sale q is 0, and by_quantity then leaves out the values as
                // well, so such a line adds nothing.
                const double q = value_corr ? 0 : il * znak;
                const double s = wart_obr_poz(no_vat_mark, znak, true);
                // A main line without il_analit has no lot of its own to value. A product takes
                // the purchase value of its components; anything else gets 0. The actual value
                // handed over below is the sale value.
                const double z = product ? component_value(*p, znak) : 0;
                by_quantity(q, s, z, s);
            } else if (inw) {  // H2
                // As in S1, the numbered lines of an inventory are passed over.
                if (val(nr_poz) != 0) continue;
                const double q = il_an * znak;
                const double s = wart_obr_poz(false, znak, false, false);
                const double z = e_round(q * cena, 2);
                by_quantity(q, s, z, z);
            } else if (!kor_pz) {  // H3
                // A component sub-line of an internal document moves the other way than its
                // document (issued by an internal receipt, taken back by an internal issue),
                // in quantity and in value alike.
                const double s1 = sub && wew ? -znak : znak;
                // Goods of group "u" are counted by ilosc, others by il_analit.
                const double q = (db::field_text(*p, "grupa") == "u" ? il : il_an) * s1;
                const bool sale = no_vat_mark && !wew;
                const double s = wart_obr_poz(sale, s1, false, sale && !sub);
                // The line's lot price: this system's saves keep it in cena; old_cw is 0 on a
                // plain line and the net value on a line copied from delivery notes.
                const double z = il_an * cena * s1;
                by_own_sign("il", q);
                by_own_sign("s", s);
                by_own_sign("z", z);
                by_own_sign("r", cen_sp ? s : z);
            } else {  // H4
                // With price history a purchase price correction changes value and no quantity. 10
                // pieces from 4 to 5 give 50 - 40 = 10 as a receipt; from 4 to 3 they give 30 - 40
                // = -10, booked as an issue of 10. Both products are rounded before the
                // subtraction.
                const double z = e_round(il_an * cena, 2) - e_round(il_an * old_cw, 2);
                by_own_sign("z", z);
                by_own_sign("r", z);
            }
        }
    }
    set("_obrot_il", mem("_przych_il") - mem("_rozch_il"));
    set("_w_obr_s", mem("_przych_s") - mem("_rozch_s"));
    set("_w_obr_z", mem("_przych_z") - mem("_rozch_z"));
    set("_w_obr_r", mem("_przych_r") - mem("_rozch_r"));
    set("_stagnacja", ilosc > 0 ? e_round(100 * mem("_rozch_il") / ilosc, 2) : 100);
    // Taken from the net quantity, so _obrot_il must be set before this: receipts of 10 and issues
    // of 4 leave 6, which at a price of 2.50 is 15.00. The result is negative when more was issued
    // than received.
    for (int i = 0; i < 6; ++i) set(kTurnVars[i], e_round(mem("_obrot_il") * prices[i], 2));
    db::areas().select_area(selected);
}

// Puts the chosen card into the work table from the variables daj_dane_0 left, so it must run
// after it and on the same card. With r_tow_mag a card gets a row of its own; without it the card
// is added to the row of its code, made at the first card. It returns "T" when the row cannot be
// written and an empty value otherwise.
Value daj_dane_stagn() {
    db::WorkArea* o = area(kTable);
    if (!o) return Value("T");
    db::WorkArea& c = card();
    const bool per_record = memvar::log("r_tow_mag", true);
    Value saved;
    bool found = false;
    if (!per_record) {
        // Order 11 is the one by code, needed for the search. The table's state is saved here, and
        // both ways out below have to put it back.
        db::zap_obszar(saved, "OBROTY", 11);
        found = o->seek(Value(text::_pl(db::field_text(c, "material"))));
    }
    if (!found) {
        db::AreaGuard g(o->number());
        if (!o->append_blank()) {
            if (!per_record) db::odtw_obszar(saved);
            return Value("T");
        }
        db::put_field(*o, "material", db::field_value(&c, "material"));
        // A summed row leaves these two blank. a_daj_dane uses them later to find the card again,
        // and does so only for rows of one card.
        if (per_record) {
            db::put_field(*o, "cena", db::field_value(&c, "cena"));
            db::put_field(*o, "magazyn", db::field_value(&c, "magazyn"));
        }
    }
    // Adding also serves a fresh row, whose numeric fields read as 0, so both kinds of row share
    // the same code.
    auto plus = [&](const char* field, double v) {
        db::put_field(*o, field, Value(db::field_num(*o, field) + v));
    };
    for (auto [var, field] : kSums) plus(field, mem(var));
    plus("mag_ilosc", db::field_num(c, "ilosc"));
    for (int i = 0; i < 6; ++i) {
        plus(kStockFields[i], mem(kStockVars[i]));
        plus(kTurnFields[i], mem(kTurnVars[i]));
    }
    // A row summed per goods item has its issue percentage worked out again from its own sums
    // (the cards' percentages do not add up), so that its orders by percentage sort by it.
    if (!per_record) {
        // Two cards, one with 5 issued of 10 in stock and one with 30 of 30, would add up to 50 +
        // 100 = 150 percent; from the row's own sums it is 100 * 35 / 40 = 87.50. Without stock
        // the figure is set to 100, as daj_dane_0 does for a card.
        const double ilosc = db::field_num(*o, "mag_ilosc");
        db::put_field(
            *o, "stagnacja",
            Value(ilosc > 0 ? e_round(100 * db::field_num(*o, "rozch_il") / ilosc, 2) : 100.0));
    }
    // Flushed while the row is still the current record, before the restore below can move the
    // table.
    o->table().flush_record();
    if (!per_record) db::odtw_obszar(saved);
    return Value();
}

// Brings the goods card and the variables in line with the row about to be printed. The card
// columns, the prices and usuwanie work on the card found here, so it has to run first for each
// row.
void a_daj_dane() {
    db::WorkArea* o = area(kTable);
    db::WorkArea& c = card();
    const bool sp_ceny = memvar::log("sp_ceny");
    set("_cena_zak", sp_ceny && o ? e_round(db::field_num(*o, "cena"), 2) : 0);
    std::string key = suite::przeds() + suite::zaklad() + "11" + db::field_text(*o, "material");
    // A row summed per goods item stands for every card of its code: it reaches the first.
    if (memvar::log("r_tow_mag", true)) {
        // The key must match the order gen_wydr sets on the cards: price and warehouse follow the
        // code with sp_ceny, the warehouse alone without it. str gives fixed widths, so a price of
        // 12.5 becomes 12.50 behind eight blanks and warehouse 3 becomes 3 behind two.
        if (sp_ceny) key += str(db::field_num(*o, "cena"), 13, 2);
        key += str(db::field_num(*o, "magazyn"), 3, 0);
    }
    const bool found = c.seek(Value(text::_pl(key)));
    // Record 0 leaves the table on no card. card_sale_prices then gives zeros and usuwanie does
    // nothing, where a leftover position would have them use, or delete, the wrong goods.
    if (!found) c.go_to(0);
    // The state before any deletion; usuwanie overwrites both texts when it has tried to delete
    // the goods.
    memvar::assign("skasowany", Value(padr(found ? "Istnieje" : "Nie istnieje", 15)));
    memvar::assign("opis_dzial",
                   Value(padr(found ? "Istnieje w magazynie" : "Nie istnieje w magazynie", 40)));
    memvar::assign("_vat", Value(suite::getopsptu(db::field_value(&c, "vat_symbol"))));
    // The sale-price columns print the prices of the row's card, as the gathering run read them.
    double prices[6];
    card_sale_prices(c, prices);
}

// Deleting takes two agreements in a row. A refusal only switches the deletion off: the function
// returns true either way, so the printout goes ahead.
bool przed_wyk() {
    bool usun = tk::decyzja(false, Value("Usuwac` towary w trakcie dzial`ania generatora?"), 0, 0,
                            Value::array({Value("Funkcja mox`e usuna`c` wyselekcjonowane towary"),
                                          Value("w trakcie dzial`ania generatora")}));
    if (usun) usun = tk::decyzja(false, Value("Na pewno chcesz usuna`c` wybrane towary?"));
    memvar::assign("usuwac_tow", Value(usun));
    return true;
}

namespace {

// Whether the goods item of the card the table stands on has another card in the branch (the
// cards of one code follow each other in the printout's orders).
bool more_cards_of_goods(db::WorkArea& c) {
    // Looking at the next card is enough, because a_daj_dane has stopped on the first card of the
    // code. The cursor is put back afterwards, as the caller goes on to use the current card.
    const uint32_t rec = c.recno();
    const std::string own = db::field_text(c, "przeds") + db::field_text(c, "zaklad") +
                            db::field_text(c, "filt") + db::field_text(c, "material");
    c.skip(1);
    const bool more = !c.eof() && db::field_text(c, "przeds") + db::field_text(c, "zaklad") +
                                          db::field_text(c, "filt") +
                                          db::field_text(c, "material") ==
                                      own;
    c.go_to(rec);
    return more;
}

}  // namespace

// Does nothing unless the operator agreed to the deletion in przed_wyk and the row's card was
// found. The outcome goes into the row's two text columns, so a refused deletion shows on the
// printout and does not stop it.
void usuwanie() {
    if (!memvar::log("usuwac_tow") || card().eof()) return;
    db::WorkArea& c = card();
    // A row summed per goods item whose code has cards in more than one warehouse (or at more
    // than one price) is not deleted: one card's deletion would leave the others of the row.
    if (!memvar::log("r_tow_mag", true) && more_cards_of_goods(c)) {
        memvar::assign("skasowany", Value(padr("Nie skasowany", 15)));
        memvar::assign("opis_dzial",
                       Value(padr(text::_p("Kilka kartotek towaru, nie usunie`ty"), 40)));
        return;
    }
    // The deletion may move the cards or change their order, so both are remembered and put back
    // afterwards; the search for the next row depends on the order.
    const uint32_t rec = c.recno();
    const int order = c.order_number();
    // The goods register's own deletion, with its record of the change in progress, unattended:
    // the row tells what was deleted or why the goods item stayed.
    std::string why;
    const bool deleted =
        goods::above::del_mater(memvar::log("p_fk") && memvar::log("_wrk_fk"), &why);
    c.set_order(order);
    c.go_to(rec);
    // The register's reason is printed when it gives one. The text is then padded or cut to the
    // column's 40 characters.
    if (why.empty()) why = deleted ? "Usunie`ty" : "Nie usunie`ty";
    memvar::assign("skasowany", Value(padr(deleted ? "Skasowany" : "Nie skasowany", 15)));
    memvar::assign("opis_dzial", Value(padr(text::_p(why), 40)));
    // The generator is printing from the work table, so that area is selected again after the
    // register has worked in others.
    if (db::WorkArea* o = area(kTable)) db::areas().select_area(o->number());
}

// Edits copies of the seven parameters and writes them back only when the last row, leaving with
// saving, is chosen. Any other way out leaves the caller's values as they were. The copies are
// private variables because the shared questions read and set them by those names.
bool par_dod(Value& r_tyt_zest, Value& r_dok_string, Value& r_kontrah, Value& r_skrot,
             Value& r_platnik, Value& r_skrot_pl, Value& r_tow_mag) {
    const int selected = db::areas().current_area();
    memvar::PrivateScope scope;
    scope.declare("_kontrahent", r_kontrah);
    scope.declare("_skrot", r_skrot);
    scope.declare("dok_string", r_dok_string);
    scope.declare("tytul_zest", Value(padr(r_tyt_zest.as_str(), 69)));
    scope.declare("tekst_2",
                  Value(alltrim(r_skrot.as_str()).empty() ? "Wszyscy" : r_skrot.as_str()));
    scope.declare("rodz_obrot", Value(""));
    scope.declare("_numer", Value());
    std::string tekst_3 = alltrim(r_skrot_pl.as_str()).empty() ? "Wszyscy" : r_skrot_pl.as_str();
    Value platnik = r_platnik, skrot_pl = r_skrot_pl;
    int tow_mag = r_tow_mag.as_log(true) ? 1 : 2;
    const std::vector<std::string> splits = {"  W rozbiciu na magazyny  ",
                                             " Bez rozbicia na magazyny "};
    std::string kind =
        r_dok_string.as_str().empty() ? text::_p("Ogo`l`em") : "Wg symbolu dokumentu";
    tk::daj_wzorzec(Value(), Value(""));
    // Fits the title into the 30 characters of the value part: up to 30 it is shown whole, and a
    // longer one is cut to 27 with three dots.
    auto shown_title = [] {
        const std::string t = rtrim(memvar::text("tytul_zest"));
        return t.size() > 30 ? t.substr(0, 27) + "..." : t;
    };
    auto row_of = [](const std::string& label, const std::string& v) {
        return padr(label, 21) + padr(left(v, 30), 30);
    };
    // Each row is 51 characters, 21 for the label and 30 for the value. set_row relies on that
    // split when it replaces the value and keeps the label.
    std::vector<std::string> rows(13, std::string(51, ' '));
    rows[0] = row_of(text::_p("  Tytul` zestawienia: "), shown_title());
    rows[2] = row_of("         Kontrahent: ", memvar::text("tekst_2"));
    rows[4] = row_of(text::_p("            Pl`atnik: "), tekst_3);
    rows[6] = row_of("      Rodzaj obrotu: ", kind);
    rows[8] = row_of("             Towary: ", alltrim(splits[static_cast<size_t>(tow_mag - 1)]));
    rows[10] = std::string(51, '\xC4');
    rows[12] = centr(text::_p("Wyjs`cie z zapamie`taniem parametro`w"), 51);
    std::vector<bool> sel(13, false);
    // Menu choices count from 1 and the vectors from 0, hence the subtraction here and in set_row.
    // The blank rows and the dividing line cannot be chosen.
    for (int r : {1, 3, 5, 7, 9, 13}) sel[static_cast<size_t>(r - 1)] = true;
    auto set_row = [&](int r, const std::string& v) {
        std::string& s = rows[static_cast<size_t>(r - 1)];
        s = s.substr(0, 21) + padr(left(v, 30), 30);
    };
    int opcja = 1;
    Value ostat_30(std::string(30, ' '));
    for (;;) {
        const int choice = reports::parameter_menu(rows, sel, 5, 4, opcja);
        // Leaving by 0 skips the writing back in choice 13, so the changes are dropped.
        if (choice == 0) break;
        opcja = choice;
        if (choice == 1) {
            if (reports::ask_title(5, 4)) {
                set_row(1, shown_title());
                opcja = 3;
            }
        } else if (choice == 3 || choice == 5) {
            const bool payer = choice == 5;
            const Value kept_k = memvar::value("_kontrahent"), kept_s = memvar::value("_skrot"),
                        kept_t = memvar::value("tekst_2");
            // ask_counterparty works on one set of variables, those of the customer. For the payer
            // the customer's values are put aside, the payer's are loaded, and the two change
            // places again after the question.
            if (payer) {
                memvar::assign("_kontrahent", platnik);
                memvar::assign("_skrot", skrot_pl);
                memvar::assign("tekst_2", Value(tekst_3));
            }
            if (reports::ask_counterparty(payer ? 10 : 8, ostat_30, false)) {
                set_row(choice, ostat_30.as_str());
                // The word for everyone is the sign that no one in particular was picked. The
                // number and short name are then cleared, and line_chosen takes the blank short
                // name as no condition.
                if (memvar::text("tekst_2") == "Wszyscy") {
                    memvar::assign("_kontrahent", Value(str(0, 6, 0)));
                    memvar::assign("_skrot", Value(std::string(10, ' ')));
                }
                opcja = payer ? 7 : 5;
            }
            // Done after an abandoned question too, otherwise the customer would be left holding
            // the payer's values.
            if (payer) {
                platnik = memvar::value("_kontrahent");
                skrot_pl = memvar::value("_skrot");
                tekst_3 = memvar::text("tekst_2");
                memvar::assign("_kontrahent", kept_k);
                memvar::assign("_skrot", kept_s);
                memvar::assign("tekst_2", kept_t);
            }
        } else if (choice == 7) {
            if (db::WorkArea* b = area("baza_dok")) db::areas().select_area(b->number());
            const int r = reports::ask_kind(13, memvar::text("dok_string").empty() ? 1 : 2);
            if (r != 0) {
                // The caption is worked out again from dok_string and not from the answer, so a
                // choice that ends with no symbols shows as the total.
                kind = memvar::text("dok_string").empty() ? text::_p("Ogo`l`em")
                                                          : "Wg symbolu dokumentu";
                set_row(7, kind);
            }
            if (r == 1 || r == 2) opcja = 9;
        } else if (choice == 9) {
            tk::MenuOptions m;
            m.top = 15;
            m.left = 44;
            m.current = tow_mag;
            m.title = " Towary: ";
            const int r = tk::menu(splits, m);
            if (r != 0) {
                tow_mag = r;
                set_row(9, alltrim(splits[static_cast<size_t>(r - 1)]));
                opcja = 13;
            }
        } else if (choice == 13) {
            r_tyt_zest = Value(padr(memvar::text("tytul_zest"), 69));
            r_dok_string = memvar::value("dok_string");
            r_kontrah = memvar::value("_kontrahent");
            r_skrot = memvar::value("_skrot");
            r_platnik = platnik;
            r_skrot_pl = skrot_pl;
            r_tow_mag = Value(tow_mag == 1);
            break;
        }
    }
    term::clear_keyboard();
    db::areas().select_area(selected);
    return true;
}

// Runs before the gathering, and returning false calls it off. Both questions come before any
// change, so a refusal keeps the earlier results and the earlier period.
bool f_przed_wyk() {
    db::WorkArea* o = area(kTable);
    if (o && o->table().record_count() > 0 &&
        !tk::decyzja(false, Value("Chcesz ponownie wykonac` obliczenia?"), 0, 0,
                     Value::array({Value("W bazie tymczasowej sa` jux` wyniki obliczen`."),
                                   Value("Ponowne uruchomienie opcji WYKONAJ spowoduje"),
                                   Value("utrate` tych danych!")})))
        return false;
    // The period is edited in copies, and the variables are assigned only once daj_okres has been
    // accepted.
    Value d = memvar::value("r_data_dok"), ok = memvar::value("r_okres"),
          od = memvar::value("r_data_od"), dd = memvar::value("r_data_do"),
          rd = memvar::value("r_rodz_dat");
    if (!documents::daj_okres(10, 30, d, ok, od, dd, rd)) return false;
    memvar::assign("r_data_dok", d);
    memvar::assign("r_okres", ok);
    memvar::assign("r_data_od", od);
    memvar::assign("r_data_do", dd);
    memvar::assign("r_rodz_dat", rd);
    // The kinds may have been changed in the parameters since the last run, so the table is
    // rebuilt here, before daj_dane_0 reads it for the first card.
    if (g_kinds) *g_kinds = stagnant_kinds(memvar::text("r_dok_string"));
    if (o) {
        db::AreaGuard g(o->number());
        // The rows must go before a new gathering: in summed mode daj_dane_stagn adds to a row it
        // finds, and old sums would be counted again. The work area is told to take up its
        // position afresh after its table was emptied.
        o->table().zap();
        o->after_move();
    }
    return true;
}

// Gives for each kind its symbol, quantity sign and class at one common index, which is how
// daj_dane_0 reads them. An empty argument means the full list of the branch; a kind missing from
// the result makes daj_dane_0 skip its lines.
KindTable stagnant_kinds(const std::string& s) {
    KindTable t;
    std::vector<std::string> kinds;
    if (!s.empty()) {
        // The string is made of groups of four characters, one separator and a symbol of three: "
        // AAA BBB" gives AAA and BBB. A shorter remainder at the end is ignored.
        for (size_t i = 0; i + 4 <= s.size(); i += 4) kinds.push_back(s.substr(i + 1, 3));
    } else {
        // Every kind of the branch, as the stock reports list them.
        KindTable all;
        build_kind_table(all, false);
        // Only the symbols are taken over; sign and class are worked out below in the same way for
        // both sources.
        kinds = all.doki;
    }
    for (const std::string& k : kinds) {
        KindClass c;
        const double sign = znak_ilosc(k, ZnakIlosc{}, &c);
        t.doki.push_back(k);
        t.te_znaki.push_back(sign);
        // The first flag that is set decides, so the order of the tests matters if a kind has
        // several. These numbers are compared literally in daj_dane_0 and must be changed there
        // too.
        t.typy_doki.push_back(c.czy_inw      ? 8
                              : c.czy_wew    ? 1
                              : c.czy_kor_pz ? 7
                              : c.czy_zwrot  ? 9
                              : c.czy_kor_fa ? 10
                                             : 0);
    }
    return t;
}

// Prints the work table and, if the operator agreed, deletes goods on the way. It declares its own
// prices, VAT text and purchase price, which hide those of the gathering run until it returns.
// Without the work table it simply returns true.
bool gen_wydr(const std::string& tytul_zest, bool l_tow_mag) {
    Value wartosci, typy, naglowki;
    memvar::PrivateScope scope;
    {
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
        scope.declare("_vat", Value(std::string(10, ' ')));
        scope.declare("_cena_zak", Value());
        for (const char* n : kPrices) scope.declare(n, Value(0.0));
        scope.declare("kod", Value(1));
        scope.declare("skasowany", Value(padr("Istnieje", 15)));
        scope.declare("opis_dzial", Value(padr("Istnieje w magazynie", 40)));
        scope.declare("usuwac_tow", Value(false));
        memvar::assign("extension", Value(".TS2"));
        przyg_stagn(wartosci, typy, naglowki, true, l_tow_mag);
    }
    db::WorkArea& sm = card();
    db::WorkArea* o = area(kTable);
    if (!o) return true;
    // The gathering generator still has to go on with these tables after the printout, so their
    // orders and the current card are remembered; 0 stands for no current card.
    const int sm_order = sm.order_number(), o_order = o->order_number();
    const uint32_t sm_rec = sm.eof() ? 0 : sm.recno();
    // Runs on each exit after this point, also when the generator throws. The extension goes back
    // to the one stagnacyjne opened the run with.
    reports::Finally finally{[&] {
        sm.set_order(sm_order);
        sm.go_to(sm_rec);
        o->set_order(o_order);
        memvar::assign("extension", Value(".TS1"));
    }};
    // The two orders a_daj_dane builds its key for; changing one without the other would make it
    // miss the cards.
    sm.set_order(memvar::log("sp_ceny") ? 2 : 4);
    o->set_order(1);
    const bool sp_ceny = memvar::log("sp_ceny");
    // Each entry takes three characters. Eight are given here, zeros fill the list up to 63
    // entries (189 characters), and two more follow, 65 in all.
    std::string layout = sp_ceny ? "  1  2  3  4  5  6  7  8" : "  1  0  2  3  4  5  6  7";
    while (layout.size() < 63 * 3) layout += "  0";
    layout += sp_ceny ? "  9 10" : "  8  9";
    std::vector<Value> a(23);
    a[0] = Value(7);
    a[2] = wartosci;
    a[3] = typy;
    a[4] = naglowki;
    a[6] = Value(tytul_zest);
    Array orders;
    // Block n returns n, the number of the work table's order, so the captions below must keep the
    // sequence of the tags in zrob_b_obr.
    for (int n = 1; n <= 11; ++n) orders.push_back(block([n] { return Value(n); }));
    a[7] = Value::array(std::move(orders));
    a[8] = Value::array({Value("Ilos`ci obrotu (rosna`co)"), Value("Wartos`ci obrotu (rosna`co)"),
                         Value("Wartos`ci obrotu wg cen sprzedax`y (rosna`co)"),
                         Value("Wartos`ci obrotu wg cen zakupu (rosna`co)"),
                         Value("Procentu rozchodu do ilos`ci na mag. (rosna`co)"),
                         Value("Ilos`ci obrotu (maleja`co)"), Value("Wartos`ci obrotu (maleja`co)"),
                         Value("Wartos`ci obrotu wg cen sprzedax`y (maleja`co)"),
                         Value("Wartos`ci obrotu wg cen zakupu (maleja`co)"),
                         Value("Procentu rozchodu do ilos`ci na mag. (maleja`co)"),
                         Value("Skro`tu towaru")});
    // Goes in step with the captions in the next element, five of each.
    a[9] = Value::array({field_of(kTable, "material"), field_of(kTable, "magazyn"),
                         field_of(kTable, "obrot_il"), field_of(kTable, "wart_obr_s"),
                         field_of(kTable, "stagnacja")});
    a[10] = Value::array({Value("Material`"), Value("Magazyn"), Value("Ilos`c` obrotu"),
                          Value("Obro`t wg cen sp."), Value("Procent rozchodu")});
    a[11] = block([] { return Value(""); });
    a[12] = block([] { return Value(true); });
    a[13] = Value(layout);
    // The order is needed: a_daj_dane finds the row's card and sets the state texts, then usuwanie
    // deletes that card and overwrites the texts. Reversed, the deletion would hit the card of the
    // previous row.
    a[14] = block([] {
        a_daj_dane();
        usuwanie();
        return Value();
    });
    a[15] = Value("");
    a[21] = block([] {
        db::WorkArea* t = area(kTable);
        return Value(text::_p("Skro`t material`u: ") +
                     (t ? db::field_text(*t, "material") : std::string()));
    });
    a[22] = block([] { return Value(przed_wyk()); });
    db::areas().select_area(o->number());
    tk::generuj(a);
    return true;
}

// Runs after the gathering: completes the title with the period and starts the printout over the
// rows gathered. The period is the one f_przed_wyk stored.
bool f_po_wyk() {
    std::string title = rtrim(memvar::text("r_tyt_zest"));
    const std::string r = memvar::text("r_rodz_dat");
    if (r == "O") {
        title += " - okres: " + dtoc(memvar::value("r_data_od").date()) + " - " +
                 dtoc(memvar::value("r_data_do").date());
    } else if (r == "M") {
        const std::string okres = memvar::text("r_okres");
        // From 202403 it takes 03 and so month 3. A text shorter than six characters gives 0.
        const int m = static_cast<int>(val(okres.size() >= 6 ? okres.substr(4, 2) : "0"));
        // The month's name from tab_mies, or the program's own names, as the printout writes it.
        const std::string name = alltrim(text::_p(documents::month_name(m)));
        title += text::_p(" - miesia`c: ") + name + " " + left(okres, 4);
    } else {
        title += text::_p(" - dzien`: ") + dtoc(memvar::value("r_data_dok").date());
    }
    // The printout is a second generator run inside the first. The value is taken before it and
    // put back after it, so that a change made while printing does not reach the gathering; it is
    // assigned only if the variable exists.
    const Value koniec = memvar::value("koniec");
    gen_wydr(padr(left(title, 69), 69), memvar::log("r_tow_mag", true));
    if (memvar::find("koniec")) memvar::assign("koniec", koniec);
    return true;
}

// Prepares and runs the whole report: declares the parameters, opens the tables, creates the work
// table, links lines to headers and hands the blocks to the selection generator. It returns false
// when the tables cannot be opened or the work table cannot be made, and true after the generator
// ends.
bool stagnacyjne() {
    memvar::PrivateScope scope;
    scope.declare("r_tyt_zest", Value(text::_p("Zestawienie towaro`w wedl`ug obrotu")));
    scope.declare("r_dok_string", Value(""));
    scope.declare("r_kontrah", Value(str(0, 6, 0)));
    scope.declare("r_skrot", Value(std::string(10, ' ')));
    scope.declare("r_platnik", Value(str(0, 6, 0)));
    scope.declare("r_skrot_pl", Value(std::string(10, ' ')));
    scope.declare("r_tow_mag", Value(true));
    for (const char* n : {"r_data_dok", "r_data_od", "r_data_do"}) scope.declare(n, Value(Date{}));
    scope.declare("r_okres", Value(""));
    scope.declare("r_rodz_dat", Value("D"));
    declare_stagnant_rows(scope);
    scope.declare("akt_w", Value(""));
    reports::GoodsWorkRun run(scope, ".TS1");
    const bool fk = memvar::log("p_fk") && memvar::log("_wrk_fk");
    const bool hist = !memvar::log("sp_ceny");
    // `modes` below has one letter for each table named here, so both strings must be extended
    // together: three tables at first, one more with price history, then six with fk or two
    // without. With price history and no fk that makes six names and six letters.
    const std::string set = std::string("ZAMIEN | WALUTY | KONTRAHE") +
                            (hist ? " | SKLADNIK" : "") +
                            (fk ? " | GRUPY | GRKONTA | MATGRUPY | MATKONTA | CENNIK | CEN_TOW"
                                : " | GRUPY | MATGRUPY");
    const std::string modes = std::string("SSS") + (hist ? "S" : "") + (fk ? "SSSSSS" : "SS");
    if (!run.open(set, modes) || !zrob_b_obr()) return false;
    // The clean-up handed to the run. The table is closed first, then its files are erased.
    run.started([] {
        db::_close_only(kTable);
        const std::string base = base_name();
        fs::ferase(base + ".dbf");
        fs::ferase(base + ".cdx");
    });
    db::WorkArea* sm = &run.cards();
    db::WorkArea* h = &run.headers();
    db::WorkArea* p = &run.items();
    KindTable kinds;
    // The blocks reach the kinds through g_kinds, which points at a local variable here. The
    // previous pointer is put back on leaving, so that it does not outlive the variable and an
    // outer call gets its own table again.
    KindTable* outer = g_kinds;
    g_kinds = &kinds;
    reports::Finally finally{[&] { g_kinds = outer; }};
    db::areas().select_area(h->number());
    documents::dziendata(block([] { return Value(false); }));
    // The three dates start from the one left in _data_dok. If it holds no date, the month is
    // taken from today.
    const Value d = memvar::value("_data_dok");
    for (const char* n : {"r_data_od", "r_data_do", "r_data_dok"}) memvar::assign(n, d);
    memvar::assign("r_okres", Value(left(dtos(d.is_date() ? d.date() : today()), 6)));
    h->set_order(3);
    p->set_order(3);
    p->clear_relations();
    // Makes the header follow each move in the item table. The expression must give the key of the
    // headers' order 3 set above; daj_dane_0 reads the header of a line on the strength of this.
    // Earlier relations are cleared first.
    p->set_relation(h->number(), "pozycje->przeds + pozycje->zaklad + pozycje->odnosnik");
    sm->set_order(1);
    Value wartosci, typy, naglowki;
    // l_tow_mag is true whatever is chosen later: the gathering visits single cards, so the
    // columns of a card can be offered for selection even when the rows will be summed.
    przyg_stagn(wartosci, typy, naglowki, false, true);
    run.close_note();
    const int ile = db::index_count(*sm);
    std::vector<Value> a(23);
    a[0] = Value("Generowanie zestawienia towaro`w wg obrotu");
    a[2] = wartosci;
    a[3] = typy;
    a[4] = naglowki;
    std::vector<Value> orders(13);
    reports::goods_report_orders(orders, ile, "11");
    // The helper fills 13 slots, of which 7 to 12 are moved to elements 5 to 10 of this
    // generator's array.
    for (int i = 0; i < 6; ++i) a[static_cast<size_t>(5 + i)] = orders[static_cast<size_t>(7 + i)];
    // The figures are worked out for the card here, and the next block writes them to the work
    // table. The variables in between are their only link, so the card must not change between the
    // two.
    a[11] = block([] {
        daj_dane_0(*g_kinds);
        return Value();
    });
    a[12] = block([] { return daj_dane_stagn(); });
    a[14] = block([] { return Value(f_przed_wyk()); });
    a[15] = block([] { return Value(f_po_wyk()); });
    a[16] = block(
        [] { return Value(text::_p("Skro`t material`u: ") + db::field_text(card(), "material")); });
    a[20] = Value::array({Value("Param. dod.")});
    // par_dod changes its arguments only when the operator saves, so the copies can be assigned
    // back without a test: after an abandoned dialog they still hold the old values.
    a[21] = Value::array({block([] {
        Value t = memvar::value("r_tyt_zest"), k = memvar::value("r_dok_string"),
              c = memvar::value("r_kontrah"), s = memvar::value("r_skrot"),
              pl = memvar::value("r_platnik"), sp = memvar::value("r_skrot_pl"),
              tm = memvar::value("r_tow_mag");
        par_dod(t, k, c, s, pl, sp, tm);
        for (auto [n, v] : {std::pair<const char*, Value*>{"r_tyt_zest", &t},
                            {"r_dok_string", &k},
                            {"r_kontrah", &c},
                            {"r_skrot", &s},
                            {"r_platnik", &pl},
                            {"r_skrot_pl", &sp},
                            {"r_tow_mag", &tm}})
            memvar::assign(n, *v);
        return Value(true);
    })});
    // The report's parameters, kept with the generator's settings from one call to the next.
    Array names;
    // A new parameter has to be added here as well as declared at the top, or its value would not
    // be kept between calls.
    for (const char* n :
         {"r_dok_string", "r_tyt_zest", "r_kontrah", "r_skrot", "r_platnik", "r_skrot_pl",
          "r_data_dok", "r_data_od", "r_data_do", "r_okres", "r_rodz_dat", "r_tow_mag"})
        names.push_back(Value(n));
    a[22] = Value::array(std::move(names));
    db::areas().select_area(sm->number());
    tk::gen(a);
    return true;
}

namespace {

// Registered when the program starts, under the name by which expressions call the report; the
// call's arguments are ignored.
const expr::Registrar reg_stagnacyjne("STAGNACYJNE",
                                      [](expr::Args&) { return Value(stagnacyjne()); });

}  // namespace

}  // namespace stock
