// The goods selection shared by the bulk changes: the condition columns and their row data,
// the list columns, the orders, the scope (card records of the current enterprise and branch)
// and the frame that runs the selection generator with a run's callbacks.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "documents/documents.h"
#include "goods/bulk/bulk.h"
#include "goods/bulk/bulk_internal.h"
#include "goods/goods.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/classification.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/gen_select.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace goods::bulk {

namespace {

// Builds the arguments for the selection generator tk::gen and runs a bulk change over the goods
// cards chosen in it. Values reach the generator as blocks, closures that read the stan_mag area
// or a private variable when evaluated, so one block serves whatever record the area stands on.
// declare_selection has to create the private variables first; run_selection then gathers the
// condition columns from przygotuj, adds list columns, orders and scope, and hands over zrob_dane,
// which refreshes those variables from the current record. The caller's Run supplies the title,
// the action and the steps before and after it.
class NativeBlock : public Block {
  public:
    explicit NativeBlock(std::function<Value()> f) : f_(std::move(f)) {}
    Value eval(std::span<Value>) override { return f_(); }

  private:
    std::function<Value()> f_;
};

// A field of the current record of an area, resolved once.
Value field_block(db::WorkArea& w, const char* name) {
    // The field position is looked up once, here, so evaluating the block costs only a get by
    // index. The block holds a bare pointer to the area, which must therefore stay open as long as
    // the block is in use.
    const int i = db::field_at(w, name);
    db::WorkArea* a = &w;
    return block([a, i] { return a->get(i); });
}

// Builds a character column definition from the field's real width. The number is padded to three
// places, as in the literal definitions below: a field 10 wide without a picker gives "1c10 ;",
// and a picker expression follows the semicolon.
std::string width_def(db::WorkArea& w, const char* field, const char* picker = "") {
    return "1c" + padr(std::to_string(db::field_width(w, field)), 3) + ";" + picker;
}

// Turns a table that is not open into an exception naming its alias, so callers can use the
// returned reference without a null test.
db::WorkArea& open_area(const char* alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw RuntimeError("PRZYGOTUJ", std::string("table not open: ") + alias);
    return *w;
}

}  // namespace

// The wrapped callable gets no arguments, since NativeBlock ignores the span passed to eval;
// whatever it needs must be captured, and captured pointers must outlive the block.
Value block(std::function<Value()> f) {
    return Value(BlockPtr(std::make_shared<NativeBlock>(std::move(f))));
}

db::WorkArea& stan_mag() {
    return open_area("stan_mag");
}

// Fills three parallel arrays: entry i of wartosci yields a value, entry i of typy holds its
// definition and entry i of naglowki its caption. An argument that is no array is replaced by a
// new one, while an existing array is appended to. The tables stan_mag, jm and grupy must be open,
// or open_area throws.
bool przygotuj(Value& wartosci, Value& typy, Value& naglowki) {
    for (Value* v : {&wartosci, &typy, &naglowki})
        if (!v->is_array()) *v = Value::array();
    db::WorkArea& s = stan_mag();
    db::WorkArea& jm = open_area("jm");
    db::WorkArea& grupy = open_area("grupy");
    // Columns are added only through this helper, which keeps the three arrays equal in length.
    auto col = [&](Value value, std::string def, const char* caption) {
        wartosci.arr().push_back(std::move(value));
        typy.arr().push_back(Value(std::move(def)));
        naglowki.arr().push_back(Value(caption));
    };
    // The variable is read by name at evaluation, so the column follows what zrob_dane stored
    // last. Only the pointer to the name is captured, which works because the names passed in are
    // string literals.
    auto var = [](const char* name) { return block([name] { return memvar::value(name); }); };
    db::WorkArea* sp = &s;
    const int f_cena = db::field_at(s, "cena"), f_mag = db::field_at(s, "magazyn"),
              f_wal = db::field_at(s, "waluta"), f_akt = db::field_at(s, "aktualny"),
              f_ry = db::field_at(s, "ryczalt"), f_il = db::field_at(s, "ilosc"),
              f_rez = db::field_at(s, "rezerwacja"), f_mat = db::field_at(s, "material");

    col(field_block(s, "material"), "1c13 ;daj_view_mat( \"\", 1 )", "Skro`t towaru");
    col(field_block(s, "nazwa_mat"), "1c40 ;daj_view_mat ( \"\", 2 )", "Nazwa towaru");
    // The purchase price is offered only when sp_ceny is set, so the index of every later column
    // depends on that setting.
    if (memvar::log("sp_ceny"))
        col(block([sp, f_cena] { return Value(e_round(sp->get(f_cena).as_num(), 2), 13, 2); }),
            "1n132;", "Cena zakupu towaru");
    col(field_block(s, "magazyn"), "1n3  ;wyb_mag (\"wybor\")$", "Numer magazynu");
    col(var("_jm"), width_def(jm, "nazwa", "slownik_jm()"), "J.m.");
    col(field_block(s, "ilosc"), "1n135;$", "Ilos`c` wg stanu mag.");
    col(field_block(s, "uwagi"), width_def(s, "uwagi"), "Uwagi");
    col(field_block(s, "grupa"), "1s1", "Grupa");
    // Gives PLN for a card whose aktualny is not set, unless its currency is PLZ, which is kept.
    // With waluta "EUR" the result is "PLN" when aktualny is false and "EUR" when it is true.
    col(block([sp, f_wal, f_akt] {
            const std::string w = sp->get(f_wal).as_str();
            if (!sp->get(f_akt).as_log(false) && w != "PLN" && w != "PLZ") return Value("PLN");
            return Value(w);
        }),
        "1c3  ;", "Waluta");
    col(var("_vat"), "1c10  ;lista_vat()", "Stawka podatku VAT");
    col(block([sp, f_ry] {
            // The year comes from pik_data at each evaluation, so a changed date takes effect
            // without rebuilding the columns. If the variable is absent or holds no date, year 0
            // is passed on.
            const Value* d = memvar::find("pik_data");
            int y = 0, m = 0, day = 0;
            if (d && d->is_date()) split_date(d->date(), y, m, day);
            const double year = y;
            return documents::ry_staw1(sp->get(f_ry).as_num(), year);
        }),
        "1n 41;$", "Stawka ryczal`tu");
    col(field_block(s, "sww"), "1c20 ;", "SWW");
    // Index i pairs a variable with its caption, so both lists need the same order and the twelve
    // entries the loop runs through. The names must match those set in zrob_dane and declared in
    // declare_selection.
    const char* prices[] = {"_cena_1",  "_cena_2",   "_cena_3",   "_cena_1b",
                            "_cena_2b", "_cena_3b",  "_ncena_1",  "_ncena_2",
                            "_ncena_3", "_ncena_1b", "_ncena_2b", "_ncena_3b"};
    const char* price_captions[] = {"Cena sprzedax`y 1 NETTO",      "Cena sprzedax`y 2 NETTO",
                                    "Cena sprzedax`y 3 NETTO",      "Cena sprzedax`y 1 BRUTTO",
                                    "Cena sprzedax`y 2 BRUTTO",     "Cena sprzedax`y 3 BRUTTO",
                                    "Cena sp. 1 NETTO z narzutem",  "Cena sp. 2 NETTO z narzutem",
                                    "Cena sp. 3 NETTO z narzutem",  "Cena sp. 1 BRUTTO z narzutem",
                                    "Cena sp. 2 BRUTTO z narzutem", "Cena sp. 3 BRUTTO z narzutem"};
    for (int i = 0; i < 12; ++i) col(var(prices[i]), "1n132;$", price_captions[i]);
    // The warehouse number a second time, now as text three characters wide instead of a number.
    col(block([sp, f_mag] { return Value(str(sp->get(f_mag).as_num(), 3)); }), "1c3  ;@",
        "Selekcja zbiorowa wg nr magazyno`w");
    col(field_block(s, "czy_brut"), "1l1", "Czy cena sp. BRUTTO ?");
    col(field_block(s, "narzut"), "1n 62;$", "Procent narzutu");
    col(field_block(s, "plu"), width_def(s, "plu"), "PLU");
    col(field_block(s, "nazwa_fis"), width_def(s, "nazwa_fis"), "Nazwa fiskalna towaru");
    col(field_block(s, "dzial"), width_def(s, "dzial"), "Nr dzial`u fiskalnego");
    col(field_block(s, "cenaspfisk"), width_def(s, "cenaspfisk"), "Nr fiskalnej ceny sp.");
    col(field_block(s, "minimum"), "1n135;$", "Ilos`c` minimalna");
    col(field_block(s, "marza1"), "1n 62;$", "Procent marx`y dla ceny sprzedax`y 1");
    col(field_block(s, "marza2"), "1n 62;$", "Procent marx`y dla ceny sprzedax`y 2");
    col(field_block(s, "marza3"), "1n 62;$", "Procent marx`y dla ceny sprzedax`y 3");
    col(field_block(s, "kodpaskowy"), width_def(s, "kodpaskowy"), "Kod kreskowy towaru");
    col(block([sp, f_mat] { return Value(goods::gr_towarowa(sp->get(f_mat).as_str())); }),
        width_def(grupy, "nazwa", "ViewGroups( \"wybor\", .f., NIL, .f. )"), "Grupa towarowa");
    col(field_block(s, "rezerwacja"), "1n135;$", "Zarezerwowana ilos`c` towaru");
    // Stock less reservations, rounded to five places to drop the residue of binary subtraction:
    // 10.5 in stock and 3.25 reserved give 7.25. The result is negative when more is reserved than
    // held.
    col(block([sp, f_il, f_rez] {
            return Value(e_round(sp->get(f_il).as_num() - sp->get(f_rez).as_num(), 5), 13, 5);
        }),
        "1n135;$", "Ro`x`nica ilos`ci towaru i rezerwacji");
    col(field_block(s, "blokada"), "1l1  ;", "Rezerwacja towaru");
    col(field_block(s, "pkwiu"), "1c18 ;SlowPKWiUg()", "PKWiU");
    return true;
}

// Recomputes the variables behind the var columns from the record stan_mag stands on, so the area
// must be positioned before the call. The generator reaches it through args[11], expressions
// through ZROB_DANE.
bool zrob_dane() {
    db::WorkArea& s = stan_mag();
    memvar::assign("_jm", Value(suite::jm_nazwa(db::field_value(s, "jm"))));
    memvar::assign("_vat", Value(suite::getopsptu(db::field_value(s, "vat_symbol"))));
    const Value brutto = db::field_value(s, "czy_brut");
    const char* fields[] = {"cena1", "cena2", "cena3"};
    double net[3], gross[3];
    for (int i = 0; i < 3; ++i) {
        // One stored price yields both a net ("n") and a gross ("b") figure; czy_brut of the card
        // goes into both calls because it says which of the two the stored price is.
        const double p = db::field_num(s, fields[i]);
        net[i] = documents::csp_obl(p, Value("n"), Value(true), brutto);
        gross[i] = documents::csp_obl(p, Value("b"), Value(true), brutto);
    }
    const std::string n = "123";
    for (int i = 0; i < 3; ++i) {
        // The digit completes the variable names: for i = 1 it is "2", which sets _cena_2,
        // _cena_2b, _ncena_2 and _ncena_2b. The _ncena_ pair holds the same two amounts after
        // csp_znarzut.
        const std::string k(1, n[static_cast<size_t>(i)]);
        memvar::assign("_cena_" + k, Value(net[i], 13, 2));
        memvar::assign("_cena_" + k + "b", Value(gross[i], 13, 2));
        memvar::assign("_ncena_" + k, Value(documents::csp_znarzut(net[i]), 13, 2));
        memvar::assign("_ncena_" + k + "b", Value(documents::csp_znarzut(gross[i]), 13, 2));
    }
    return true;
}

// Turns the symbol returned by astawkibrowse into its rate text. A blank or empty symbol gives an
// empty string, without a lookup.
std::string lista_vat() {
    const std::string sym = suite::astawkibrowse(" ");
    return sym == " " || sym.empty() ? std::string() : suite::getopsptu(Value(sym));
}

// Same as lista_vat, but an empty result becomes ten spaces, the width of the VAT column in
// przygotuj.
std::string dajstvat() {
    const std::string opis = lista_vat();
    return opis.empty() ? space(10) : opis;
}

// Call this before run_selection and keep the scope alive until that returns, because the
// variables belong to the scope. Those declared without a value are filled by zrob_dane.
void declare_selection(memvar::PrivateScope& scope, const char* extension) {
    scope.declare("kod", Value(1));
    // In each entry the first character is the group letter and the rest is the name: "tTowar h.
    // " stands for letter t.
    scope.declare("T_Glob", Value::array({Value::array(
                                {Value("mMaterial`  "), Value("tTowar h.  "), Value("uUsl`uga    "),
                                 Value("wWyro`b g.  "), Value("oOpakowanie")})}));
    scope.declare("extension", Value(extension));
    scope.declare("_vat", Value("  "));
    scope.declare("_jm");
    scope.declare("_ry_staw", Value(0));
    for (const char* n :
         {"_cena_1", "_cena_2", "_cena_3", "_cena_1b", "_cena_2b", "_cena_3b", "_ncena_1",
          "_ncena_2", "_ncena_3", "_ncena_1b", "_ncena_2b", "_ncena_3b"})
        scope.declare(n);
    scope.declare("sio_gen", Value(true));
    // Count of changed cards: zmien_stawke adds one for each card it writes and po_wyk shows the
    // total.
    scope.declare("nIleZm", Value(0));
}

// The result is true whenever the generator returns, so it does not tell whether cards were
// changed; failures leave as exceptions.
bool run_selection(const Run& run) {
    db::WorkArea& s = stan_mag();
    // The order set below and the walk through the cards disturb the caller's position in
    // stan_mag; this guard puts selection, order and record back on every way out.
    db::KeepArea keep(&s, db::KeepArea::kSelection | db::KeepArea::kOrder | db::KeepArea::kRecord);
    const bool sp_ceny = memvar::log("sp_ceny");
    const bool sp_pkwiu = platform::suite::classified_by_pkwiu();
    db::WorkArea* sp = &s;

    Value pola = Value::array(), nazwy = Value::array(), porz = Value::array(),
          orders = Value::array();
    // Caption and value are added together, so nazwy[i] heads pola[i].
    auto list_col = [&](const char* caption, Value value) {
        nazwy.arr().push_back(Value(caption));
        pola.arr().push_back(std::move(value));
    };
    const int f_grupa = db::field_at(s, "grupa"), f_cena = db::field_at(s, "cena");
    list_col("Grupa",
             block([sp, f_grupa] { return Value(goods::jaka_grupa(sp->get(f_grupa).as_str())); }));
    list_col("Mag.", field_block(s, "magazyn"));
    nazwy.arr().push_back(Value(text::_p("Material`")));
    pola.arr().push_back(field_block(s, "material"));
    if (sp_ceny)
        list_col("Cena zakupu", block([sp, f_cena] {
                     return Value(e_round(sp->get(f_cena).as_num(), 2), 13, 2);
                 }));
    list_col("Nazwa material`u", field_block(s, "nazwa_mat"));
    // Without purchase prices the list shows the PLU and the fiscal name instead. Orders 7 and 8
    // below depend on the same condition.
    if (!sp_ceny) {
        list_col("PLU", field_block(s, "plu"));
        list_col("Nazwa fiskalna", field_block(s, "nazwa_fis"));
    }
    list_col("Kod kreskowy", field_block(s, "kodpaskowy"));
    list_col(sp_pkwiu ? "PKWiU" : "SWW", field_block(s, sp_pkwiu ? "pkwiu" : "sww"));
    list_col("Uwagi", field_block(s, "uwagi"));
    // The position in the menu is not the order number: the first caption yields 5, the second 6.
    // Each block therefore returns its own number, captured by value.
    auto order = [&](const char* name, int n) {
        porz.arr().push_back(Value(name));
        orders.arr().push_back(block([n] { return Value(n); }));
    };
    order("Magazynu i material`u", 5);
    order("Magazynu i nazwy material`u", 6);
    order("Materialu i magazynu", 4);
    order("Nazwy material`u i magazynu", 3);
    order("Grupy (m/t/u/w/o) i material`u", 1);
    if (!sp_ceny) {
        order("PLU", 7);
        order("Nazwy fiskalnej", 8);
    }

    tk::WindowGuard window(tk::_rozwin(2, 0, 0, 22, 79, run.window_title, Value(32)));
    Value note = tk::kom4(Value("przygotowanie danych..."));
    Value wartosci = Value::array(), typy = Value::array(), naglowki = Value::array();
    memvar::assign("extension", Value(run.extension));
    przygotuj(wartosci, typy, naglowki);
    // tk::gen is given no area, so stan_mag is made the current one before it starts.
    db::areas().select_area(s.number());
    s.set_order(2);
    open_area("grupy").set_order(2);
    open_area("matgrupy").set_order(2);
    tk::zwin(note);

    const int f_p = db::field_at(s, "przeds"), f_z = db::field_at(s, "zaklad"),
              f_f = db::field_at(s, "filt"), f_m = db::field_at(s, "material"),
              f_mag = db::field_at(s, "magazyn");
    // The index is the position of the generator's parameter, so entries must not be moved. Slots
    // 1, 17 and 18 keep a default Value.
    std::vector<Value> args(20);
    args[0] = Value(run.run_title);
    args[2] = wartosci;
    args[3] = typy;
    args[4] = naglowki;
    args[5] = orders;
    args[6] = porz;
    args[7] = pola;
    args[8] = nazwy;
    args[9] = block([&s] { return Value(text::_pl(suite::stock_scope_key(s, "11"))); });
    // Accepts only records of the current enterprise and branch with filt "11". The same table
    // holds records with other filt values, such as the analytic ones under "0 " that zmien_stawke
    // updates, and these must not be offered as cards.
    args[10] = block([sp, f_p, f_z, f_f] {
        return Value(sp->get(f_p).as_str() == suite::przeds() &&
                     sp->get(f_z).as_str() == suite::zaklad() && sp->get(f_f).as_str() == "11");
    });
    args[11] = block([] { return Value(zrob_dane()); });
    args[12] = run.action;
    args[13] = Value(true);
    args[14] = run.before;
    args[15] = run.after;
    args[16] = block([sp, f_m, f_mag] {
        return Value("Towar: " + text::_p(sp->get(f_m).as_str()) + " " +
                     str(sp->get(f_mag).as_num(), 3));
    });
    args[19] = Value("Brak towaro`w w bazie !");
    try {
        // In the VAT change the lock is taken by the before step and released by the after step.
        // An exception here skips the latter, hence the release in the handler before the
        // exception goes on to the caller.
        tk::gen(args);
    } catch (...) {
        // A write the disk refused ends the walk; the table lock of the run goes with it.
        release_table(s);
        throw;
    }
    return true;
}

// _db_unlock takes no area and works on the current one, so the guard selects s for the call and
// then restores the former selection.
void release_table(db::WorkArea& s) {
    db::AreaGuard g(s.number());
    db::_db_unlock(0);
}

namespace {

// These static objects register the routines by name during program start, so that expression
// texts can call them, as the VAT column does with lista_vat(). Arguments are ignored.
const expr::Registrar reg_zrob_dane("ZROB_DANE", [](expr::Args&) { return Value(zrob_dane()); });
const expr::Registrar reg_lista_vat("LISTA_VAT", [](expr::Args&) { return Value(lista_vat()); });
const expr::Registrar reg_dajstvat("DAJSTVAT", [](expr::Args&) { return Value(dajstvat()); });
const expr::Registrar reg_zm_stvat("ZM_STVAT", [](expr::Args&) { return Value(zm_stvat()); });
const expr::Registrar reg_gen_tow_gtu("GEN_TOW_GTU",
                                      [](expr::Args&) { return Value(gen_tow_gtu()); });

}  // namespace

}  // namespace goods::bulk
