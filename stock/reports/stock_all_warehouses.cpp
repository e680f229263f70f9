// G_STAN: the stock of every goods code over all warehouses of the branch (or the warehouses
// marked), through the report generator: its quantity and its value at purchase prices summed
// over the code's cards (lots in the register with price history), with the goods card's data
// and the goods' additional data. The generator walks STAN_MAG itself; the first record of a
// goods code met stands for the code.
#include <string>
#include <vector>

#include "goods/adddata/goods_data.h"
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
#include "platform/fs/files.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/generuj.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "stock/records/records.h"
#include "stock/reports/reports.h"
#include "stock/stock.h"

using namespace platform;

namespace stock {

namespace {

using reports::area;
// Gives empty text both when the table is not open and at end of file, so callers need no test of
// their own.
std::string txt(const char* alias, const char* name) {
    db::WorkArea* w = area(alias);
    return w && !w->eof() ? db::field_text(*w, name) : std::string();
}
// Unlike txt, this makes no end-of-file test: an area that is not open gives an empty Value,
// otherwise the field is read wherever the record pointer stands.
Value fld(const char* alias, const char* name) {
    db::WorkArea* w = area(alias);
    return w ? db::field_value(w, name) : Value();
}
Value block(std::function<Value()> fn) {
    return reports::column_block(std::move(fn));
}

}  // namespace

// Fills three parallel arrays: the block, the definition and the caption of a column share one
// index. An argument that is already an array is appended to, not cleared, so the caller passes
// fresh Values to get one set of columns.
void przyg_stan(Value& pola, Value& typy, Value& naglowki) {
    for (Value* a : {&pola, &typy, &naglowki})
        if (!a->is_array()) *a = Value::array();
    // The block keeps only the variable's name and reads its value when the column is evaluated.
    // The variables must therefore be filled by stock_row for the current record first. The
    // captured pointer stays good because the names are string literals.
    auto var = [](const char* f) { return [f] { return memvar::value(f); }; };
    struct Column {
        std::function<Value()> value;
        std::string definition;
        const char* caption;
    };
    db::WorkArea* g = area("grupy");
    // The width follows the name field of GRUPY, so that table should be open by now; otherwise 20
    // is taken. Padding to three characters turns 20 into "20 ", and the definition begins "1c20
    // ;ViewGroups".
    const std::string group_width = padr(std::to_string(g ? db::field_width(*g, "nazwa") : 20), 3);
    const std::vector<Column> c = {
        {[] { return fld("stan_mag", "material"); }, "1c13 ;daj_view_mat ( \"\", 1 )",
         "Skro`t material`u"},
        {var("cNazwaMat"), "1c40 ;daj_view_mat ( \"\", 2 )", "Nazwa material`u"},
        {[] { return fld("stan_mag", "grupa"); }, "1s1", "Grupa"},
        {var("nIlosc"), "1n135;", "Ilos`c` material`u"},
        {var("nWartosc"), "1n152;", "Wartos`c` wg cen zakupu"},
        {[] { return Value(goods::gr_towarowa(txt("stan_mag", "material"))); },
         "1c" + group_width + ";ViewGroups( \"wybor\", .f., NIL, .f. )", "Grupa towarowa"},
        {var("_pkwiu"), "1c18 ;SlowPKWiUg()", "PKWiU"},
        {[] { return Value(suite::getopsptu(memvar::value("_vat"))); }, "1c10  ;",
         "Stawka VAT material`u"},
        {var("_skr_dost1"), "1c10 ;DajKontr(1)", "Skro`t nazwy dostawcy 1"},
        {var("_skr_dost2"), "1c10 ;DajKontr(1)", "Skro`t nazwy dostawcy 2"},
        {var("_skr_dost3"), "1c10 ;DajKontr(1)", "Skro`t nazwy dostawcy 3"},
        {var("_kodpaskowy"), "1c30 ;", "Kod paskowy"},
        {var("_cena1"), "1n132;", "Cena Sprzedax`y 1"},
        {var("_cena2"), "1n132;", "Cena Sprzedax`y 2"},
        {var("_cena3"), "1n132;", "Cena Sprzedax`y 3"},
        {var("_waga_net"), "1n135;", "Waga netto"},
        {var("_waga_brut"), "1n135;", "Waga brutto"},
        {var("_nazwa_fis"), "1c40 ;daj_view_mat ( \"\", 3 )", "Nazwa fiskalna"},
        {var("nIlAnalit"), "1n 7 ;", "Ilos`c` analityk dla towaru"},
    };
    for (const Column& col : c) {
        pola.arr().push_back(block(col.value));
        typy.arr().push_back(Value(col.definition));
        naglowki.arr().push_back(Value(col.caption));
    }
    // The goods additional data follow, as many as are defined.
    Value dod = memvar::value("aDoddane");
    // The list is passed through a local Value, so whatever md_prz_kol leaves in it has to be
    // written back to aDoddane.
    goods::md_prz_kol(pola, typy, naglowki, dod);
    memvar::assign("aDoddane", dod);
}

// Reads the supplier short names and the goods name for the current register record, then puts the
// register back where it was. The result is true in every case; when STAN_MAG is not open the four
// texts are left untouched.
bool daj_synt_m(std::string& s1, std::string& s2, std::string& s3, std::string& nazwa) {
    db::WorkArea* sm = area("stan_mag");
    if (!sm) return true;
    Value saved;
    const bool lots = price_history();
    if (lots) {
        // Code and warehouse are taken before the seek, which moves the record they come from. The
        // key uses the warehouse in three places, so warehouse 7 is sought as "  7" after the "11"
        // and the code.
        const std::string mat = db::field_text(*sm, "material");
        const double mag = db::field_num(*sm, "magazyn");
        db::zap_obszar(saved, "STAN_MAG", 4);
        sm->seek(Value(text::_pl(suite::przeds() + suite::zaklad() + "11" + mat + str(mag, 3, 0))));
    }
    daj_skrdst(s1, s2, s3);
    nazwa = txt("stan_mag", "nazwa_mat");
    // The area goes back only after the names are read, and under the same condition as it was
    // saved: without price history the record pointer was not moved by this function.
    if (lots) db::odtw_obszar(saved);
    return true;
}

// Sums one goods code. cWyz is the two-character record kind followed by the code, for example "0
// " and then the code. The descriptive data come from one record, the sums from all records in the
// scope, and order and position are restored so that the caller's walk can go on.
StanSum stan_sum(const std::string& cWyz, double nWspWart) {
    StanSum s;
    db::WorkArea* sm = area("stan_mag");
    if (!sm) return s;
    const uint32_t rec = sm->recno();
    const bool at_end = sm->eof();
    const int order = sm->order_number();
    sm->set_order(2);
    // With price history the descriptive data are read from the "11" record: the first two
    // characters of cWyz are cut off and replaced by "11". The min keeps substr from throwing on a
    // text shorter than two characters. Without price history nothing is sought, so the caller
    // must already stand on a record of this code.
    if (price_history())
        sm->seek(Value(text::_pl(suite::przeds() + suite::zaklad() + "11" +
                                 cWyz.substr(std::min<size_t>(2, cWyz.size())))));
    // These fields are read before the scope is set, since the "11" record lies outside a scope
    // built on "0 ". At end of file the texts are empty and the numbers 0.
    s.pkwiu = txt("stan_mag", "pkwiu");
    s.vat = txt("stan_mag", "vat_symbol");
    s.kodpaskowy = txt("stan_mag", "kodpaskowy");
    const char* prices[] = {"cena1", "cena2", "cena3"};
    for (int i = 0; i < 3; ++i) s.cena[i] = sm->eof() ? 0 : db::field_num(*sm, prices[i]);
    s.waga_net = sm->eof() ? 0 : db::field_num(*sm, "waga_net");
    s.waga_brut = sm->eof() ? 0 : db::field_num(*sm, "waga_brut");
    s.nazwa_fis = txt("stan_mag", "nazwa_fis");
    {
        // The table's filter (the warehouses chosen) holds in this walk.
        db::ScopeOn scope(*sm, Value(text::_pl(suite::przeds() + suite::zaklad() + cWyz)));
        for (sm->go_top(); !sm->eof(); sm->skip(1)) {
            // Counts the lot records. When the walk runs over "11" records, as it does without
            // price history, the count stays 0.
            if (db::field_text(*sm, "filt") == "0 ") ++s.il_analit;
            const double q = db::field_num(*sm, "ilosc");
            s.ilosc += q;
            // Each record is rounded to two places before it is added, so the total equals the sum
            // of the rounded lots. Two lots of quantity 1 at 0.333 with factor 1 give 0.33 + 0.33
            // = 0.66, where rounding the sum would give 0.67.
            s.wartosc += e_round(q * db::field_num(*sm, "cena") * nWspWart, 2);
        }
    }
    sm->set_order(order);
    // Record 0 brings back the end-of-file state, which the saved record number alone would not
    // express.
    sm->go_to(at_end ? 0 : rec);
    return s;
}

namespace {

// The row routine: the first record of a goods code met prints the code's sums.
std::string stock_row() {
    const std::string mat = txt("stan_mag", "material");
    const std::string prev = memvar::text("cMaterial");
    const std::string groups = memvar::text("r_gr_towar");
    std::string r = !prev.empty() && prev == mat ? "T" : "N";
    if (r == "N" && !alltrim(groups).empty() && !goods::czy_w_gr(mat, groups)) r = "T";
    // Stored even when the group test has rejected the code, so its further records are answered
    // "T" without testing the groups again.
    memvar::assign("cMaterial", Value(mat));
    // Cleared before the decision, so a record answered "T" carries zero quantity and value
    // instead of the sums of the previous code.
    memvar::assign("nIlosc", Value(0.0));
    memvar::assign("nWartosc", Value(0.0));
    std::string s1, s2, s3, nazwa;
    daj_synt_m(s1, s2, s3, nazwa);
    memvar::assign("_skr_dost1", Value(s1));
    memvar::assign("_skr_dost2", Value(s2));
    memvar::assign("_skr_dost3", Value(s3));
    memvar::assign("cNazwaMat", Value(nazwa));
    if (r == "N") {
        // The summing walk runs over the same table the generator is walking, which works because
        // stan_sum returns to this record and order.
        const StanSum s = stan_sum(memvar::text("cFilt") + mat, memvar::num("nWspWart"));
        memvar::assign("nIlosc", Value(s.ilosc));
        memvar::assign("nWartosc", Value(s.wartosc));
        memvar::assign("nIlAnalit", Value(s.il_analit));
        memvar::assign("_pkwiu", Value(s.pkwiu));
        memvar::assign("_vat", Value(s.vat));
        memvar::assign("_kodpaskowy", Value(s.kodpaskowy));
        memvar::assign("_cena1", Value(s.cena[0]));
        memvar::assign("_cena2", Value(s.cena[1]));
        memvar::assign("_cena3", Value(s.cena[2]));
        memvar::assign("_waga_net", Value(s.waga_net));
        memvar::assign("_waga_brut", Value(s.waga_brut));
        memvar::assign("_nazwa_fis", Value(s.nazwa_fis));
    }
    return r;
}

}  // namespace

bool getwsp(Value& nWspWart) {
    tk::WindowGuard win(tk::_rozwin(-2, 10, 22, 14, 68, "Wprowadz`", Value(38)));
    tk::ColourSetGuard colours{Value(38)};
    const uint8_t norm = term::pair_attr(38, 1);
    term::put_text(12, 24, text::_p("Wspol`czynnik do wyliczenia wartos`ci kolumny"), norm);
    const std::string label =
        std::string("\"").append(text::_p("Wartos`c` wg ceny zakupu:")).append("\"");
    term::put_text(13, 24, label, norm);
    if (!nWspWart.is_num()) nWspWart = Value(1.0);
    tk::GetList fields;
    auto g =
        tk::Get::ref(13, 24 + static_cast<int>(label.size()) + 1, nWspWart, "nWspWart", "99.99");
    g->valid([](tk::Get& f) { return f.var_get().as_num() >= 0; });
    fields.push_back(g);
    tk::readmodal(fields);
    return true;
}

// The factor is offered only when the file wspcen exists. Otherwise a null pointer is passed and
// nWspWart keeps the caller's value, 1.0 from g_stan until changed.
bool getpardod1_stan(Value& r_gr_towar, Value& nWspWart) {
    return reports::group_parameters(r_gr_towar, fs::file("wspcen") ? &nWspWart : nullptr);
}

// Runs the report and puts back the area, order, record, filter and VAT rates it changed. False
// means STAN_MAG was not open or the rates could not be set; failing to open the other tables
// still gives true.
bool g_stan() {
    const int selected = db::areas().current_area();
    db::WorkArea* sm = area("stan_mag");
    if (!sm) {
        tk::kom3(Value::array({Value("Nieotwarta baza STAN_MAG !"),
                               Value("Biex`a`ca operacja nie jest mox`liwa !")}),
                 0, 0, 3);
        return false;
    }
    const int order = sm->order_number();
    const uint32_t rec = sm->recno();
    const bool at_end = sm->eof();
    sm->set_order(2);
    // The column blocks, the row routine and the filter expression find these variables by name,
    // so the scope has to outlast the generator call.
    memvar::PrivateScope scope;
    scope.declare("do_filtra", Value(""));
    scope.declare("extension", Value(".sal"));
    scope.declare("kod", Value(1));
    scope.declare(
        "T_Glob",
        Value::array({Value::array({Value("mMaterial`"), Value("tTowar h."), Value("uUsl`uga"),
                                    Value("wWyro`b g."), Value("oOpakow. ")})}));
    scope.declare("cMaterial", Value(""));
    // Chooses the kind of record walked and summed: "0 " lots with price history, "11" records
    // without it. The scope key, the record condition and stan_sum all read it from here.
    scope.declare("cFilt", Value(price_history() ? "0 " : "11"));
    scope.declare("nIlosc", Value(0.0));
    scope.declare("nWartosc", Value(0.0));
    scope.declare("nWspWart", Value(1.0));
    scope.declare("_pkwiu", Value(""));
    scope.declare("_vat", Value(""));
    scope.declare("r_gr_towar", Value(""));
    for (const char* n : {"_skr_dost1", "_skr_dost2", "_skr_dost3", "_kodpaskowy", "_nazwa_fis"})
        scope.declare(n, Value(""));
    for (const char* n : {"_cena1", "_cena2", "_cena3", "_waga_net", "_waga_brut", "nIlAnalit"})
        scope.declare(n, Value(0.0));
    scope.declare("cNazwaMat", Value(std::string(db::field_width(*sm, "nazwa_mat"), ' ')));
    scope.declare("aDoddane", Value::array());

    int old_kind = 0;
    // The order is set before the record is sought, and the area that was current on entry is
    // selected last.
    auto restore_position = [&] {
        sm->set_order(order);
        sm->go_to(at_end ? 0 : rec);
        db::areas().select_area(selected);
    };
    // old_kind receives the kind of rates in force before, for the clean-up to set again. The
    // clean-up object does not exist yet, so this failure path restores the position itself.
    if (!suite::ini_stawki(2, {}, &old_kind)) {
        tk::kom3(Value("Nie zainicjowane stawki VAT"), 0, 0, 3);
        restore_position();
        return false;
    }
    std::vector<std::string> restored;
    // Locals are destroyed in reverse order: the tables are closed first, then this clean-up runs,
    // and the private variables go last. The list restored is declared before it and captured by
    // reference, so it sees the names loaded later, or an empty list if opening failed.
    reports::Finally finally{[&] {
        sm->set_filter("");
        for (const std::string& n : restored) memvar::release_publics(n);
        suite::ini_stawki(old_kind > 0 ? old_kind : 1);
        restore_position();
    }};
    if (!db::_open_set("KONTRAHE | GRUPY | MATGRUPY", "SSS")) return true;
    reports::Finally close_set{[] { db::_close_set("KONTRAHE"); }};
    restored = load_goods_definitions();
    Value pola, typy, naglowki;
    przyg_stan(pola, typy, naglowki);

    db::areas().select_area(sm->number());
    const std::string chosen = suite::wyb_mag_oznacz();
    // Set before the filter, whose expression looks do_filtra up by name. A warehouse passes when
    // its three-character number occurs in the text, so 7 is looked for as "  7". An empty choice
    // or "wszystkie" leaves the table unfiltered.
    memvar::assign("do_filtra", Value(chosen));
    if (!chosen.empty() && chosen != "wszystkie") {
        sm->set_filter("str(stan_mag->magazyn,3)$do_filtra");
        sm->go_top();
    }
    // The generator takes its settings by position; slots not filled here stay empty Values.
    std::vector<Value> a(29);
    a[0] = Value("Stan magazynowy na wszystkich magazynach.");
    a[2] = pola;
    a[3] = typy;
    a[4] = naglowki;
    a[6] = Value("Stan magazynowy na wszystkich magazynach.");
    // Index orders, paired by position with the captions in the next slot: the first caption goes
    // with order 2, the second with 4, the third with 1.
    a[7] = Value::array({block([] { return Value(2); }), block([] { return Value(4); }),
                         block([] { return Value(1); })});
    a[8] = Value::array({Value("Material`u"), Value("Material`u i magazynu"),
                         Value("Grupy (m/t/u/w/o) i material`u")});
    a[9] = Value::array({block([] { return fld("stan_mag", "material"); }), block([] {
                             return Value(str(db::field_num(*area("stan_mag"), "magazyn"), 3, 0));
                         }),
                         block([] { return expr::eval_text("STANMAG_CENA()"); })});
    a[10] = Value::array({Value("Skro`t"), Value("Magazyn"), Value("Cena zakupu")});
    a[11] = block(
        [] { return Value(suite::stock_scope_key(*area("stan_mag"), memvar::text("cFilt"))); });
    // At end of file txt gives empty text, which cannot equal cFilt, so the condition is false
    // there too.
    a[12] = block([] {
        return Value(txt("stan_mag", "przeds") == suite::przeds() &&
                     txt("stan_mag", "zaklad") == suite::zaklad() &&
                     txt("stan_mag", "filt") == memvar::text("cFilt"));
    });
    a[13] = Value("  1  0  2  3  4");
    a[14] = block([] { return Value(stock_row()); });
    a[16] = Value("");
    a[21] = block([] { return Value("Skro`t: " + txt("stan_mag", "material")); });
    // The start block empties the last code seen; its value is that empty text.
    a[22] = block([] {
        // Without this, a new run beginning on the code where the last one ended would have its
        // first record taken for a repeat and passed over.
        memvar::assign("cMaterial", Value(""));
        return Value("");
    });
    a[27] = Value::array({Value("Par. dod.")});
    a[28] = Value::array({block([] {
        // The parameters are edited in local copies and written back, so the next rows read the
        // new groups and factor by name. The block answers true whatever the parameter window
        // returned.
        Value g = memvar::value("r_gr_towar"), w = memvar::value("nWspWart");
        getpardod1_stan(g, w);
        memvar::assign("r_gr_towar", g);
        memvar::assign("nWspWart", w);
        return Value(true);
    })});
    tk::generuj(a);
    return true;
}

namespace {

// Makes the report callable by name from expressions: success gives an empty Value, failure false.
const expr::Registrar reg_g_stan("G_STAN", [](expr::Args&) -> Value {
    return g_stan() ? Value() : Value(false);
});

}  // namespace

}  // namespace stock
