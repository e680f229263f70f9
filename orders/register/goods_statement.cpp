// The ordered-goods statement: the operator chooses orders of one kind in the selection
// generator, the quantities of their items are summed per goods code, price and warehouse into
// the process's work table `zam_tow`, and the table is printed through the report generator
// with the price list's columns read from each row's goods card.
#include <filesystem>
#include <string>
#include <vector>

#include "goods/list/list.h"
#include "orders/register/register.h"
#include "orders/reservations/holds.h"
#include "platform/core/dates.h"
#include "platform/core/memfile.h"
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
#include "platform/suite/classification.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/current.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/folders.h"
#include "platform/suite/nip.h"
#include "platform/suite/operators.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/gen_select.h"
#include "platform/toolkit/generuj.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "stock/reports/reports.h"
#include "stock/stock.h"

using namespace platform;

namespace orders {

namespace {

// The index key in zrob_bazke spells this alias out in its text, so renaming it here means
// changing that expression too.
constexpr const char* kZamTow = "zam_tow";
// A row's quantity adds the items of many orders: it holds 14 whole digits and a sign, past any
// one item's width, so that no sum stops the run half-way.
constexpr int kSumWidth = 20;
// The order is fixed by the loop in daj_dan_c_zam, which works out the kind of price from the
// position: three net, three gross, then the same six for the _ncena_ names.
constexpr const char* kZtPrices[] = {"_cena_1",  "_cena_2",   "_cena_3",   "_cena_1b",
                                     "_cena_2b", "_cena_3b",  "_ncena_1",  "_ncena_2",
                                     "_ncena_3", "_ncena_1b", "_ncena_2b", "_ncena_3b"};

db::WorkArea* zt_find(const char* alias) {
    return db::areas().find(alias);
}

// Gives nil when the area is not open, stands at its end or lacks the field, so a report column
// can be evaluated without a matching record. The area is looked up at each call, not held from
// when the column was built.
Value zt_fv(const char* alias, const char* field) {
    db::WorkArea* w = zt_find(alias);
    if (!w || w->eof() || !db::has_field(*w, field)) return Value();
    return db::field_value(*w, field);
}

std::string zt_ft(const char* alias, const char* field) {
    const Value v = zt_fv(alias, field);
    return v.is_char() ? v.str() : std::string();
}

double zt_fn(const char* alias, const char* field) {
    const Value v = zt_fv(alias, field);
    return v.is_num() ? v.num() : 0;
}

// Gives the field's width as three characters for a column definition, so 30 becomes "30 ". A
// table that is not open or a missing field counts as 10.
std::string zt_width(const char* alias, const char* field) {
    db::WorkArea* w = zt_find(alias);
    const int n = w && db::has_field(*w, field) ? db::field_width(*w, field) : 10;
    return padr(std::to_string(n), 3);
}

// The work table's key of an item or a row: goods code, price, warehouse.
std::string zt_row_key(const std::string& material, double cena, double magazyn) {
    // Must yield exactly what the index expression in zrob_bazke yields, or dod_il_tow would miss
    // existing rows and append duplicates. The parts take 13, 13 and 3 characters: a price of 12.5
    // becomes "12.50" behind eight spaces, warehouse 1 becomes "1" behind two.
    return text::_pl(padr(material, 13) + str(cena, 13, 2) + str(magazyn, 3, 0));
}

// Moves the customers area to the customer of the current order. The kontrahe columns read
// whatever record that area stands on, so this has to run for an order before they do. With either
// area closed it does nothing.
void zt_seek_customer() {
    db::WorkArea* k = zt_find("kontrahe");
    db::WorkArea* n = zt_find("naglowek");
    if (!k || !n) return;
    k->set_order(1);
    k->seek(Value(suite::przeds() + db::field_text(*n, "kontrahent")));
}

}  // namespace

// Fills three parallel lists for the selection generator: value blocks, column definitions and
// captions. An argument that is already an array is appended to, anything else is replaced by a
// new one. The field widths are read here, so the customers table should be open before the call.
void przyg_tab1(Value& wartosci, Value& typy, Value& naglowki) {
    for (Value* a : {&wartosci, &typy, &naglowki})
        if (!a->is_array()) *a = Value::array();
    // The only way an entry gets in: one push to each list keeps the three aligned by position.
    // The block is merely stored and reads the record that is current when the generator evaluates
    // it.
    auto add = [&](const std::string& def, const std::string& caption,
                   std::function<Value()> value) {
        wartosci.arr().push_back(rez::block(std::move(value)));
        typy.arr().push_back(Value(def));
        naglowki.arr().push_back(Value(caption));
    };
    // Captured by value in the blocks below, because they are evaluated after this function has
    // returned and its locals are gone.
    auto r2 = [](double v) { return Value(e_round(v, 2)); };
    add("1c15 ;", "Nr zam.", [] { return zt_fv("naglowek", "nr_dowodu"); });
    add("1d10", "Data wystawienia zam.", [] { return zt_fv("naglowek", "data_dok"); });
    add("1d10", "Termin realizacji zam.", [] { return zt_fv("naglowek", "data_plat"); });
    add("1d10", "Data realizacji zam.", [] { return zt_fv("naglowek", "data_wpl"); });
    // The status goes out as a one-digit text to match the leading character of the T_Glob entries
    // declared in dr_tow_zam: status 3 gives "3", as in "3Zrealizowany".
    add("1s1", "Realizacja zam.", [] { return Value(str(zt_fn("naglowek", "status"), 1, 0)); });
    add("1n152;", "SUMA wartos`ci NETTO dla dok.",
        [r2] { return r2(zt_fn("naglowek", "wartosc")); });
    add("1n152;", "SUMA podatku VAT dla dok.",
        [r2] { return r2(zt_fn("naglowek", "kw_podatku")); });
    // Net and tax are added first and rounded once, so 100.00 and 23.00 give 123.00.
    add("1n152;", "SUMA wartos`ci BRUTTO dla dok.",
        [r2] { return r2(zt_fn("naglowek", "wartosc") + zt_fn("naglowek", "kw_podatku")); });
    add("1n152;", "Bonifikata ogo`lna dla dok.",
        [r2] { return r2(zt_fn("naglowek", "bonifik_n")); });
    add("1c40 ;", "Uwagi", [] { return Value(text::_p(zt_ft("naglowek", "uwagi"))); });
    add("1c10 ;DajKontr(1)", "Skro`t kontrahenta", [] { return zt_fv("kontrahe", "skrot"); });
    add("1c70 ;DajKontr(2)", "Nazwa kontrahenta", [] { return zt_fv("kontrahe", "nazwa"); });
    add("1n152;$", "Limit nalex`nos`ci", [] { return zt_fv("kontrahe", "limit_z"); });
    add("1c1  ;DajKontr(11)", "Nr grupy kontrahenta", [] { return zt_fv("kontrahe", "grupa"); });
    add("1c" + zt_width("kontrahe", "miasto") + ";DajKontr ( 3 )", "Miasto kontrahenta",
        [] { return zt_fv("kontrahe", "miasto"); });
    add("1c" + zt_width("kontrahe", "ulica") + ";DajKontr ( 4 )", "Ulica kontrahenta",
        [] { return zt_fv("kontrahe", "ulica"); });
    add("1c" + zt_width("kontrahe", "nr_d") + ";DajKontr ( 5 )", "Nr domu kontrahenta",
        [] { return zt_fv("kontrahe", "nr_d"); });
    add("1c" + zt_width("kontrahe", "nr_m") + ";DajKontr ( 6 )", "Nr mieszkania kontrahenta",
        [] { return zt_fv("kontrahe", "nr_m"); });
    add("1c" + zt_width("kontrahe", "kod") + platform::suite::customers::kPostCodeColumnPicture +
            ";DajKontr ( 7 )",
        "Kod pocztowy kontrahenta", [] { return zt_fv("kontrahe", "kod"); });
    add("1c" + zt_width("kontrahe", "poczta") + ";DajKontr ( 8 )", "Poczta kontrahenta",
        [] { return zt_fv("kontrahe", "poczta"); });
    add("1c13 Daj_nip(kontrahe->nip,.t.);DajKontr(9)", "NIP kontrahenta",
        [] { return Value(suite::daj_nip(zt_ft("kontrahe", "nip"))); });
    add("1c15 ;DajKontr(10)", "REGON kontrahenta", [] { return zt_fv("kontrahe", "regon"); });
    add("1c5  ;", "Skrytka", [] { return zt_fv("kontrahe", "skrytka"); });
    add("1c15 Daj_nip(kontrahe->nip,.t.,.t.);DajKontr(27)", "NIP UE kontrahenta",
        [] { return Value(suite::daj_nip(zt_ft("kontrahe", "nip"), true)); });
    add("1c  2;DajKontr(40)", "Kod kraju kontrahenta",
        [] { return zt_fv("kontrahe", "kod_kraju"); });
}

// Creates the work table and its index, and leaves the table open under its alias. The path comes
// back through naz_bazka for del_bazka to use later. The caller's area is selected again on every
// path, and each failure removes the table file before returning false.
bool zrob_bazke(std::string& naz_bazka) {
    const int selected = db::areas().current_area();
    // The process name is part of the file name, so processes with different names sharing the
    // folder do not use the same table.
    naz_bazka = fs::map_path(fs::join(db::przeds_path(), fs::nazwa_procesu() + "u"));
    auto row = [](const char* name, const char* type, double width, double dec) {
        return Value::array({Value(name), Value(type), Value(width), Value(dec)});
    };
    // A table still open from an earlier run is closed first, since its files are about to be
    // replaced. The old index file is erased so that the new tag is not added beside outdated
    // ones.
    if (db::_test_open(kZamTow)) db::_close_only(kZamTow);
    fs::ferase(naz_bazka + ".cdx");
    if (!db::create_dbf(naz_bazka, kZamTow,
                        Value::array({row("MATERIAL", "C", 13, 0), row("CENA", "N", 13, 2),
                                      row("MAGAZYN", "N", 3, 0), row("ILOSC", "N", kSumWidth, 5)}))) {
        // A failed creation may still have left the alias open, so it is closed before the file is
        // erased.
        if (db::_test_open(kZamTow)) db::_close_only(kZamTow);
        fs::ferase(naz_bazka + ".dbf");
        db::areas().select_area(selected);
        return false;
    }
    db::WorkArea* t = zt_find(kZamTow);
    if (!t) {
        tk::kom3(Value::array({Value("Bl`a`d otwarcia bazy tymczasowej ZAM_TOW."),
                               Value("Biex`a`ca operacja nie jest mox`liwa !")}),
                 0, 0, 10);
        fs::ferase(naz_bazka + ".dbf");
        db::areas().select_area(selected);
        return false;
    }
    // Building the index can throw. The handler turns that into the same false as the other
    // failures, closing the table before erasing its files.
    try {
        db::IndexOnSpec s;
        s.tag = "jeden";
        // The counterpart of zt_row_key: same fields, same widths, same order and the same outer
        // conversion. The two have to be changed together.
        s.key_expr =
            "_pl( zam_tow->material + str( zam_tow->cena, 13, 2 ) + "
            "str( zam_tow->magazyn, 3 ))";
        // Deleted rows stay out of the index, so a seek cannot land on one.
        s.for_expr = "! DELETED()";
        db::ord_create(*t, naz_bazka, s);
        t->set_order(1);
    } catch (const std::exception&) {
        db::_close_only(kZamTow);
        fs::ferase(naz_bazka + ".cdx");
        fs::ferase(naz_bazka + ".dbf");
        db::areas().select_area(selected);
        return false;
    }
    db::areas().select_area(selected);
    return true;
}

// Closes the table before erasing its two files. It can be called when the table is already
// closed, and returns true in either case.
bool del_bazka(const std::string& naz_bazka) {
    if (db::_test_open(kZamTow)) db::_close_only(kZamTow);
    fs::ferase(naz_bazka + ".dbf");
    fs::ferase(naz_bazka + ".cdx");
    return true;
}

// Empties the work table before a run of the generator, so that sums from an earlier run are not
// carried over. The save and restore around it put the area's state back afterwards.
bool przed_wyk_zam() {
    db::WorkArea* t = zt_find(kZamTow);
    if (!t) return true;
    Value saved;
    db::zap_obszar(saved, kZamTow, 1);
    t->table().zap();
    t->go_top();
    db::odtw_obszar(saved);
    return true;
}

// Adds the items of the order on which naglowek stands to the work table, one row per goods code,
// price and warehouse. The result steers the generator: false ends the run, as it does when one of
// the three tables is not open.
bool dod_il_tow() {
    db::WorkArea* n = zt_find("naglowek");
    db::WorkArea* p = zt_find("pozycje");
    db::WorkArea* t = zt_find(kZamTow);
    if (!n || !p || !t) return false;
    bool result = false;
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    // Links the order to its items. It is kept in a local because the loop compares it with every
    // item to find where the order ends.
    const std::string odnosnik = db::field_text(*n, "odnosnik");
    p->set_order(1);
    // The search starts at item 1, written as "1" behind four spaces. The loop then walks on in
    // index order until the order reference, zaklad or przeds changes.
    if (p->seek(Value(przeds + zaklad + odnosnik + str(1, 5, 0)))) {
        for (; !p->eof() && db::field_text(*p, "odnosnik") == odnosnik &&
               db::field_text(*p, "zaklad") == zaklad && db::field_text(*p, "przeds") == przeds;
             p->skip()) {
            const std::string material = db::field_text(*p, "material");
            const double cena = db::field_num(*p, "cena");
            const double magazyn = db::field_num(*p, "magazyn");
            const double ilosc = db::field_num(*p, "ilosc");
            // Relies on order 1 of the work table being active. Items of 5 and 7 with the same
            // code, price and warehouse end as one row of 12; a different price for the same goods
            // starts a second row.
            if (t->seek(Value(zt_row_key(material, cena, magazyn)))) {
                db::put_field(*t, "ilosc", Value(db::field_num(*t, "ilosc") + ilosc, kSumWidth, 5));
                t->table().flush_record();
                result = true;
                continue;
            }
            if (!t->append_blank()) break;
            // The price and warehouse are stored with the widths used in the key, so the next item
            // with the same three values finds this row.
            db::put_field(*t, "material", Value(material));
            db::put_field(*t, "magazyn", Value(magazyn, 3, 0));
            db::put_field(*t, "cena", Value(cena, 13, 2));
            db::put_field(*t, "ilosc", Value(ilosc, kSumWidth, 5));
            t->table().flush_record();
            result = true;
        }
    } else {
        // The question asks whether to stop, so the answer is negated: yes returns false and ends
        // the run, no returns true and lets the generator go on to the next order.
        result = !tk::decyzja(true, Value("Przerwac` dzial`anie generatora?"), 0, 0,
                              Value::array({Value("Nie znaleziono pozycji dokumentu: " +
                                                  db::field_text(*n, "dokument") + ", nr " +
                                                  alltrim(db::field_text(*n, "nr_dowodu")))}));
    }
    return result;
}

// Prepares one row of the printout: finds the goods card for the current work-table row and sets
// _vat and the twelve price variables. Those are private variables of dr_tow_dr, so it is meant to
// run while that function is active.
void daj_dan_c_zam() {
    double kurs = 0;
    db::WorkArea* m = zt_find("stan_mag");
    db::WorkArea* t = zt_find(kZamTow);
    if (!m || !t) return;
    // In the register with price history the card of a goods item and warehouse is priced 0,
    // whatever price the order's line carries (an order to a supplier carries its purchase price).
    const double cena = memvar::log("sp_ceny", false) ? db::field_num(*t, "cena") : 0.0;
    // The price is part of the card's key, which is why the 0 chosen above matters: without price
    // history, a row priced 12.50 is still looked up under "0.00".
    const std::string key = text::_pl(suite::przeds() + suite::zaklad() + "11" +
                                      padr(db::field_text(*t, "material"), 13) + str(cena, 13, 2) +
                                      str(db::field_num(*t, "magazyn"), 3, 0));
    m->seek(Value(key));
    // A row without a card gets a blank rate of two spaces, which also replaces the rate left by
    // the row before.
    memvar::assign("_vat", Value(m->eof() ? std::string("  ")
                                          : suite::getopsptu(db::field_value(*m, "vat_symbol"))));
    // The tests run in this order on purpose: a card must exist before its currency is read, and
    // the rate is read only after the currency lookup has succeeded. Otherwise kurs stays 0.
    if (!m->eof() && zt_find("waluty") &&
        suite::currency::dobra_wal(Value(today()), true, db::field_text(*m, "waluta")))
        kurs = db::field_num(*zt_find("waluty"), "kurs_wal_s");
    // The position gives the kind of price. For i = 10, 10 % 6 is 4, so "b"; 10 % 3 + 1 is 2; and
    // 10 is at least 6. That fills _ncena_2b.
    for (int i = 0; i < 12; ++i) {
        const char* rodzaj = i % 6 < 3 ? "n" : "b";
        const std::string sp = std::to_string(i % 3 + 1);
        // Each variable is set even without a card, to 0, so prices of the previous row cannot
        // show up in this one.
        memvar::assign(kZtPrices[i],
                       Value(m->eof() ? 0.0 : stock::daj_cenke(rodzaj, i >= 6, sp, kurs), 13, 2));
    }
}

// Prints the work table through the report generator. It needs zam_tow already filled and open,
// which dr_tow_zam sees to, and returns true whether or not anything was printed.
bool dr_tow_dr() {
    const bool sp_ceny = memvar::log("sp_ceny", false);
    const bool sp_pkwiu = platform::suite::classified_by_pkwiu();
    // Builds a column block that reads the goods card only when evaluated. The field name is held
    // as a pointer, so it must outlive the block, as the literals below do.
    auto card = [](const char* field) {
        return rez::block([field] { return zt_fv("stan_mag", field); });
    };
    const Value list = Value::array({
        rez::block([] { return Value(goods::jaka_grupa(zt_ft("stan_mag", "grupa"))); }),
        card("magazyn"),
        card("material"),
        card("nazwa_mat"),
        card("plu"),
        card("nazwa_fis"),
        card("kodpaskowy"),
        card(sp_pkwiu ? "pkwiu" : "sww"),
        card("uwagi"),
    });
    // Nine captions for the nine blocks above, matched by position. The classification column
    // switches its caption on the same flag as its field.
    const Value captions =
        Value::array({Value("Grupa"), Value("Magazyn"), Value("Towar"), Value("Nazwa towaru"),
                      Value("PLU"), Value("Nazwa fiskalna"), Value("Kod kreskowy"),
                      Value(sp_pkwiu ? "PKWiU" : "SWW"), Value("Uwagi")});
    const std::string ordering = std::string("Towaru") + (sp_ceny ? ", ceny" : "") + " i magazynu";
    // Declared before the columns are built and kept until the function returns, so the variables
    // exist throughout the report. Those assigned by daj_dan_c_zam are all among them.
    memvar::PrivateScope scope;
    scope.declare("_vat", Value("  "));
    scope.declare("akt_w", Value(""));
    for (const char* v : kZtPrices) scope.declare(v);
    scope.declare("kod", Value(1));
    scope.declare("extension", Value(".SZT"));
    scope.declare(
        "T_Glob",
        Value::array({Value::array({Value("mMaterial`"), Value("tTowar h."), Value("uUsl`uga  "),
                                    Value("wWyro`b g."), Value("oOpakow. ")})}));
    scope.declare("md_ilosc", Value(0));
    scope.declare("aDoddane", Value::array());
    if (suite::blokada(1)) return true;
    Value wartosci = Value::array(), typy = Value::array(), naglowki = Value::array();
    Value saved;
    {
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych...")));
        const std::string md = suite::settings_file("MD", suite::przeds(), suite::zaklad());
        // Without a settings file md_ilosc keeps the 0 declared above; with one, the restored
        // number is reduced to a whole number.
        if (fs::file(md)) {
            restore_memvars(fs::map_path(md), true);
            memvar::assign("md_ilosc", Value(e_int(memvar::num("md_ilosc"))));
        }
        db::zap_obszar(saved, "STAN_MAG", 2);
        if (db::WorkArea* t = zt_find(kZamTow)) db::areas().select_area(t->number());
        stock::przyg_cen(wartosci, typy, naglowki, false, true, nullptr);
    }
    // Set up only after the area's state has been saved. It refers to saved, which is declared
    // earlier and therefore still exists when the destructor runs.
    struct Restore {
        Value& saved;
        ~Restore() { db::odtw_obszar(saved); }
    } restore{saved};
    // The report walks the work table, so that area is selected again whatever przyg_cen left
    // current.
    if (db::WorkArea* t = zt_find(kZamTow)) db::areas().select_area(t->number());
    // The arguments go by position and those not set stay nil. The positions differ from the ones
    // dr_tow_zam fills for tk::gen: the title is at 6 here and at 0 there.
    std::vector<Value> a(22);
    a[0] = Value(7);
    a[2] = wartosci;
    a[3] = typy;
    a[4] = naglowki;
    a[6] = Value("Towary zamo`wione - wydruk");
    a[7] = Value::array({rez::block([] {
        if (db::WorkArea* t = zt_find(kZamTow)) t->set_order(1);
        return Value(1);
    })});
    a[8] = Value::array({Value(ordering)});
    a[9] = list;
    a[10] = captions;
    a[11] = rez::block([] { return Value(""); });
    a[12] = rez::block([] { return Value(true); });
    a[13] = Value(sp_ceny ? "  1  2  3  4  6  5" : "  1  2  3  5  4");
    // Puts the goods card on the row being printed. The list columns and the prices read the card,
    // not the work table, and would otherwise show the goods of another row.
    a[14] = rez::block([] {
        daj_dan_c_zam();
        return Value();
    });
    // Takes the goods code from the work table, so the text is filled in even for a row that has
    // no card.
    a[21] =
        rez::block([] { return Value(text::_p("Skro`t towaru: ") + zt_ft(kZamTow, "material")); });
    tk::generuj(a);
    return true;
}

// Runs in two stages: the selection generator passes each chosen order to dod_il_tow, which sums
// into the work table, and dr_tow_dr then prints the result. The work table exists only for the
// duration of this call.
void dr_tow_zam(const std::string& symbol) {
    // Padded to three characters because it is compared below with the full field text: "ZK" has
    // to become "ZK " to match.
    const std::string co = padr(symbol, 3);
    memvar::PrivateScope scope;
    scope.declare("sio_gen", Value(true));
    scope.declare("kod", Value(1));
    scope.declare(
        "T_Glob",
        Value::array({Value::array({Value("0Zwykl`y        "), Value("1Niedopuszczony "),
                                    Value("2Dopuszczony    "), Value("3Zrealizowany   ")})}));
    scope.declare("extension", Value(".ZT0"));
    Value saved;
    std::string base;
    bool made = false;
    Value wartosci = Value::array(), typy = Value::array(), naglowki = Value::array();
    {
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
        db::zap_obszar(saved, "NAGLOWEK", 1);
        if (db::WorkArea* p = zt_find("pozycje")) p->set_order(1);
        made = zrob_bazke(base);
        if (made) {
            db::WorkArea* n = zt_find("naglowek");
            db::areas().select_area(n->number());
            // The scope keeps the header table to the current przeds and zaklad; the filter
            // repeats that test and also drops records whose aktualny flag is off.
            const Value scope_key(suite::przeds() + suite::zaklad());
            db::db_set_scope(*n, 255, scope_key);
            n->set_filter(
                "naglowek->przeds+naglowek->zaklad==p_przds+p_zkld "
                ".and.naglowek->aktualny == .t.");
            n->go_top();
            przyg_tab1(wartosci, typy, naglowki);
            // Discards keys pressed during the preparation, so they are not taken as answers by
            // the generator's first screen.
            term::clear_keyboard();
        }
    }
    // Stands before the test of made, so the header table's state is restored even when the work
    // table could not be created.
    struct Restore {
        Value& saved;
        ~Restore() { db::odtw_obszar(saved); }
    } restore{saved};
    if (!made) return;
    // Being declared last, it is destroyed first: the work table is closed and erased before the
    // header area is restored.
    struct Drop {
        const std::string& base;
        ~Drop() { del_bazka(base); }
    } drop{base};
    // Serves twice: as the key at which the generator starts and, in the next block, as the
    // condition for going on. The first order of another kind ends the pass.
    const std::string start = suite::przeds() + suite::zaklad() + co;
    auto dok = [](const char* field) {
        return rez::block([field] { return zt_fv("naglowek", field); });
    };
    std::vector<Value> a(22);
    a[0] = Value("Zestawienie towaro`w zamo`wionych");
    a[2] = wartosci;
    a[3] = typy;
    a[4] = naglowki;
    a[5] = Value::array({rez::block([] {
        if (db::WorkArea* n = zt_find("naglowek")) n->set_order(1);
        return Value(1);
    })});
    a[6] = Value::array({Value("Daty")});
    // The order of the columns matters: the fourth one moves the customers area, and the three
    // after it only read from there. The seven captions below follow the same order.
    a[7] = Value::array({
        dok("dokument"),
        dok("data_dok"),
        dok("nr_dowodu"),
        // The order's customer, on which the columns after this one read it too.
        rez::block([] {
            zt_seek_customer();
            return zt_fv("kontrahe", "skrot");
        }),
        rez::block([] { return Value(left(zt_ft("kontrahe", "nazwa"), 60) + " ..."); }),
        rez::block([] {
            return Value(
                left(alltrim(zt_ft("kontrahe", "miasto")) + ", " + zt_ft("kontrahe", "ulica"), 24) +
                "..");
        }),
        rez::block([] { return Value(suite::daj_nip(zt_ft("kontrahe", "nip"))); }),
    });
    a[8] = Value::array({Value("Dokument"), Value("Data"), Value("Nr dokumentu"), Value("Skro`t"),
                         Value("Nazwa kontrahenta"), Value("Adres kontrahenta"), Value("NIP")});
    a[9] = rez::block([start] { return Value(start); });
    a[10] = rez::block([start] {
        return Value(zt_ft("naglowek", "przeds") + zt_ft("naglowek", "zaklad") +
                         zt_ft("naglowek", "dokument") ==
                     start);
    });
    // Finds the order's customer without relying on the list columns, so the kontrahe values set
    // up by przyg_tab1 belong to the order being handled.
    a[11] = rez::block([] {
        zt_seek_customer();
        return Value();
    });
    // A false action ends the run: the orders after it add nothing.
    bool stopped = false;
    // Both blocks share the local flag by reference and so are valid only until this function
    // returns. Once dod_il_tow has returned false, later calls answer false without touching the
    // work table.
    a[12] = rez::block([&stopped] {
        if (stopped) return Value(false);
        stopped = !dod_il_tow();
        return Value(!stopped);
    });
    a[13] = Value(true);
    // Every run starts afresh: a stop of the run before does not stop this one.
    a[14] = rez::block([&stopped] {
        stopped = false;
        // Emptying the table belongs to each new start: without it, a second run over the same
        // orders would turn a sum of 12 into 24.
        return Value(przed_wyk_zam());
    });
    a[16] = rez::block([] {
        return Value("Dok.: " + zt_ft("naglowek", "dokument") + " " +
                     zt_ft("naglowek", "nr_dowodu"));
    });
    a[19] = Value("Brak dokumento`w \"" + co + "\" w bazie!");
    tk::gen(a);
    // Called while the work table is still open; its removal waits until this function returns.
    // The printout declares its own kod, extension and T_Glob, which cover those of this function
    // meanwhile.
    dr_tow_dr();
}

namespace {
const expr::Registrar reg_dr_tow_zam("DR_TOW_ZAM", [](expr::Args& a) {
    dr_tow_zam(a[0].as_str());
    return Value(true);
});
}  // namespace

}  // namespace orders
