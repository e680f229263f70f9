// Goods copied from the stock register onto the stocktaking being edited (F7 of its item
// browse): the operator picks records of STAN_MAG through the selection generator (conditions
// on the goods columns, an ordering, and on "Par.dod." how goods already on the document are
// treated), and every chosen record becomes one or more rows of the work table. Which records
// are walked depends on the register's price history and on the opening-balance mark: cards,
// or lots whose card exists; an opening balance with price history adds one row per lot of
// the chosen card. Only the work table changes; the shared tables are read.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "documents/documents.h"
#include "goods/groups/groups.h"
#include "goods/list/list.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/gen_select.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/records/fields.h"
#include "stock/stock.h"
#include "desk/stocktaking/stocktaking.h"
#include "desk/stocktaking/stocktaking_internal.h"

using namespace platform;

namespace stock {

namespace inw = stocktaking_detail;

namespace {

// Lets a C++ function serve where the toolkit expects a code block. Arguments given by the
// evaluator are ignored, so the function must find its data through its captures, the current
// record or the memory variables.
class CopyStockBlock : public Block {
  public:
    explicit CopyStockBlock(std::function<Value()> f) : f_(std::move(f)) {}
    Value eval(std::span<Value>) override { return f_(); }

  private:
    std::function<Value()> f_;
};

// The blocks are evaluated later, from inside the generator, so the functions passed here capture
// by value and hold no reference to a caller's locals.
Value cs_block(std::function<Value()> f) {
    return Value(BlockPtr(std::make_shared<CopyStockBlock>(std::move(f))));
}

db::WorkArea& cs_stan_mag() { return inw::table("stan_mag"); }

// A field of the current STAN_MAG record.
Value cs_field(const char* name) {
    // The field is read at evaluation, so one block follows the record pointer through the whole
    // walk. Only the pointer to the name is captured, hence the name must be a literal or other
    // static text.
    return cs_block([name] { return db::field_value(cs_stan_mag(), name); });
}

// Reads the variable at evaluation, so a column shows what zrob_dane_inw last stored for the
// current record. The name is kept as a pointer here too.
Value cs_var(const char* name) {
    return cs_block([name] { return memvar::value(name); });
}

// Builds a character column definition from the real field width, so the column follows the
// table's structure. A width of 20 without a picker gives "1c20 ;".
std::string cs_width_def(db::WorkArea& w, const char* field, const char* picker = "") {
    return "1c" + padr(std::to_string(db::field_width(w, field)), 3) + ";" + picker;
}

// The seek key of the card of the goods and warehouse of the current record (order 4).
std::string cs_card_key() {
    // Built from the current record's goods and warehouse, so it must be taken before the record
    // pointer moves. It gives the card's key from a lot as well as from the card itself.
    db::WorkArea& s = cs_stan_mag();
    return goods_wh_key(kCardFilt, db::field_text(s, "material"),
                        static_cast<int>(db::field_num(s, "magazyn")));
}

// The order is fixed: przygotuj_inw pairs these names by index with its price captions. A name
// added or moved here needs the same change there.
const char* const kCsPriceVars[] = {"_cena_1",  "_cena_2",   "_cena_3",   "_cena_1b",
                                  "_cena_2b", "_cena_3b",  "_ncena_1",  "_ncena_2",
                                  "_ncena_3", "_ncena_1b", "_ncena_2b", "_ncena_3b"};

// Declared as private variables by kopia_gen and filled for each record by zrob_dane_inw, so a
// name has to be spelled the same in all three places.
const char* const kCsRowVars[] = {"_gr_towarowa", "_minimum", "_jm",       "_uwagi",
                                "_grupa",       "_waluta",  "_sww",      "_czy_brut",
                                "_narzut",      "_plu",     "_nazwa_fis", "_dzial",
                                "_cenaspfisk",  "_pkwiu",   "_marza1",   "_marza2",
                                "_marza3"};

}  // namespace

// Appends the generator's columns to three parallel arrays: values, definitions and captions. An
// argument that is not an array is replaced by an empty one, while an existing array keeps its
// content and grows.
bool przygotuj_inw(Value& wartosci, Value& typy, Value& naglowki, bool lBilans) {
    for (Value* v : {&wartosci, &typy, &naglowki})
        if (!v->is_array()) *v = Value::array();
    db::WorkArea& s = cs_stan_mag();
    db::WorkArea& jm = inw::table("jm");
    db::WorkArea& grupy = inw::table("grupy");
    const bool sp_ceny = !price_history();
    // The one place that adds a column, so the three arrays keep equal lengths and the same index
    // means the same column in each.
    auto col = [&](Value value, std::string def, const char* caption) {
        wartosci.arr().push_back(std::move(value));
        typy.arr().push_back(Value(std::move(def)));
        naglowki.arr().push_back(Value(caption));
    };
    col(cs_field("material"), "1c13 ;daj_view_mat ( \"\", 1 )", "Skro`t towaru");
    col(cs_field("nazwa_mat"), "1c40 ;daj_view_mat ( \"\", 2 )", "Nazwa towaru");
    // The purchase price is shown except for an opening balance with price history. The stock
    // quantity column below has exactly the opposite condition, so one of the two is present in
    // every case.
    if (sp_ceny || !lBilans)
        col(cs_block([] { return Value(e_round(db::field_num(cs_stan_mag(), "cena"), 2), 13, 2); }),
            "1n132;", "Cena zakupu");
    col(cs_field("magazyn"), "1n3  ;wyb_mag (\"wybor\")$", "Numer magazynu");
    col(cs_var("_jm"), cs_width_def(jm, "nazwa", "slownik_jm()"), "J.m.");
    if (lBilans && !sp_ceny) col(cs_field("ilosc"), "1n135;$", "Ilos`c` wg stanu mag.");
    col(cs_var("_uwagi"), cs_width_def(s, "uwagi"), "Uwagi");
    col(cs_var("_grupa"), "1s1", "Grupa");
    col(cs_var("_waluta"), "1c3  ;", "Waluta");
    col(cs_var("_vat"), "1c10  ;", "Stawka podatku VAT");
    col(cs_var("_ry_staw"), "1n 41;$", "Stawka ryczal`tu");
    col(cs_var("_sww"), "1c20 ;", "SWW");
    const char* price_captions[] = {"Cena sprzedax`y 1 NETTO",      "Cena sprzedax`y 2 NETTO",
                                    "Cena sprzedax`y 3 NETTO",      "Cena sprzedax`y 1 BRUTTO",
                                    "Cena sprzedax`y 2 BRUTTO",     "Cena sprzedax`y 3 BRUTTO",
                                    "Cena sp. 1 NETTO z narzutem",  "Cena sp. 2 NETTO z narzutem",
                                    "Cena sp. 3 NETTO z narzutem",  "Cena sp. 1 BRUTTO z narzutem",
                                    "Cena sp. 2 BRUTTO z narzutem", "Cena sp. 3 BRUTTO z narzutem"};
    // Index i ties variable to caption: 0 to 2 are net prices, 3 to 5 gross, 6 to 8 net with
    // markup and 9 to 11 gross with markup.
    for (int i = 0; i < 12; ++i) col(cs_var(kCsPriceVars[i]), "1n132;$", price_captions[i]);
    col(cs_var("_czy_brut"), "1l1", "Czy cena sp. BRUTTO ?");
    col(cs_var("_narzut"), "1n 62;$", "Procent narzutu");
    // The PLU and fiscal columns exist only with price history; kopia_gen offers its PLU and
    // fiscal name keys and orderings under the same condition.
    if (!sp_ceny) {
        col(cs_var("_plu"), cs_width_def(s, "plu"), "PLU");
        col(cs_var("_nazwa_fis"), cs_width_def(s, "nazwa_fis"), "Nazwa fiskalna towaru");
        col(cs_var("_dzial"), cs_width_def(s, "dzial"), "Nr dzial`u fiskalnego");
        col(cs_var("_cenaspfisk"), cs_width_def(s, "cenaspfisk"), "Nr fiskalnej ceny sp.");
    }
    col(cs_var("_minimum"), "1n135;$", "Ilos`c` minimalna");
    col(cs_var("_marza1"), "1n 62;$", "Procent marx`y dla ceny sprzedax`y 1");
    col(cs_var("_marza2"), "1n 62;$", "Procent marx`y dla ceny sprzedax`y 2");
    col(cs_var("_marza3"), "1n 62;$", "Procent marx`y dla ceny sprzedax`y 3");
    col(cs_var("_gr_towarowa"),
        cs_width_def(grupy, "nazwa", "ViewGroups( \"wybor\", .f., NIL, .t. )"), "Grupa towarowa");
    col(cs_var("_pkwiu"), "1c18 ;SlowPKWiUg()", "PKWiU");
    return true;
}

// Fills the variables behind the cs_var columns for the current record. When lots are walked the
// data is taken from the card, so the function first moves there and returns to the lot at its
// end.
bool zrob_dane_inw(bool lBilans) {
    db::WorkArea& s = cs_stan_mag();
    const bool lot = price_history() && !lBilans;
    // Held by pointer because the position is saved only for a lot, yet the restoring must wait
    // until the end of the function: all the reads below are meant for the card.
    std::unique_ptr<db::KeepArea> keep;
    if (lot) {
        const std::string key = cs_card_key();
        keep = std::make_unique<db::KeepArea>(&s, db::KeepArea::kOrderRecord);
        s.set_order(kOrderGoodsWh);
        s.seek(Value(key));  // a lot without its card reads the blank fields at the end
    }
    memvar::assign("_minimum", db::field_value(s, "minimum"));
    memvar::assign("_jm", Value(suite::jm_nazwa(db::field_value(s, "jm"))));
    memvar::assign("_uwagi", db::field_value(s, "uwagi"));
    memvar::assign("_grupa", db::field_value(s, "grupa"));
    const std::string waluta = db::field_text(s, "waluta");
    // A foreign currency is kept only on a record marked aktualny. "EUR" without the mark becomes
    // "PLN", with it stays "EUR"; "PLN" and "PLZ" pass unchanged either way.
    memvar::assign("_waluta",
               !db::field_value(s, "aktualny").as_log(false) && waluta != "PLN" && waluta != "PLZ"
                   ? Value("PLN")
                   : Value(waluta));
    memvar::assign("_sww", db::field_value(s, "sww"));
    memvar::assign("_czy_brut", db::field_value(s, "czy_brut"));
    memvar::assign("_narzut", db::field_value(s, "narzut"));
    memvar::assign("_plu", db::field_value(s, "plu"));
    memvar::assign("_nazwa_fis", db::field_value(s, "nazwa_fis"));
    memvar::assign("_dzial", db::field_value(s, "dzial"));
    memvar::assign("_cenaspfisk", db::field_value(s, "cenaspfisk"));
    memvar::assign("_pkwiu", db::field_value(s, "pkwiu"));
    memvar::assign("_marza1", db::field_value(s, "marza1"));
    memvar::assign("_marza2", db::field_value(s, "marza2"));
    memvar::assign("_marza3", db::field_value(s, "marza3"));
    memvar::assign("_vat", Value(suite::getopsptu(db::field_value(s, "vat_symbol"))));
    {
        // Without a date in pik_data the year stays 0, and ry_staw1 is called with that.
        const Value* d = memvar::find("pik_data");
        int y = 0, m = 0, day = 0;
        if (d && d->is_date()) split_date(d->date(), y, m, day);
        memvar::assign("_ry_staw", documents::ry_staw1(db::field_num(s, "ryczalt"), y));
    }
    const Value brutto = db::field_value(s, "czy_brut");
    const char* fields[] = {"cena1", "cena2", "cena3"};
    // Each stored price yields four variables. cena1 gives _cena_1 and _cena_1b, net and gross as
    // csp_obl works them out from the record's czy_brut mark, then _ncena_1 and _ncena_1b with the
    // markup applied to each of those two results.
    for (int i = 0; i < 3; ++i) {
        const double p = db::field_num(s, fields[i]);
        const double net = documents::csp_obl(p, Value("n"), Value(true), brutto);
        const double gross = documents::csp_obl(p, Value("b"), Value(true), brutto);
        const std::string k = std::to_string(i + 1);
        memvar::assign("_cena_" + k, Value(net, 13, 2));
        memvar::assign("_cena_" + k + "b", Value(gross, 13, 2));
        memvar::assign("_ncena_" + k, Value(documents::csp_znarzut(net), 13, 2));
        memvar::assign("_ncena_" + k + "b", Value(documents::csp_znarzut(gross), 13, 2));
    }
    memvar::assign("_gr_towarowa", Value(goods::gr_towarowa(db::field_text(s, "material"))));
    return true;
}

// Gives the goods name for 1, the fiscal name for 2 and the PLU for 3, and an empty value for
// another number. With price history the field comes from the card, so a lot can be selected by
// data held there.
Value daj_synt_inw(int nCo) {
    const char* field = nCo == 1 ? "nazwa_mat" : nCo == 2 ? "nazwa_fis" : nCo == 3 ? "plu" : nullptr;
    if (!field) return Value();
    db::WorkArea& s = cs_stan_mag();
    if (!price_history()) return db::field_value(s, field);
    const std::string key = cs_card_key();
    // The returned value is read before this guard is destroyed, so the caller gets the card's
    // field while the table goes back to the record being walked.
    db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
    s.set_order(kOrderGoodsWh);
    s.seek(Value(key));  // no card: the blank value at the table's end
    return db::field_value(s, field);
}

// Writes the current STAN_MAG record as a work row. Unless nJakAkt is 2, a record whose goods,
// warehouse and price are already on the document is passed over. The result is true in both
// cases, so it does not tell whether a row was added.
bool zapisz_towar_inw(bool czy_il, Value& nIleDod, const Value& vat) {
    db::WorkArea& s = cs_stan_mag();
    if (memvar::num("nJakAkt") != 2) {
        db::WorkArea& t = inw::table("tymczas");
        // A row the operator has deleted must not count as already present, or its goods could not
        // be added again.
        detail::DeletedHidden hidden;
        db::KeepArea keep(&t, db::KeepArea::kOrderRecord);
        t.set_order(2);
        // The same fixed-width key that rek_z_poz seeks in order 2. The price is part of it, so
        // the same goods in the same warehouse at 2.00 and at 2.50 count as two different entries.
        const std::string key = text::_pl(db::field_text(s, "material")) +
                                str(db::field_num(s, "magazyn"), 3) +
                                str(db::field_num(s, "cena"), 13, 2);
        if (t.seek(Value(key))) return true;
    }
    add_rek_tymczas("stan_mag", czy_il, Value(), &nIleDod, vat);
    return true;
}

namespace {

// The row writer's append with the run's additional-line counter.
void cs_append(bool czy_il, const Value& vat) {
    // zapisz_towar_inw changes its counter through a reference, while the run keeps it in a memory
    // variable. It is therefore read, passed and stored back, so the next append continues from
    // it.
    Value counter = memvar::value("nIleDod");
    zapisz_towar_inw(czy_il, counter, vat);
    memvar::assign("nIleDod", counter);
}

}  // namespace

// Turns one chosen record into work rows by one of three routes: the lots of a card, a single lot,
// or the card itself. The result is true even when nothing is written, so a skipped record is not
// reported as a failure.
bool wpisz_towar_inw(bool lBilans, bool czy_il) {
    db::WorkArea& s = cs_stan_mag();
    const std::string grupa = db::field_text(s, "grupa");
    // Group "u" marks services, as the T_Glob list in kopia_gen shows; they are left out of the
    // count.
    if (grupa == "u") return true;
    const std::string material = db::field_text(s, "material");
    const int magazyn = static_cast<int>(db::field_num(s, "magazyn"));
    if (price_history() && lBilans) {
        // On this route a record of typ_rec 2 that lists components in skladniki gives no rows,
        // neither for itself nor for its lots.
        if (db::field_num(s, "typ_rec") == 2 && !alltrim(db::field_text(s, "skladniki")).empty())
            return true;
        // The VAT symbol is taken while the card is still current; the loop below moves to the
        // lots, whose rows all receive the card's symbol.
        const Value vat = db::field_value(s, "vat_symbol");
        const uint32_t card = s.recno();
        db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
        s.set_order(kOrderGoodsWh);
        const std::string lots = suite::branch_key() + std::string(kAnalyticFilt);
        bool any = false;
        // Each lot is the current record while it is appended, so the row is written from the lot.
        // A card with lots at 2.00 and 2.50 yields two rows. The walk ends at the first record of
        // another branch, kind, goods or warehouse.
        for (bool f = s.seek(Value(goods_wh_key(kAnalyticFilt, material, magazyn))); f && !s.eof();
             s.skip(1)) {
            if (db::field_text(s, "przeds") + db::field_text(s, "zaklad") +
                        db::field_text(s, "filt") !=
                    lots ||
                db::field_text(s, "material") != material ||
                static_cast<int>(db::field_num(s, "magazyn")) != magazyn)
                break;
            any = true;
            cs_append(czy_il, vat);
        }
        // The append works on the current record, so the card must be current again before it is
        // written in place of its missing lots.
        s.go_to(card);
        if (!any) cs_append(czy_il, vat);
        return true;
    }
    if (price_history()) {
        Value vat;
        bool found = false;
        {
            // The inner block ends before the append, which puts the table back on the lot.
            // Without that the row would be written from the card, when only its VAT symbol is
            // wanted.
            db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
            s.set_order(kOrderGoodsWh);
            found = s.seek(Value(goods_wh_key(kCardFilt, material, magazyn)));
            if (found) vat = db::field_value(s, "vat_symbol");
        }
        if (found) cs_append(czy_il, vat);  // a lot without its card is not copied
        return true;
    }
    // Without price history the walked record is the card, so it supplies both the row and its VAT
    // symbol.
    cs_append(czy_il, db::field_value(s, "vat_symbol"));
    return true;
}

// Edits r_jakakt, which przed_wyk_inw reads when the run starts: 1 asks the operator then, 2 adds
// only new goods, 3 adds all.
bool par_gen_inw() {
    Value choice(memvar::num("r_jakakt", 1), 1, 0);
    const Value colours = term::k_set_zestaw(Value(38));
    {
        tk::WindowGuard window(tk::_rozwin(-2, 10, 8, 13, 69,
                                           "Parametr dotycza`cy dodawania powtarzaja`cych sie` "
                                           "towaro`w",
                                           Value(38)));
        term::devpos(12, 12);
        term::devout(text::_p("Sposo`b dodawania pozycji na dokumecie:"));
        tk::StatlineGuard help(std::string("F2-Lista,") + char(24) + char(25) +
                               "-Wybo`r pozycji," + char(27) + char(26) +
                               "SPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie");
        const Value texts = Value::array(
            {Value(" Po zapytaniu "), Value(" Tylko nowe   "), Value(" Wszystkie    ")});
        int field = 1;
        // The choice is offered again until inc_opcje reports the end of the editing.
        do {
            tk::wybor_op(12, 51, choice, texts);
        } while (!tk::inc_opcje(field, 1, 3));
    }
    // The edit is made on a copy, so leaving with Esc keeps the former setting.
    if (term::lastkey() != term::K_ESC) memvar::assign("r_jakakt", Value(choice.as_num(1), 1, 0));
    term::k_set_zestaw(colours);
    return true;
}

// Settles nJakAkt for the run, where 1 means only new goods and 2 means all. A false result means
// the operator has refused.
bool przed_wyk_inw() {
    const int r_jakakt = static_cast<int>(memvar::num("r_jakakt", 1));
    if (r_jakakt == 1) {
        const int b = tk::_alert(Value("Okres`l sposo`b dodawania nowych towaro`w na dokument:"),
                                 Value::array({Value("Tylko nowe"), Value("Wszystkie"),
                                               Value("Rezygnacja")}),
                                 3);
        // Besides the resignation button, this also covers an answer that belongs to no button.
        if (b != 1 && b != 2) return false;
        memvar::assign("nJakAkt", Value(b));
        return true;
    }
    if (!tk::decyzja(true, Value("Chcesz dodac` nowe pozycje do inwentaryzacji ?"))) return false;
    // The stored parameter has the extra "ask" position in front, so it is shifted by one: 2
    // becomes 1, only new, and 3 becomes 2, all.
    memvar::assign("nJakAkt", Value(r_jakakt - 1));
    return true;
}

// The number shown is the record count of the whole work table, so rows that were there before
// this copy are included.
bool po_wyk_inw() {
    db::WorkArea& t = inw::table("tymczas");
    tk::kom3(Value::array({Value("Towary z magazynu zostal`y zapisane na inwentaryzacje`."),
                           Value("Liczba towaro`w na dokumencie: " +
                                 std::to_string(t.table().record_count()))}),
             0, 0, 0);
    return true;
}

// Sets up the private variables, keys, orderings and columns, then hands them to the generator,
// which calls back into the functions above. lBilans is the opening-balance mark. The result is
// true also when the tables could not be opened and nothing was copied.
bool kopia_gen(bool lBilans) {
    const bool czy_il = tk::decyzja(false, Value("Czy kopiowac` pole ILOS`C` ?"));
    db::WorkArea& s = cs_stan_mag();
    db::AreaGuard selected(db::areas().current_area());
    db::KeepArea keep_s(&s, db::KeepArea::kOrderRecord);
    const bool sp_ceny = !price_history();
    // Cards are walked without price history or for an opening balance, otherwise lots. The start
    // key and the range condition given to the generator both use this value and have to agree.
    const std::string filt = sp_ceny || lBilans ? std::string(kCardFilt) : std::string(kAnalyticFilt);

    // The callbacks find their data by variable name, so these declarations must stay alive until
    // the generator returns; the scope removes them when the function ends.
    memvar::PrivateScope scope;
    scope.declare("kod", Value(1));
    scope.declare("T_Glob", Value::array({Value::array(
                                {Value("mMaterial`  "), Value("tTowar h.  "), Value("uUsl`uga    "),
                                 Value("wWyro`b g.  "), Value("oOpakowanie")})}));
    scope.declare("_vat", Value("  "));
    scope.declare("_ry_staw", Value(0));
    for (const char* n : kCsPriceVars) scope.declare(n);
    for (const char* n : kCsRowVars) scope.declare(n);
    {
        // daj_lp_dod is called with the work table in order 4, as kopiuj_inw does it, and the
        // former order and record come back straight after.
        db::KeepArea keep_t(&inw::table("tymczas"), db::KeepArea::kOrderRecord);
        inw::table("tymczas").set_order(4);
        scope.declare("nIleDod", Value(daj_lp_dod()));
    }
    scope.declare("r_jakakt", Value(1));
    scope.declare("nJakAkt", Value(1));
    scope.declare("sio_gen", Value(true));
    scope.declare("extension", Value(".KT3"));

    Value pola = Value::array(), nazwy = Value::array();
    // Caption and value are added together, so the selection keys and their names keep the same
    // index.
    auto key_field = [&](const char* caption, Value value) {
        nazwy.arr().push_back(Value(caption));
        pola.arr().push_back(std::move(value));
    };
    key_field("Grupa", cs_block([] { return Value(goods::jaka_grupa(db::field_text(cs_stan_mag(), "grupa"))); }));
    key_field("Magazyn", cs_field("magazyn"));
    key_field("Material`", cs_field("material"));
    // The same condition as for the price column in przygotuj_inw, so the price can be a selection
    // key only where it is also shown.
    if (sp_ceny || !lBilans)
        key_field("Cena zakupu",
                  cs_block([] { return Value(e_round(db::field_num(cs_stan_mag(), "cena"), 2), 13, 2); }));
    key_field("Nazwa material`u", cs_block([] { return daj_synt_inw(1); }));
    if (!sp_ceny) {
        key_field("PLU", cs_block([] { return daj_synt_inw(3); }));
        key_field("Nazwa fiskalna", cs_block([] { return daj_synt_inw(2); }));
    }
    Value porz = Value::array(), orders = Value::array();
    // Each caption is paired with a block giving an order number of STAN_MAG. The number is not
    // the position in the list: the first caption gives order 5.
    auto order = [&](const char* caption, int n) {
        porz.arr().push_back(Value(caption));
        orders.arr().push_back(cs_block([n] { return Value(n); }));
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

    // The units table gives the width of the unit column; a station that has it open already
    // keeps it open after the copy.
    if (!db::_open_set("RYCZ_STA | JM", "SS")) return true;
    // Declared outside the window's block, so the tables are closed only after the generator has
    // finished with them.
    struct CloseRates {
        ~CloseRates() { db::_close_set("RYCZ_STA"); }
    } close_rates;
    {
        tk::WindowGuard window(tk::_rozwin(2, 0, 0, 22, 79,
                                           "Kopiowanie towaro`w na dokument inwentaryzacji",
                                           Value(32)));
        inw::Note note("przygotowanie danych...");
        Value wartosci = Value::array(), typy = Value::array(), naglowki = Value::array();
        // Has to follow the opening of the set, because the unit column takes its width from the
        // jm table.
        przygotuj_inw(wartosci, typy, naglowki, lBilans);
        db::areas().select_area(s.number());
        s.set_order(2);
        // Either table may be closed at this station; one that is not open is passed over.
        for (const char* alias : {"grupy", "matgrupy"})
            if (db::WorkArea* w = db::areas().find(alias)) w->set_order(2);
        note.close();

        // The generator takes its arguments by position. Places 1, 17 and 18 are left as empty
        // values, so an entry must not be moved up to close a gap.
        std::vector<Value> args(23);
        args[0] = Value("Kopiowanie towaro`w na dokument inwentaryzacji");
        args[2] = wartosci;
        args[3] = typy;
        args[4] = naglowki;
        args[5] = orders;
        args[6] = porz;
        args[7] = pola;
        args[8] = nazwy;
        args[9] = cs_block(
            [filt] { return Value(text::_pl(suite::stock_scope_key(cs_stan_mag(), filt))); });
        // Ends the range begun by the key above: a record of another branch or another filt no
        // longer belongs to the walk.
        args[10] = cs_block([filt] {
            db::WorkArea& r = cs_stan_mag();
            return Value(db::field_text(r, "przeds") == suite::przeds() &&
                         db::field_text(r, "zaklad") == suite::zaklad() &&
                         db::field_text(r, "filt") == filt);
        });
        // Prepares the variables of the current record for display and conditions, while the next
        // block writes that record to the work table.
        args[11] = cs_block([lBilans] { return Value(zrob_dane_inw(lBilans)); });
        args[12] = cs_block([lBilans, czy_il] { return Value(wpisz_towar_inw(lBilans, czy_il)); });
        args[13] = Value(true);
        args[14] = cs_block([] { return Value(przed_wyk_inw()); });
        args[15] = cs_block([] { return Value(po_wyk_inw()); });
        args[16] = cs_block([] {
            db::WorkArea& r = cs_stan_mag();
            return Value("Towar: " + text::_p(db::field_text(r, "material")) + " " +
                         str(db::field_num(r, "magazyn"), 3));
        });
        args[19] = Value("Brak towaro`w w bazie !");
        args[20] = Value::array({Value("Par.dod.")});
        args[21] = Value::array({cs_block([] { return Value(par_gen_inw()); })});
        // Names the variable that par_gen_inw edits under the "Par.dod." entry.
        args[22] = Value::array({Value("r_jakakt")});
        tk::gen(args);
    }
    const int rows = static_cast<int>(memvar::num("_DefRows", term::maxrow() + 1));
    term::devpos(rows - 5, 52);
    term::devout(transform(memvar::value("suma_wart"), "999 999 999 999.99"),
                 term::k_bold(Value(0), Value(38)));
    return true;
}

namespace {
// A missing argument, or one that is not logical, counts as false, that is, an ordinary
// stocktaking and not an opening balance.
const expr::Registrar reg_kopia_gen("KOPIA_GEN", [](expr::Args& a) {
    return Value(kopia_gen(a.size() > 0 && a[0].is_log() && a[0].log()));
});
}  // namespace

}  // namespace stock
