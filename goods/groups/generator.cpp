// The standard goods columns of the selection generators (with the values computed per goods
// card) and the generator that assigns the chosen goods cards to the current group, with its
// run report: the start check shared with the price-list, repricing and VAT-rate generators,
// one report line per card and the closing counts.
//
// A goods item is never made a member of one group twice; under sp_gr_unik 1 a goods item in
// another group is refused, under 2 the operator decides per item, under 3 it is added.
#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "documents/documents.h"
#include "goods/goods.h"
#include "goods/groups/groups.h"
#include "goods/groups/groups_internal.h"
#include "goods/hooks.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/gen_select.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace goods {
namespace groups_detail {

// Adapts a function without arguments to the block form the generator calls. The arguments passed
// to the block are dropped, so the function must reach the current card by itself. The function is
// copied into the block; whatever it captured by reference must still exist when the block runs.
Value block(std::function<Value()> fn) {
    return Value(expr::make_block([fn](std::span<Value>) { return fn(); }));
}

// The initializers are positional: horizontal, vertical, padded separator, then left, middle and
// right pieces of the top, inner and bottom rules. Both sets use one character per piece, so the
// column widths hold with p_graf on or off.
Frame frame() {
    if (memvar::log("p_graf")) {
        auto c = [](int n) { return std::string(1, static_cast<char>(n)); };
        return {c(196), c(179), " " + c(179) + " ",
                c(218), c(194), c(191),
                c(195), c(197), c(180),
                c(192), c(193), c(217)};
    }
    return {"-", "|", " | ", "/", "-", "\\", "|", "+", "|", "\\", "-", "/"};
}

// Draws one horizontal line of the report table. The widths are the cell widths between the
// vertical bars: for {8, 15, 9} the result is 8 + 15 + 9 filler characters plus 4 joints, 36 in
// all. The right-hand piece is added after the last cell, so an empty list gives only the left
// one.
std::string rule(const Frame& f, const std::vector<int>& widths, const std::string& left,
                 const std::string& tee, const std::string& right) {
    std::string r = left;
    for (size_t i = 0; i < widths.size(); ++i) {
        r += replicate(f.h, widths[i]);
        r += i + 1 < widths.size() ? tee : right;
    }
    return r;
}

// Element 0 of header_footer is the list of header lines, as built by daj_nag_stop. When no device
// is chosen the short circuit skips dev_open, and nothing is printed. False means there is no
// report, which the later report calls tolerate by testing the device themselves.
bool open_report(const Value& header_footer, const std::string& title) {
    if (tk::wyb_urz(title) == tk::Device::None || !tk::dev_open()) return false;
    for (const Value& l : header_footer.arr()[0].arr()) tk::dev_linia(Value(text::_p(l.str())));
    return true;
}

// Drops the line silently when no device is open, so the assigning code can report each card
// without knowing whether the operator chose a printout. The text is printed as it stands; callers
// convert the Polish marks first.
void report_line(const std::string& line) {
    if (tk::dev_is_open()) tk::dev_linia(Value(line));
}

// Prints element 1 of header_footer, the closing counts, and only then closes the device. It does
// nothing when the report was never opened.
void close_report(const Value& header_footer) {
    if (!tk::dev_is_open()) return;
    for (const Value& l : header_footer.arr()[1].arr()) tk::dev_linia(Value(text::_p(l.str())));
    tk::dev_close();
}

}  // namespace groups_detail

using namespace groups_detail;

namespace {

// Looks the stock area up on each call and returns it on whatever record it stands at. The blocks
// built below therefore follow the generator from card to card.
db::WorkArea& card() {
    return need("ZR_DAN_GEN", "stan_mag");
}

// Reads the field when the block is evaluated, not when it is built. Only the pointer to the name
// is captured, so pass a string literal or another string that outlives the block.
Value card_field(const char* name) {
    return block([name] { return db::field_value(card(), name); });
}

}  // namespace

namespace groups_detail {

// Declares the variables that zr_dan_gen fills and the column blocks read by name. It has to run
// before the generator starts, and the scope must stay alive for the whole run, because the values
// travel between those functions only through these names.
void declare_goods_privates(memvar::PrivateScope& scope) {
    scope.declare("kod", Value(1.0));
    scope.declare("T_Glob", Value::array({Value::array(
                                {Value("mMaterial`  "), Value("tTowar h.  "), Value("uUsl`uga    "),
                                 Value("wWyro`b got."), Value("oOpakowanie")})}));
    // Ten blanks match the width 10 of the VAT rate column in kol_tow_gen.
    scope.declare("_vat", Value(space(10)));
    scope.declare("_ry_staw", Value(0.0));
    for (const char* n : {"_cena_zak", "_cena_1", "_cena_2", "_cena_3", "_cena_1b", "_cena_2b",
                          "_cena_3b", "_ncena_1", "_ncena_2", "_ncena_3", "_ncena_1b", "_ncena_2b",
                          "_ncena_3b", "_gr_towarowa"})
        scope.declare(n);
}

// Builds the part of the generator's argument list that does not depend on the target. Slots are
// counted from 0; the caller still has to fill the title (0), the three column arrays (2 to 4) and
// the run blocks (12 to 15), as gr_gen_tow does.
std::vector<Value> goods_gen_args() {
    std::vector<Value> a(20);
    // The two lists are paired by position: the first caption belongs to order 5, the second to
    // order 6, the last to order 8. Adding or moving an order means changing both lists in the
    // same place.
    Array orders, order_names;
    for (int o : {5, 6, 4, 3, 1, 7, 8})
        orders.push_back(block([o] { return Value(static_cast<double>(o)); }));
    for (const char* n : {"Magazynu i material`u", "Magazynu i nazwy material`u",
                          "Materialu i magazynu", "Nazwy material`u i magazynu",
                          "Grupy (m/t/u/w/o) i material`u", "PLU", "Nazwy fiskalnej"})
        order_names.push_back(Value(n));
    a[5] = Value::array(orders);
    a[6] = Value::array(order_names);
    // Six browse columns, matched by position with the six headings in slot 8.
    a[7] = Value::array({block([] { return Value(jaka_grupa(db::field_text(card(), "grupa"))); }),
                         card_field("magazyn"), card_field("material"), card_field("nazwa_mat"),
                         card_field("plu"), card_field("nazwa_fis")});
    a[8] = Value::array({Value("Grupa"), Value("Magazyn"), Value("Material`"),
                         Value("Nazwa material`u"), Value("PLU"), Value("Nazwa fiskalna")});
    a[9] = block([] { return Value(suite::stock_scope_key(card(), "11")); });
    // Captured by value, so the filter keeps comparing cards with the company and branch that were
    // current when the arguments were built.
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    // A card belongs to the selection only when the company, the branch and filt all match; the
    // same "11" goes into the scope key of slot 9, so the two must be changed together.
    a[10] = block([przeds, zaklad] {
        db::WorkArea& c = card();
        return Value(db::field_text(c, "przeds") == przeds &&
                     db::field_text(c, "zaklad") == zaklad && db::field_text(c, "filt") == "11");
    });
    // Recomputes the private values for the card the stock area stands on. The columns made with
    // private_value show the previous card's figures if this has not run after a move.
    a[11] = block([] { return Value(zr_dan_gen()); });
    a[16] = block([] {
        db::WorkArea& c = card();
        return Value("Towar: " + text::_p(db::field_text(c, "material")) + " " +
                     str(db::field_num(c, "magazyn"), 3, 0));
    });
    a[19] = Value("Brak towaro`w w bazie !");
    return a;
}

}  // namespace groups_detail

namespace {

// Like card_field, but for a computed value: the variable is looked up by name at evaluation time,
// so the result is whatever zr_dan_gen stored last.
Value private_value(const char* name) {
    return block([name] { return memvar::value(name); });
}

// "1c" + a field's width padded to 3 + ";" + the dictionary.
std::string width_def(db::WorkArea& w, const char* field, const std::string& dictionary = {}) {
    // A field 40 wide gives "1c40 ;", and one 4 wide with slownik_jm() gives "1c4  ;slownik_jm()";
    // the padding keeps the semicolon at the same position for widths of one to three digits.
    return "1c" + padr(std::to_string(db::field_width(w, field)), 3) + ";" + dictionary;
}

// Report variant of a run: A (collector, application 8), B (groups, price lists, plain
// collectors) or C (other priced collectors).
char variant(double mode) {
    // Returns before the collector area is looked up, so runs for groups and price lists do not
    // need kole_urz.
    if (mode < 3) return 'B';
    const double app = db::field_num(need("DAJ_NAG_STOP", "kole_urz"), "aplikacja");
    if (app < 6) return 'B';
    return app == 8 ? 'A' : 'C';
}

std::string count6(double n) {
    return str(n, 6, 0);
}

}  // namespace

// Appends the goods columns to three parallel arrays: value block, type definition and caption,
// where one index describes one column. Entries already in the arrays stay in front. The areas
// stan_mag, jm and grupy must be available, because some widths are taken from their fields. The
// result is always true.
bool kol_tow_gen(Array& wartosci, Array& typy, Array& naglowki, bool lDodDane) {
    db::WorkArea& s = need("KOL_TOW_GEN", "stan_mag");
    db::WorkArea& jm = need("KOL_TOW_GEN", "jm");
    db::WorkArea& g = need("KOL_TOW_GEN", "grupy");
    const bool ceny = memvar::log("sp_ceny");
    struct Col {
        const char* caption;
        std::string def;
        Value value;
    };
    std::vector<Col> cols = {
        {"Skro`t towaru", "1c13 ;daj_view_mat ( \"\", 1 )", card_field("material")},
        {"Nazwa towaru", "1c40 ;daj_view_mat ( \"\", 2 )", card_field("nazwa_mat")},
        {"Numer magazynu", "1n3  ;wyb_mag (\"wybor\")$", card_field("magazyn")},
        {"J.m.", width_def(jm, "nazwa", "slownik_jm()"),
         block([] { return Value(suite::jm_nazwa(db::field_value(card(), "jm"))); })},
        {"Ilos`c` wg stanu mag.", "1n135;$", card_field("ilosc")},
        {"Uwagi", width_def(s, "uwagi"), card_field("uwagi")},
        {"Grupa", "1s1", card_field("grupa")},
        {"Waluta", "1c3  ;", block([] {
             db::WorkArea& c = card();
             const std::string waluta = db::field_text(c, "waluta");
             if (!db::field_value(c, "aktualny").as_log() && waluta != "PLN" && waluta != "PLZ")
                 return Value("PLN");
             return Value(waluta);
         })},
        {"Stawka podatku VAT", "1c10  ;dajStVat()", private_value("_vat")},
        {"Stawka ryczal`tu", "1n 41;$", private_value("_ry_staw")},
        {"SWW", "1c20 ;", card_field("sww")},
    };
    // Only the purchase price depends on sp_ceny; zr_dan_gen computes it under the same condition,
    // so the two tests belong together. The sale prices below are offered in either case.
    if (ceny) cols.push_back({"Cena zakupu", "1n132;$", private_value("_cena_zak")});
    const char* prices[][2] = {{"Cena sprzedax`y 1 NETTO", "_cena_1"},
                               {"Cena sprzedax`y 2 NETTO", "_cena_2"},
                               {"Cena sprzedax`y 3 NETTO", "_cena_3"},
                               {"Cena sprzedax`y 1 BRUTTO", "_cena_1b"},
                               {"Cena sprzedax`y 2 BRUTTO", "_cena_2b"},
                               {"Cena sprzedax`y 3 BRUTTO", "_cena_3b"},
                               {"Cena sp. 1 NETTO z narzutem", "_ncena_1"},
                               {"Cena sp. 2 NETTO z narzutem", "_ncena_2"},
                               {"Cena sp. 3 NETTO z narzutem", "_ncena_3"},
                               {"Cena sp. 1 BRUTTO z narzutem", "_ncena_1b"},
                               {"Cena sp. 2 BRUTTO z narzutem", "_ncena_2b"},
                               {"Cena sp. 3 BRUTTO z narzutem", "_ncena_3b"}};
    for (const auto& p : prices) cols.push_back({p[0], "1n132;$", private_value(p[1])});
    std::vector<Col> rest = {
        {"Selekcja zbiorowa wg nr magazyno`w", "1c3  ;@",
         block([] { return Value(str(db::field_num(card(), "magazyn"), 3, 0)); })},
        {"Czy cena sp. BRUTTO ?", "1l1", card_field("czy_brut")},
        {"Procent narzutu", "1n 62;$", card_field("narzut")},
        {"PLU", width_def(s, "plu"), card_field("plu")},
        {"Nazwa fiskalna towaru", width_def(s, "nazwa_fis"), card_field("nazwa_fis")},
        {"Nr dzial`u fiskalnego", width_def(s, "dzial"), card_field("dzial")},
        {"Nr fiskalnej ceny sp.", width_def(s, "cenaspfisk"), card_field("cenaspfisk")},
        {"Ilos`c` minimalna", "1n135;$", card_field("minimum")},
        {"Procent marx`y dla ceny sprzedax`y 1", "1n 62;$", card_field("marza1")},
        {"Procent marx`y dla ceny sprzedax`y 2", "1n 62;$", card_field("marza2")},
        {"Procent marx`y dla ceny sprzedax`y 3", "1n 62;$", card_field("marza3")},
        {"Grupa towarowa", width_def(g, "nazwa", "ViewGroups( \"wybor\", .f., NIL, .t. )"),
         private_value("_gr_towarowa")},
        {"PKWiU", "1c18 ;SlowPKWiUg()", card_field("pkwiu")},
        {"Kod kreskowy", "1c30 ;", card_field("kodpaskowy")},
    };
    // The columns are collected in three steps so that the optional purchase price falls between
    // SWW and the sale prices; the order of cols is the order of the resulting columns.
    cols.insert(cols.end(), rest.begin(), rest.end());
    for (const Col& c : cols) {
        wartosci.push_back(c.value);
        typy.push_back(Value(c.def));
        naglowki.push_back(Value(c.caption));
    }
    if (lDodDane) {
        // One column per goods additional data, described in the caller's private aDodDane.
        Value vw = Value::array(std::move(wartosci)), vt = Value::array(std::move(typy)),
              vn = Value::array(std::move(naglowki));
        // Stands in for aDodDane when the caller declared no such variable, so that md_prz_kol
        // still gets an array.
        Value own = Value::array({});
        Value* dod = memvar::find("aDodDane");
        md_prz_kol(vw, vt, vn, dod ? *dod : own);
        wartosci = std::move(vw.arr());
        typy = std::move(vt.arr());
        naglowki = std::move(vn.arr());
    }
    return true;
}

// Fills the private variables from the stock card the area stands on, for the selection columns to
// read. It needs the names from declare_goods_privates and returns true in every case.
bool zr_dan_gen() {
    db::WorkArea& s = card();
    memvar::assign("_vat", Value(suite::getopsptu(db::field_value(s, "vat_symbol"))));
    // The flat rate is looked up for the accounting year, so the same card can show another rate
    // after a change of year.
    memvar::assign("_ry_staw",
                   documents::ry_staw1(db::field_num(s, "ryczalt"), val(accounting_year())));
    if (memvar::log("sp_ceny"))
        memvar::assign("_cena_zak", Value(e_round(db::field_num(s, "cena"), 2)));
    const Value brutto = db::field_value(s, "czy_brut");
    const char* suffix[] = {"1", "2", "3"};
    // Each pass turns one base price into four variables. For i = 0, field cena1 gives _cena_1
    // (net), _cena_1b (gross) and the marked-up _ncena_1 and _ncena_1b. czy_brut is passed to both
    // conversions, and the markup is applied to the net and the gross figure separately.
    for (int i = 0; i < 3; ++i) {
        const double base = db::field_num(s, ("cena" + std::string(suffix[i])).c_str());
        const double net = documents::csp_obl(base, Value("n"), Value(true), brutto);
        const double gross = documents::csp_obl(base, Value("b"), Value(true), brutto);
        memvar::assign("_cena_" + std::string(suffix[i]), Value(net));
        memvar::assign("_cena_" + std::string(suffix[i]) + "b", Value(gross));
        memvar::assign("_ncena_" + std::string(suffix[i]), Value(documents::csp_znarzut(net)));
        memvar::assign("_ncena_" + std::string(suffix[i]) + "b",
                       Value(documents::csp_znarzut(gross)));
    }
    memvar::assign("_gr_towarowa", Value(gr_towarowa(db::field_text(s, "material"))));
    return true;
}

// Start check of a run. It warns when the run has no complete range and no marked goods, then lets
// the operator pick a price for a priced collector. False means the operator declined and the run
// must not start. Modes: 1 group, 2 price list, 3 collector, 4 prices, 5 VAT rates.
bool spr_selekcji(double nGrupCen) {
    const double mode = nGrupCen;
    bool result = true;
    // Both ends of the range are needed to skip the question: with only r_zakr_od filled and
    // nothing marked, the operator is still asked. A single marked item is enough to skip it.
    if ((memvar::text("r_zakr_od").empty() || memvar::text("r_zakr_do").empty()) &&
        memvar::text("g_tab_ozn").empty()) {
        // With no range and no marks, an empty r_selekcji means that nothing narrows the run, so
        // the texts speak of all goods. With a selection condition they speak of the chosen goods
        // instead.
        const bool all = memvar::text("r_selekcji").empty();
        const std::string target = mode == 1 ? "grupy" : mode == 2 ? "cennika" : "kolektora";
        std::string fourth;
        if (!all)
            fourth = "Selekcja be`dzie przeprowadzona dla wszystkich towaro`w!";
        else if (mode == 5)
            fourth = "Spowoduje to zmiane` stawek VAT wszystkich towaro`w!";
        else if (mode == 4)
            fourth = "Spowoduje to zmiane` cen wszystkich towaro`w!";
        else
            fourth = "Spowoduje to przypisanie wszystkich towaro`w do " + target + "!";
        const Value lines = Value::array({Value("Nie okres`lono zakresu dzial`ania generatora"),
                                          Value("i  nie  zaznaczono  x`adnego  towaru."), Value(""),
                                          Value(fourth)});
        std::string question;
        if (mode == 5)
            question = std::string("Czy zmienic` stawki VAT ") +
                       (all ? "wszystkich" : "wybranych") + " towaro`w?";
        else if (mode == 4)
            question = std::string("Czy zmienic` ceny ") + (all ? "wszystkich" : "wybranych") +
                       " towaro`w?";
        else
            question = std::string("Czy przypisac` ") + (all ? "wszystkie" : "wybrane") +
                       " towary do " + target + "?";
        result = tk::decyzja(false, Value(question), 0, 0, lines);
    }
    // Reached only after consent, so a declined run shows no price menu and leaves ktora_cena as
    // it was.
    if (result && mode == 3) {
        const double app = db::field_num(need("SPR_SELEKCJI", "kole_urz"), "aplikacja");
        if (app >= 6 && app <= 8) {
            std::vector<std::string> rows;
            for (const char* k : above::kl_rodzaje_cen()) rows.push_back(padr(text::_p(k), 24));
            tk::MenuOptions o;
            o.top = 4;
            o.left = 0;
            o.current = static_cast<int>(memvar::num("ktora_cena", 1));
            o.title = "Wybierz cene`";
            const int chosen = tk::menu(rows, o);
            // The choice is stored counted from 1, and a menu result of 0 becomes price 1.
            // dopisz_towar reads it back as a position in the prices of akolceny, so the menu rows
            // must keep the same order as those prices.
            memvar::assign("ktora_cena", Value(static_cast<double>(chosen == 0 ? 1 : chosen)));
        }
    }
    return result;
}

// Builds the header and the footer together and returns them as a pair of line lists. gr_gen_tow
// calls it twice: with zero counts for the header at the start, and with the final counts for the
// footer at the end. The record of the target group, price list or collector must be current,
// since its name is printed.
Value daj_nag_stop(double l_all, double l_jest, double l_niedopis, double nGrupCen) {
    const double mode = nGrupCen;
    const Frame f = frame();
    const char var = variant(mode);
    const bool ceny = memvar::log("sp_ceny");
    // Cell widths include the blanks of the separators: 8 is 7 digits and a blank, 15 is 13
    // characters with a blank on each side, 9 is 7 with two, and 42 is a blank and a status of 41.
    // Changing one means changing line_start, priced_line and finish_line too.
    std::vector<int> widths = {8, 15, 9};
    // A priced collector gets two extra cells, barcode and price, making six in all. Variant B
    // gets one, the purchase price, and only under sp_ceny.
    if (var != 'B' || ceny) widths.push_back(15);
    if (var != 'B') widths.push_back(15);
    widths.push_back(42);
    const std::string target = mode == 1 ? "grup." : mode == 2 ? "cenniko`w." : "kolektora.";
    Array head;
    head.push_back(Value(var == 'B'
                             ? "         Przypisywanie towaro`w do " + target
                             : std::string("         Przypisywanie towaro`w do kolektora.")));
    head.push_back(Value(""));
    if (mode == 1)
        head.push_back(Value("   Grupa:    " + alltrim(text::_p(db::field_text(
                                                   need("DAJ_NAG_STOP", "grupy"), "nazwa")))));
    else if (mode == 2)
        head.push_back(Value("    Cennik   " + alltrim(text::_p(db::field_text(
                                                   need("DAJ_NAG_STOP", "cennik"), "nazwa")))));
    else
        head.push_back(Value("  Kolektor:  " +
                             alltrim(db::field_text(need("DAJ_NAG_STOP", "kole_urz"), "nazwa"))));
    head.push_back(Value(" "));
    head.push_back(Value(rule(f, widths, f.tl, f.tt, f.tr)));
    std::string captions = f.v + "  L.p.  " + f.v + "     Towar     " + f.v + " Magazyn " + f.v;
    if (var == 'A') {
        const bool brutto =
            db::field_value(need("DAJ_NAG_STOP", "kole_urz"), "czy_brutto").as_log();
        captions += " Kod kreskowy  " + f.v +
                    padc(std::string("Cena ") + (brutto ? "BRUTTO" : "NETTO"), 15) + f.v;
    } else if (var == 'C') {
        captions += "  Kod paskowy  " + f.v + "     Cena      " + f.v;
    } else if (ceny) {
        captions += "  Cena zakupu  " + f.v;
    }
    captions += "        Przebieg przypisywania" + space(12) + f.v;
    head.push_back(Value(captions));
    head.push_back(Value(rule(f, widths, f.lt, f.x, f.rt)));

    // The successful assignments are not counted directly. With 10 report lines, 3 already present
    // and 1 failed, 10 - 3 - 1 = 6 are printed. This holds only while each line adds 1 to l_all
    // and at most 1 to one of the other two counts.
    const double assigned = l_all - l_jest - l_niedopis;
    const std::string who = mode == 1 ? " grupy," : mode == 2 ? " cennika," : " kolektora,";
    Array foot;
    foot.push_back(Value(rule(f, widths, f.bl, f.bt, f.br)));
    foot.push_back(Value(""));
    if (var == 'B')
        foot.push_back(Value("Liczba towaro`w, kto`re przypisano do " +
                             std::string(mode == 1   ? " grupy:        "
                                         : mode == 2 ? " cennika:      "
                                                     : " kolektora:    ") +
                             count6(assigned)));
    else
        foot.push_back(
            Value("Liczba towaro`w, kto`re przypisano do kolektora:    " + count6(assigned)));
    // The same count means different things: in a collector an existing record is rewritten with
    // current data, while an existing group or price-list assignment is left alone.
    if (mode >= 3) {
        foot.push_back(Value("Liczba towaro`w przypisanych do kolektora,"));
        foot.push_back(
            Value("kto`rym zaktualizowano dane:                       " + count6(l_jest)));
    } else {
        foot.push_back(Value("Liczba towaro`w, kto`rych nie przypisano do " + who));
        foot.push_back(
            Value("bo byl`y przypisane wczes`niej:                     " + count6(l_jest)));
    }
    if (var == 'A')
        foot.push_back(Value("Liczba towaro`w, kto`rych nie przypisano do  kolektora,"));
    else if (var == 'C')
        foot.push_back(Value("Liczba towaro`w, kto`rych nie przypisano do kolektora,"));
    else
        foot.push_back(Value("Liczba towaro`w, kto`rych nie przypisano do " + who));
    foot.push_back(
        Value("z powodu nieudanego zapisu na dysk:               " + count6(l_niedopis)));
    return Value::array({Value::array(head), Value::array(foot)});
}

namespace {

// The start of a report line: number, goods code and warehouse.
std::string line_start(const Frame& f, double n, const std::string& code, double magazyn) {
    return f.v + str(n, 7, 0) + f.sep + padr(text::_p(code), 13) + f.sep + str(magazyn, 7, 0) +
           f.sep;
}

// The line of a priced collector: barcode and price after the warehouse.
std::string priced_line(const Frame& f, double n, const std::string& code, double magazyn,
                        const std::string& kod, double cena) {
    return line_start(f, n, code, magazyn) + padr(kod, 13) + f.sep + str(cena, 13, 2) + f.sep;
}

// Closes the row with a status padded or cut to 41 characters and the right-hand bar, then hands
// it to report_line.
void finish_line(std::string line, const Frame& f, const std::string& status) {
    report_line(line + padr(text::_p(status), 41) + f.v);
}

// One KOLE_TOW record of the goods card (or of one of its additional barcodes).
void put_collector_record(db::WorkArea& k, db::WorkArea& s, const std::string& kod, double cena) {
    db::put_field(k, "zaklad", Value(suite::zaklad()));
    db::put_field(k, "material", db::field_value(s, "material"));
    db::put_field(k, "nazwa", db::field_value(s, "nazwa_mat"));
    db::put_field(k, "kod", Value(kod));
    db::put_field(k, "magazyn", db::field_value(s, "magazyn"));
    db::put_field(k, "cena", Value(cena));
}

// The goods card into the collector's goods list, then, for a priced collector, each of its
// additional barcodes in the warehouse.
void to_collector(const Frame& f, double& ile_wszystkich, double& ile_jest, double& ile_niedopis,
                  std::string line, bool priced, double cena) {
    db::WorkArea& s = card();
    db::WorkArea& k = need("DOPISZ_TOWAR", "kole_tow");
    const std::string code = db::field_text(s, "material");
    const double magazyn = db::field_num(s, "magazyn");
    // A plain collector is keyed by branch and goods code, a priced one also by warehouse and
    // barcode. The search uses the order in which the caller left kole_tow, and that order must
    // fit the key.
    std::string key = suite::zaklad() + code;
    if (priced) key += str(magazyn, 3, 0) + db::field_text(s, "kodpaskowy");
    std::string status;
    const double price = priced ? cena : 0;
    {
        // AppendedRecordHold takes no area, so the collector area has to be selected before a
        // record is added. The inner block ends the selection and the hold before the report line
        // is written.
        db::AreaGuard sel(k.number());
        if (k.seek(Value(text::_pl(key)))) {
            put_collector_record(k, s, db::field_text(s, "kodpaskowy"), price);
            status = "towar przypisany - rekord jux` istnieje";
            ile_jest += 1;
        } else if (const db::AppendedRecordHold added; added) {
            put_collector_record(k, s, db::field_text(s, "kodpaskowy"), price);
            status = "towar przypisany - nowy rekord";
        } else {
            status = "nieprzypisany - nie dodany rekord";
            ile_niedopis += 1;
        }
    }
    finish_line(line, f, status);
    if (!priced) return;
    db::WorkArea& b = need("DOPISZ_TOWAR", "kodykres");
    // Puts back the order and position of the barcode area on every way out, including the early
    // return when the goods item has no additional barcodes.
    db::KeepArea keep_b(&b, db::KeepArea::kOrderRecord);
    b.set_order(2);
    const std::string branch = branch_prefix();
    // Finds the first barcode of this goods item in this warehouse; the loop then walks forward
    // and stops at the first record where warehouse, code or branch differs.
    if (!b.seek(Value(text::_pl(branch + code + str(magazyn, 3, 0))))) return;
    db::KeepArea keep_k(&k, db::KeepArea::kOrderRecord);
    // The lookups in the loop go by branch and barcode, unlike the one for the card above, so the
    // collector needs another order here. keep_k restores the previous one, which the next card's
    // search relies on.
    k.set_order(3);
    for (; !b.eof(); b.skip(1)) {
        if (db::field_num(b, "magazyn") != magazyn || db::field_text(b, "material") != code ||
            db::field_text(b, "przeds") + db::field_text(b, "zaklad") != branch)
            break;
        // The total counts barcodes as well as cards: a card with two additional barcodes adds 3
        // to it and takes three report lines.
        ile_wszystkich += 1;
        // KOLE_TOW keeps a barcode in 13 characters: a longer one (a Code 128 code) is not
        // assigned, for its first 13 would be another code, perhaps another goods item's.
        const std::string whole = rtrim(db::field_text(b, "kodpaskowy"));
        const std::string kod = padr(whole, 13);
        const std::string bline = priced_line(f, ile_wszystkich, code, magazyn, kod, cena);
        bool append_failed = false;
        // The semaphore calls name no area, so the barcode area is selected before taking it and
        // again before releasing it.
        db::areas().select_area(b.number());
        if (whole.size() > 13) {
            status = "kod nieprzypisany - dl`ux`szy nix` 13 zn.";
            ile_niedopis += 1;
        } else if (!db::semaf_t()) {
            status = "niezalozona blokada semaforowa";
            ile_niedopis += 1;
        } else {
            {
                db::AreaGuard sel(k.number());
                if (k.seek(Value(text::_pl(suite::zaklad() + kod)))) {
                    status = "kod nieprzypisany - przypisanie istnieje";
                    ile_jest += 1;
                    put_collector_record(k, s, kod, cena);
                } else if (const db::AppendedRecordHold added; added) {
                    status = "kod przypisany - nowy wpis";
                    put_collector_record(k, s, kod, cena);
                } else {
                    status = "kod nieprzypisany - niedodany rekord";
                    ile_niedopis += 1;
                    // Set only when a record could not be added. The line is still reported, then
                    // the loop ends and the remaining barcodes of this card are neither tried nor
                    // counted. A barcode that is too long or a semaphore not obtained skips just
                    // that one.
                    append_failed = true;
                }
            }
            db::areas().select_area(b.number());
            db::semaf_f();
        }
        finish_line(bline, f, status);
        if (append_failed) break;
    }
}

}  // namespace

// Handles one chosen card: counts it, writes the assignment and prints its report line. It always
// returns true; a refusal or failed write shows only in the counters and in the status text, so
// the run continues with the next card.
bool dopisz_towar(double& ile_wszystkich, double& ile_jest, double& ile_niedopis, double npSkad) {
    db::WorkArea& s = card();
    const Frame f = frame();
    const std::string code = db::field_text(s, "material");
    const char var = variant(npSkad);
    if (var != 'B') {
        const std::array<double, 9> prices =
            above::akolceny(code, db::field_num(s, "magazyn"), Value());
        // Keeps the choice within the nine prices: 1 reads element 0, 9 reads element 8, and a
        // stray 0 or 12 becomes 1 or 9 instead of reading outside the array.
        const int kind = std::clamp(static_cast<int>(memvar::num("ktora_cena", 1)), 1, 9);
        const double cena = prices[static_cast<size_t>(kind - 1)];
        ile_wszystkich += 1;
        to_collector(f, ile_wszystkich, ile_jest, ile_niedopis,
                     priced_line(f, ile_wszystkich, code, db::field_num(s, "magazyn"),
                                 db::field_text(s, "kodpaskowy"), cena),
                     true, cena);
        return true;
    }
    ile_wszystkich += 1;
    std::string line = line_start(f, ile_wszystkich, code, db::field_num(s, "magazyn"));
    if (memvar::log("sp_ceny")) line += str(db::field_num(s, "cena"), 13, 2) + f.sep;
    // A collector of variant B: one record for the goods card with price 0 and no additional
    // barcodes.
    if (npSkad == 3) {
        to_collector(f, ile_wszystkich, ile_jest, ile_niedopis, line, false, 0);
        return true;
    }
    std::string status;
    if (npSkad == 1) {
        db::WorkArea& m = need("DOPISZ_TOWAR", "matgrupy");
        db::WorkArea& g = need("DOPISZ_TOWAR", "grupy");
        const std::string target = db::field_text(g, "grupa");
        db::KeepArea keep(&m, db::KeepArea::kOrderRecord);
        m.set_order(2);
        // Tells whether the goods item is in some group of the branch, not yet in which one. The
        // search needs order 2 of matgrupy, and keep puts the caller's order and record back.
        const bool in_some = m.seek(Value(branch_prefix() + text::_pl(code)));
        const double unik = memvar::num("sp_gr_unik");
        // An item in no group may always be added. One that is in a group passes straight away
        // under 3 and after consent under 2; with any other value of sp_gr_unik it is refused.
        bool may = !in_some || unik == 3;
        if (in_some && unik == 2)
            may = tk::decyzja(
                false, Value::array({Value("Pozycja: " + alltrim(code)),
                                     Value("jest jux` przypisana do grupy"),
                                     Value("Czy chcesz ponownie przypisac` go do grupy ?")}));
        bool already = false;
        // Consent or sp_gr_unik 3 does not allow a second entry in the same group, so the
        // memberships are searched for the target; the walk stops at the first match. An item in
        // group A is added to B under 3, but is refused when the target is A itself.
        if (may && in_some)
            for_each_membership(m, code, [&] {
                already = db::field_text(m, "grupa") == target;
                return !already;
            });
        if (may && !already) {
            if (append_membership(target, code)) {
                status = "towar przypisany";
            } else {
                status = "nieprzypisany - nie dodany rekord";
                ile_niedopis += 1;
            }
        } else {
            // Covers an item already in the target group, one barred by sp_gr_unik and one the
            // operator declined; all three count as already assigned.
            status = "nieprzypisany - przypisanie jux` istnieje";
            ile_jest += 1;
        }
    }
    line += padr(text::_p(status), 41) + f.v;
    report_line(line);
    return true;
}

// Runs the whole assignment: prepares the areas, variables, window and columns, hands the blocks
// to the generator and puts the areas back. A value that is not a number means mode 1, a goods
// group; other modes are titled as a collector.
bool gr_gen_tow(const Value& nSkad) {
    const double mode = nSkad.is_num() ? nSkad.num() : 1;
    db::WorkArea& s = need("GR_GEN_TOW", "stan_mag");
    db::WorkArea& m = need("GR_GEN_TOW", "matgrupy");
    // True only when the set was opened here, so one that was already open stays open at the end.
    // It must precede kol_tow_gen, which reads a field width from jm.
    const bool jm_opened = !db::_test_open("JM") && db::_open_set("JM", "S");
    db::KeepArea keep_s(&s, db::KeepArea::kAll);
    db::KeepArea keep_m(&m, db::KeepArea::kOrder);
    memvar::PrivateScope scope;
    declare_goods_privates(scope);
    scope.declare("npSkad", Value(mode));
    // The price used when spr_selekcji shows no menu.
    scope.declare("ktora_cena", Value(1.0));
    scope.declare("extension", Value(mode == 1 ? ".KT4" : ".KD1"));
    const std::string title = std::string("Przypisanie przedmioto`w obrotu do ") +
                              (mode == 1 ? "grupy towarowej" : "kolektora");
    const int rows = term::maxrow() + 1, cols = term::maxcol() + 1;
    tk::WindowGuard window(tk::_rozwin(2, 0, 0, rows - 3, cols - 1, title, Value(32.0)));
    Array wartosci, typy, naglowki;
    {
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych...")));
        kol_tow_gen(wartosci, typy, naglowki);
        s.set_order(memvar::log("sp_ceny") ? 2 : 3);
        m.set_order(2);
    }
    double n_all = 0, n_jest = 0, n_nieskas = 0;
    std::vector<Value> a = goods_gen_args();
    a[0] = Value(title);
    a[2] = Value::array(wartosci);
    a[3] = Value::array(typy);
    a[4] = Value::array(naglowki);
    // These blocks hold references to the counters, the mode and the title, all local to this
    // function, so the argument list must not be kept after the generator returns.
    a[12] = block([&] { return Value(dopisz_towar(n_all, n_jest, n_nieskas, mode)); });
    a[13] = Value(true);
    // The start check opens the run report and prints its header; the end prints the counts.
    a[14] = block([&] {
        // Reset at each start, so that a second run from the same screen does not add to the
        // counts of the first.
        n_all = n_jest = n_nieskas = 0;
        if (!spr_selekcji(mode)) return Value(false);
        // The result is not needed: without a device the cards are still assigned, and only the
        // printout is left out.
        open_report(daj_nag_stop(0, 0, 0, mode), title);
        return Value(true);
    });
    a[15] = block([&] {
        close_report(daj_nag_stop(n_all, n_jest, n_nieskas, mode));
        return Value();
    });
    {
        db::AreaGuard sel(s.number());
        tk::gen(a);
    }
    // Restored by hand rather than left to the destructors, so that both areas are back in order
    // before the JM set is closed.
    keep_m.restore();
    keep_s.restore();
    if (jm_opened) db::_close_set("JM");
    return true;
}

namespace {

const expr::Registrar reg_gr_gen_tow("GR_GEN_TOW",
                                     [](expr::Args& a) { return Value(gr_gen_tow(a[0])); });
const expr::Registrar reg_zr_dan_gen("ZR_DAN_GEN", [](expr::Args&) { return Value(zr_dan_gen()); });
// Called from an expression, a missing or non-numeric mode counts as 1, the goods group;
// DAJ_NAG_STOP below follows the same rule.
const expr::Registrar reg_spr_selekcji("SPR_SELEKCJI", [](expr::Args& a) {
    return Value(spr_selekcji(a[0].is_num() ? a[0].num() : 1));
});
const expr::Registrar reg_daj_nag_stop("DAJ_NAG_STOP", [](expr::Args& a) {
    return daj_nag_stop(a[0].as_num(), a[1].as_num(), a[2].as_num(),
                        a[3].is_num() ? a[3].num() : 1);
});
// Works on copies and writes them back, so columns passed in are kept and the new ones follow
// them. An argument that is an array has its contents replaced, and any other value gives way to a
// new array. Without a logical fourth argument the additional data columns are left out.
const expr::Registrar reg_kol_tow_gen("KOL_TOW_GEN", [](expr::Args& a) {
    Array w = a[0].is_array() ? a[0].arr() : Array(), t = a[1].is_array() ? a[1].arr() : Array(),
          n = a[2].is_array() ? a[2].arr() : Array();
    kol_tow_gen(w, t, n, a[3].as_log(false));
    if (a[0].is_array())
        a[0].arr() = w;
    else
        a[0] = Value::array(w);
    if (a[1].is_array())
        a[1].arr() = t;
    else
        a[1] = Value::array(t);
    if (a[2].is_array())
        a[2].arr() = n;
    else
        a[2] = Value::array(n);
    return Value(true);
});

}  // namespace
}  // namespace goods
