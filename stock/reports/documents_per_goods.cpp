// G_DOKUMENT: the documents of the goods. For every goods item of the branch the report
// generator lists the document items dated within a period, one line per item, with the columns
// the operator picks, and a running stock carried from the stock before the period.
//
// The goods cards of STAN_MAG are the generator's main rows, the items of POZYCJE (by goods code
// and date) its related rows; each item reaches its header (NAGLOWEK) and the header's customer
// (KONTRAHE) through relations. A goods item is reported once, under its first card in the
// chosen order, with the items of all its warehouses. The run only reads the shared tables and
// puts back the orders, records, next-key seeking and selected work area it found.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "documents/doc_kinds.h"
#include "documents/documents.h"
#include "goods/adddata/definitions.h"
#include "goods/adddata/goods_data.h"
#include "goods/groups/groups.h"
#include "platform/core/dates.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/folders.h"
#include "platform/suite/nip.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/generuj.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/reports/goods_types.h"
#include "stock/reports/reports.h"
#include "stock/stock.h"

using namespace platform;

namespace stock {

namespace {

// One-based place of the stock column in the list that przyg_dok builds; g_dok_przed looks it up
// in kolej. Additional document fields go in after the 50th column, so they leave 47 alone, but a
// column added or removed above it in the list means changing this number.
constexpr int kStockColumn = 47;  // "Stan magazynowy" in the column dictionary

// Gives null for an alias that is not open. The helpers below turn that null into an empty value,
// an empty text or 0, so a column over an absent table can still be evaluated.
db::WorkArea* area(const char* alias) {
    return db::areas().find(alias);
}
Value fld(const char* alias, const char* name) {
    db::WorkArea* w = area(alias);
    return w ? db::field_value(w, name) : Value();
}
std::string txt(const char* alias, const char* name) {
    db::WorkArea* w = area(alias);
    return w ? db::field_text(*w, name) : std::string();
}
// Returns 0 when the table is absent and also when it stands past its end, so a header that the
// relation did not find reads as status 0 and wtorny 0 in ldrukdok.
double num(const char* alias, const char* name) {
    db::WorkArea* w = area(alias);
    return w && !w->eof() ? db::field_num(*w, name) : 0;
}
// A table that is not open gives width 0, which then goes into the column definition as it is.
int width(const char* alias, const char* name) {
    db::WorkArea* w = area(alias);
    return w ? db::field_width(*w, name) : 0;
}
// An item whose nr_poz reads as zero, such as "    0", is analytic; one with a line number of its
// own, such as "    3", is a main item. dane_pozycji uses this split to pick the items whose
// values are shown.
bool is_analytic_item() {
    return val(txt("pozycje", "nr_poz")) == 0;
}
bool service_item() {
    return txt("pozycje", "grupa") == "u";
}
// Wraps a function without parameters as a code block, ignoring whatever arguments the generator
// passes. The function is moved into the block and runs long after its creator has returned, so it
// must not hold references to that creator's locals.
Value block(std::function<Value()> fn) {
    return expr::make_block([fn = std::move(fn)](std::span<Value>) { return fn(); });
}
double mem(const char* name) {
    return memvar::num(name);
}

// The sign of a kind from its DOKUMENT record: -1 for a receipt (directions "z" and "i"), +1
// for an issue, reversed for a return; 0 when the kind is not found.
double kind_sign(db::WorkArea& d) {
    if (d.eof()) return 0;
    // The sign follows the document, not the stock: dane_pozycji subtracts sign times quantity, so
    // a receipt's -1 raises the running stock and an issue's +1 lowers it.
    double s =
        db::field_text(d, "oper_kier") == "z" || db::field_text(d, "oper_kier") == "i" ? -1 : 1;
    // A return takes the opposite sign of its direction: direction "z" with magazyn "4" goes from
    // -1 to +1, so its quantity is taken off the stock.
    if (db::field_text(d, "magazyn") == "4") s = -s;
    return s;
}

}  // namespace

// Signs the POZYCJE item currently stood on for the given document kind. It yields 1 both when
// DOKUMENT is not open and when the kind has no record. The result depends on the current item as
// well as on the kind, so it has to be asked again for each item.
double zn_il(const std::string& dok) {
    db::WorkArea* d = area("dokument");
    if (!d) return 1;
    Value saved;
    // The area is saved and set to order 1 for the seek, and put back before the return. DOKUMENT
    // therefore does not stay on the kind looked up here, and related_row seeks it once more for
    // the functions that read it.
    db::zap_obszar(saved, "DOKUMENT", 1);
    double sign = 1;
    if (d->seek(Value(suite::przeds() + suite::zaklad() + dok))) {
        sign = kind_sign(*d);
        const std::string oper = db::field_text(*d, "oper_kier");
        // For kinds with magazyn "1" and direction "s" or "z", the analytic items run against the
        // main ones. With direction "z", a main item keeps -1 while an item whose nr_poz is "
        // 0" gets +1.
        if (db::field_text(*d, "magazyn") == "1" && (oper == "s" || oper == "z") &&
            txt("pozycje", "nr_poz") == "    0")
            sign = -sign;
    }
    db::odtw_obszar(saved);
    return sign;
}

// Decides whether the current item's figures are blanked: "T" makes dane_pozycji zero them, "N"
// lets them through. It reads DOKUMENT, NAGLOWEK and POZYCJE where they stand, so all three must
// already be on the same document.
std::string ldrukdok() {
    const std::string oper = txt("dokument", "oper_kier");
    const std::string mag = txt("dokument", "magazyn");
    // With direction "i" and magazyn "1", the analytic items carry the figures and the main items
    // fall through to "T".
    if (oper == "i" && mag == "1" && is_analytic_item()) return "N";
    // Sale and purchase kinds count while the header is not wtorny and its status is below 1. With
    // direction "z", magazyn "5", wtorny 0 and status 0 the answer is "N"; the same document with
    // status 1 gives "T".
    if ((oper == "s" || oper == "z") && mag != "6" && num("naglowek", "wtorny") != 1 &&
        num("naglowek", "status") < 1)
        return "N";
    return "T";
}

// Fills f from the current item and, as a side effect, moves nStanMag by its quantity. Calling it
// twice for one item would move the stock twice. jaki_znak must hold this item's sign and DOKUMENT
// must stand on its kind before the call.
bool dane_pozycji(ItemFigures& f, const std::string& lZerowac, int nWartPoz) {
    if (lZerowac == "T") {
        // The quantity becomes 0 along with the values, so the stock update further down leaves
        // the running stock as it was.
        f = ItemFigures{};
    } else if (txt("dokument", "oper_kier") == "z" && txt("dokument", "magazyn") == "5") {
        // The net figure is the new value less the quantity at its old price, rounded to two
        // places before the subtraction. With wartosc_p 120.00, ilosc 10 and old_cw 11.50 it is
        // 120.00 - 115.00 = 5.00; a kw_podatku of 1.15 then makes the gross 6.15. The quantity
        // stays 0, so only values change and the stock does not.
        const double s = num("pozycje", "wartosc_p") -
                         e_round(num("pozycje", "ilosc") * num("pozycje", "old_cw"), 2);
        f.ilosc = 0;
        f.netto_z_bon = s;
        f.netto_bez_bon = 0;
        f.kw_podatku = num("pozycje", "kw_podatku");
        f.brutto = s + f.kw_podatku;
    } else {
        // A service keeps no lot share: its quantity is the line's, and on a sales correction
        // (which keeps the corrected quantity on its line) what the correction changed of it,
        // nothing for a correction of value.
        KindClass k;
        // The classification is needed for services alone; for goods k stays at its defaults and
        // the expression below never reads it.
        if (service_item()) znak_ilosc(txt("naglowek", "dokument"), ZnakIlosc{}, &k);
        // A service corrected from 10 to 8 gives 8 - 10 = -2. When both quantities are 10 the
        // result is 0, which is the correction of value.
        f.ilosc = !service_item() ? num("pozycje", "il_analit")
                  : k.czy_kor_sp  ? num("pozycje", "ilosc") - num("pozycje", "old_iloscp")
                                  : num("pozycje", "ilosc");
        const bool analytic = is_analytic_item();
        // nWartPoz picks the items that show values: 0 the main ones, 1 the analytic ones, 2 both.
        // The quantity was set before this test, so an item whose values are hidden still shows
        // its quantity and still moves the stock.
        if ((!analytic && (nWartPoz == 0 || nWartPoz == 2)) ||
            (analytic && (nWartPoz == 1 || nWartPoz == 2))) {
            // The tax is taken without its sign, because the columns that show the amounts carry
            // jaki_znak as their multiplier. The gross is net plus this unsigned tax.
            const double vat = std::abs(num("pozycje", "kw_podatku"));
            f.netto_z_bon = num("pozycje", "wartosc_p");
            f.netto_bez_bon = num("pozycje", "wart_obl");
            f.kw_podatku = vat;
            f.brutto = f.netto_z_bon + vat;
        } else {
            f.netto_z_bon = f.netto_bez_bon = f.kw_podatku = f.brutto = 0;
        }
    }
    // The running stock is updated in place and skipped when nStanMag is absent or not a number,
    // which lets the function be used without one. From 50, a receipt of 10 (sign -1) gives 60 and
    // an issue of 10 (sign +1) gives 40. It uses the unrounded quantity.
    if (Value* st = memvar::find("nStanMag"); st && st->is_num())
        *st = Value(st->num() - mem("jaki_znak") * f.ilosc);
    f.netto_z_bon = e_round(f.netto_z_bon, 2);
    f.netto_bez_bon = e_round(f.netto_bez_bon, 2);
    f.kw_podatku = e_round(f.kw_podatku, 2);
    f.brutto = e_round(f.brutto, 2);
    return true;
}

// The item's own VAT symbol wins, and a blank one falls back to the goods card's. With no current
// item the card is not consulted.
std::string symbptu() {
    db::WorkArea* p = area("pozycje");
    if (!p || p->eof()) return txt("pozycje", "vat_symbol");
    const std::string own = db::field_text(*p, "vat_symbol");
    return alltrim(own).empty() ? txt("stan_mag", "vat_symbol") : own;
}

// Converts a price to net ("N") or gross ("B"), according to whether the header's prices include
// tax. A price already in the wanted form, a p_vat that is false, or another value of jaka returns
// cena unchanged. A missing or non-logical od_brutta counts as net prices.
double daj_cene(double cena, const std::string& jaka) {
    const Value rate(symbptu());
    const bool gross = fld("naglowek", "od_brutta").is_log() && fld("naglowek", "od_brutta").log();
    const bool vat = memvar::log("p_vat");
    // Going to net takes off a percentage of the gross price, so it needs the figure from stbr and
    // not the plain rate that the gross conversion below uses.
    if (jaka == "N")
        return gross && vat ? cena - cena * suite::stbr(rate, memvar::log("sp_stawki")) / 100
                            : cena;
    // With a rate of 23, a net price of 100 becomes 100 + 100 * 23 / 100 = 123.
    if (jaka == "B") return !gross && vat ? cena + cena * suite::getprocptu(rate) / 100 : cena;
    return cena;
}

// Looks up the short names of the card's three suppliers. Each output starts as ten spaces and
// keeps them when the code is blank, the customer is not found or KONTRAHE is not open, so the
// columns hold their width of ten. The result is true in all these cases.
bool daj_skrdst(std::string& s1, std::string& s2, std::string& s3) {
    std::string* out[] = {&s1, &s2, &s3};
    for (std::string* s : out) *s = std::string(10, ' ');
    db::WorkArea* k = area("kontrahe");
    if (!k) return true;
    const std::string codes[] = {txt("stan_mag", "dostawca1"), txt("stan_mag", "dostawca2"),
                                 txt("stan_mag", "dostawca3")};
    Value saved;
    // KONTRAHE is also the target of the header relation, so its order and position are put back
    // after the three seeks; otherwise the customer columns would read a supplier's record.
    db::zap_obszar(saved, "KONTRAHE", 1);
    for (int i = 0; i < 3; ++i)
        if (!alltrim(codes[i]).empty() && k->seek(Value(suite::przeds() + codes[i])))
            *out[i] = padr(db::field_text(*k, "skrot"), 10);
    db::odtw_obszar(saved);
    return true;
}

// Edits both dates in place and returns false when the operator leaves with Esc, which the
// generator receives as the result of the block that asks for the period.
bool daj_od_do(Value& od, Value& do_) {
    tk::ColourSetGuard colours{Value(38)};
    tk::WindowGuard win(tk::_rozwin(-2, 10, 34, 14, 51, "Daty od..do", Value(38)));
    const uint8_t norm = term::pair_attr(38, 1);
    term::put_text(12, 36, "Od:", norm);
    term::put_text(13, 36, "Do:", norm);
    tk::GetList fields;
    auto g1 = tk::Get::ref(12, 40, od, "_data_od");
    // An empty date is refused: g_dok_mat builds its seek key from the start date and takes the
    // day before it for the opening stock.
    g1->valid([](tk::Get& f) {
        Value v = f.var_get();
        return v.is_date() && !v.date().empty();
    });
    auto g2 = tk::Get::ref(13, 40, do_, "_data_do");
    // The end date may equal the start date, giving a period of one day, but may not come before
    // it. The start is captured by reference, so the check uses its present value and not the one
    // the form opened with.
    g2->valid([&od](tk::Get& f) {
        Value v = f.var_get();
        return v.is_date() && !v.date().empty() && !(od.is_date() && v.date() < od.date());
    });
    fields.push_back(g1);
    fields.push_back(g2);
    tk::readmodal(fields);
    return term::lastkey() != term::K_ESC;
}

// Lets the operator choose which items show their values. The menu counts from 1 and nWartPoz from
// 0, hence the +1 on the way in and the -1 on the way out: the third choice, all items, is stored
// as 2. The order of the options must match the test in dane_pozycji.
bool getpardod(Value& nWartPoz) {
    const Value kept_colours = term::k_set_zestaw(Value(38));
    {
        // The inner braces make the window and the help line go away before the former colours are
        // set again.
        tk::WindowGuard win(
            tk::_rozwin(-2, 2, 3, 5, 75, "Parametry dodatkowe karty towarowej", Value(38)));
        Value lens = Value::array(0);
        const std::string label = tk::_len(" Wartos`ci drukowac` dla pozycji dokumentu:", 1, lens);
        term::devpos(4, 5);
        term::devout(label);
        tk::StatlineGuard help(
            "F2-Lista,\x18\x19-Wybo`r pozycji,\x1B\x1ASPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie");
        const Value options = Value::array({Value(tk::screen_form(" Gl`o`wnych      ")),
                                            Value(" Analitycznych "), Value(" Wszystkich    ")});
        const int col = 5 + static_cast<int>(lens.at(1).as_num());
        Value choice(nWartPoz.as_num() + 1);
        int opcja = 1;
        for (;;) {
            // The form has a field at the first of its three steps alone; the other steps go
            // straight to inc_opcje, which moves the step and ends the loop.
            if (opcja == 1) tk::wybor_op(4, col, choice, options);
            if (tk::inc_opcje(opcja, 1, 3)) break;
        }
        // Leaving with Esc drops the new choice and keeps the old nWartPoz.
        if (term::lastkey() != term::K_ESC) nWartPoz = Value(choice.as_num() - 1);
    }
    term::k_set_zestaw(kept_colours);
    return true;
}

namespace {

// One entry of the column dictionary. The definition text starts with a one-character flag, then a
// type letter and a width; for numbers the last digit is the decimals, so "0n135" is 13 wide with
// 5 decimals. The multiplier is either the block giving jaki_znak or an empty value.
struct Column {
    std::function<Value()> value;
    std::string definition;
    std::string caption;
    Value multiplier;
};

std::string len1(const char* alias, const char* name) {
    return std::to_string(width(alias, name));
}
// "0c" and a field's length padded to the three characters of the width field.
std::string cdef(const char* vis, const char* alias, const char* name) {
    // The width is padded so that what follows it starts at a fixed place: a field 30 wide gives
    // "0c30 ", one 6 wide gives "0c6  ".
    return std::string(vis) + "c" + padr(len1(alias, name), 3);
}

}  // namespace

// Appends one entry per column to parallel arrays: value block, definition and caption, plus a
// multiplier outside the monthly mode "M". Arrays passed in keep their contents and anything else
// is replaced by a new array. It reads the fx_* and md_* variables, so the definitions must be
// loaded before it is called.
void przyg_dok(Value& pola, Value& typy, Value& naglowki, Value& mnoz, const std::string& co,
               bool lprzychod, bool lObrMies) {
    const bool monthly = co == "M";
    for (Value* a : {&pola, &typy, &naglowki})
        if (!a->is_array()) *a = Value::array();
    if (!monthly && !mnoz.is_array()) mnoz = Value::array();
    // One block serves all signed columns. It reads jaki_znak when evaluated, so it gives the sign
    // that related_row stored for the item being printed.
    const Value sign = block([] { return Value(mem("jaki_znak")); });
    // These makers capture the bare pointer to the field name, and the blocks outlive the call.
    // That works because the names are string literals; a pointer into a temporary string would
    // dangle.
    auto card = [](const char* f) { return [f] { return fld("stan_mag", f); }; };
    auto item = [](const char* f) { return [f] { return fld("pozycje", f); }; };
    auto hdr = [](const char* f) { return [f] { return fld("naglowek", f); }; };
    auto knt = [](const char* f) { return [f] { return fld("kontrahe", f); }; };
    auto var = [](const char* f) { return [f] { return memvar::value(f); }; };
    // The price is converted first and rounded to two places afterwards, so rounding does not feed
    // into the tax calculation.
    auto price = [](const char* f, const char* jaka) {
        return [f, jaka] { return Value(e_round(daj_cene(num("pozycje", f), jaka), 2)); };
    };
    // The order of this list is part of its contract. Stock must stay 47th for kStockColumn, the
    // monthly mode takes the first three columns and numbers 33, 34, 35, 37 and 54, and the
    // additional document fields go in after the 50th.
    std::vector<Column> c = {
        {card("material"), "1c13 ;daj_view_mat ( \"\", 1 )", "Skro`t material`u", {}},
        {card("nazwa_mat"), "1c40 ;daj_view_mat ( \"\", 2 )", "Nazwa material`u", {}},
        {card("grupa"), "1s1", "Grupa", {}},
        {hdr("dokument"),
         "0c" + len1("naglowek", "dokument") + "  ;daj_dokum( 10, 5, .f., .t. )",
         "Symbol dokumentu",
         {}},
        {hdr("nr_dowodu"), "0c25 ;", "Nr dokumentu", {}},
        {hdr("data_dok"), "0d10", "Data dokumentu", {}},
        {[] {
             return Value(documents::daj_dok_obcego(txt("naglowek", "dok_obcego"),
                                                    txt("naglowek", "dokument")));
         },
         "0c" + len1("naglowek", "dok_obcego") + "  ;daj_dokum( 10, 5, .f., .t. )",
         "Symbol dok. obcego",
         {}},
        {[] {
             return Value(documents::daj_nr_obcego(txt("naglowek", "nr_obcego"),
                                                   txt("naglowek", "dokument")));
         },
         "0c25 ;",
         "Nr dok. obcego",
         {}},
        {[] {
             // The warehouse comes from the item and not from the card, because the one card
             // printed for a goods item lists the items of all its warehouses. With no current
             // item three spaces keep the column's width.
             db::WorkArea* p = area("pozycje");
             return Value(!p || p->eof() ? std::string(3, ' ')
                                         : str(db::field_num(*p, "magazyn"), 3, 0));
         },
         "0c3  ;str(wyb_mag (\"wybor\"),3)",
         "Numer magazynu",
         {}},
        {var("nIlosc"), "0n135", "Ilos`c` material`u", sign},
        {[] { return Value(e_round(num("pozycje", "cena"), 2)); }, "0n132;$", "Cena zakupu", {}},
        {price("cena_sp", "N"), "0n132;$", "Cena sp. netto", {}},
        {price("cena_sp", "B"), "0n132;$", "Cena sp. brutto", {}},
        {price("cena_pobon", "N"), "0n132;$", "Cena po bon. netto", {}},
        {price("cena_pobon", "B"), "0n132;$", "Cena po bon. brutto", {}},
        {[] { return Value(suite::getopsptu(Value(symbptu()))); }, "0c10", "Stawka VAT", {}},
        {var("nNetzBon"), "0n152", "Wartos`c` netto z bon.", sign},
        {var("nNetbezBon"), "0n152", "Wartos`c` netto bez bon.", sign},
        {var("nKwPodatku"), "0n152", "Kwota podatku", sign},
        {var("nWartBrut"), "0n152", "Wartos`c` brutto pozycji", sign},
        {knt("skrot"), "0c10", "Skro`t kontrahenta", {}},
        {knt("nazwa"), "0c70", "Nazwa kontrahenta", {}},
        {knt("grupa"), "0c1  ;DajKontr(11)", "Nr grupy kontrahenta", {}},
        {knt("miasto"),
         cdef("0", "kontrahe", "miasto") + ";DajKontr ( 3 )",
         "Miasto kontrahenta",
         {}},
        {knt("ulica"), cdef("0", "kontrahe", "ulica") + ";DajKontr ( 4 )", "Ulica kontrahenta", {}},
        {knt("nr_d"), cdef("0", "kontrahe", "nr_d") + ";DajKontr ( 5 )", "Nr domu kontrahenta", {}},
        {knt("nr_m"),
         cdef("0", "kontrahe", "nr_m") + ";DajKontr ( 6 )",
         "Nr mieszkania kontrahenta",
         {}},
        {knt("kod"),
         cdef("0", "kontrahe", "kod") + platform::suite::customers::kPostCodeColumnPicture +
             ";DajKontr ( 7 )",
         "Kod pocztowy kontrahenta",
         {}},
        {knt("poczta"),
         cdef("0", "kontrahe", "poczta") + ";DajKontr ( 8 )",
         "Poczta kontrahenta",
         {}},
        {[] { return Value(suite::daj_nip(txt("kontrahe", "nip"))); },
         "0c13",
         "NIP kontrahenta",
         {}},
        {knt("regon"), "0c15 ;DajKontr(10)", "REGON kontrahenta", {}},
        {[] { return Value(suite::daj_nip(txt("kontrahe", "nip"), true)); },
         "0c15 Daj_nip(kontrahe->nip,.t.,.t.);DajKontr(27)",
         "NIP UE kontrahenta",
         {}},
        {card("uwagi"), "1c" + len1("stan_mag", "uwagi"), "Uwagi dla przedmiotu obrotu", {}},
        {[] { return Value(goods::gr_towarowa(txt("stan_mag", "material"))); },
         cdef("1", "grupy", "nazwa") + ";ViewGroups( \"wybor\", .f., NIL, .f. )",
         "Grupa towarowa",
         {}},
        {[] { return Value(suite::jm_nazwa(fld("stan_mag", "jm"))); },
         cdef("1", "jm", "nazwa") + ";slownik_jm()",
         "J.m.",
         {}},
        {hdr("uwagi"), cdef("0", "naglowek", "uwagi"), "Uwagi dla dokumentu", {}},
        {card("pkwiu"), "1c18 ;SlowPKWiUg()", "PKWiU", {}},
        {knt("email"), cdef("0", "kontrahe", "email"), "E-mail kontrahenta", {}},
        {knt("data"), "0d10", "Data kontrahenta", {}},
        {knt("uwagi1"), cdef("0", "kontrahe", "uwagi1"), "Uwagi 1 kontrahenta", {}},
        {knt("uwagi2"), cdef("0", "kontrahe", "uwagi2"), "Uwagi 2 kontrahenta", {}},
        {knt("pesel"), cdef("0", "kontrahe", "pesel"), "Pesel kontrahenta", {}},
        {knt("dow_os"), cdef("0", "kontrahe", "dow_os"), "Nr dowodu kontrahenta", {}},
        {knt("data_wyd"), "0d10", "Data wydania dowodu kontrahenta", {}},
        {knt("organ_wyd"),
         cdef("0", "kontrahe", "organ_wyd"),
         "Organ wydajaja`cy dowo`d tox`samos`ci kontrahenta",
         {}},
        {knt("iln"), cdef("0", "kontrahe", "iln"), "ILN kontrahenta", {}},
        {var("nStanMag"), "0n135;$", "Stan magazynowy", {}},
        {hdr("uwagi_fk"), cdef("0", "naglowek", "uwagi_fk"), "Uwagi FK", {}},
        {hdr("data_dost"), "0d10", "Data dostawy dokumentu", {}},
        {item("data_dost"), "0d10", "Data dostawy pozycji", {}},
        {var("_skr_dost1"), "1c10 ;DajKontr(1)", "Skro`t nazwy dostawcy 1", {}},
        {var("_skr_dost2"), "1c10 ;DajKontr(1)", "Skro`t nazwy dostawcy 2", {}},
        {var("_skr_dost3"), "1c10 ;DajKontr(1)", "Skro`t nazwy dostawcy 3", {}},
        {[] {
             // Several codes are stored with a bar between them and shown with commas, so "A|B"
             // prints as "A,B".
             std::string s = txt("stan_mag", "oz_tow_gtu");
             for (char& ch : s)
                 if (ch == '|') ch = ',';
             return Value(s);
         },
         cdef("1", "stan_mag", "oz_tow_gtu") + ";daj_ozgtu()",
         "Oznaczenie grupy towarowo-usl`ugowej (GTU) towaru",
         {}},
        {knt("telex"), cdef("0", "kontrahe", "telex"), "Nr teleksu", {}},
    };
    if (monthly) {
        // One row per month: the goods columns, the month and its sums, then the goods
        // columns that every mode has ("Uwagi", group, unit, PKWiU, GTU).
        auto rounded = [](const char* f) { return [f] { return Value(e_round(mem(f), 2)); }; };
        std::vector<Column> m(c.begin(), c.begin() + 3);
        m.push_back(
            {[] { return Value(val(memvar::text("cNrMies"))); }, "0n2  ;$", "Nr miesia`ca", {}});
        m.push_back({[] {
                         return Value(
                             reports::month_label(static_cast<int>(val(memvar::text("cNrMies")))));
                     },
                     "0c11 ;G_wyb_okresu()",
                     "Nazwa miesia`ca",
                     {}});
        m.push_back({var("nIlosc"), "0n135;", "Ilos`c` material`u", {}});
        m.push_back({rounded("nWartosc_p"),
                     "0n152;",
                     lObrMies    ? "Wartos`c` netto (rozchody z bon.)"
                     : lprzychod ? "Wartos`c` netto"
                                 : "Wartos`c` netto z bon.",
                     {}});
        m.push_back({rounded("nKw_podatku"), "0n152", "Kwota podatku", {}});
        // The gross is the sum of the unrounded net and tax, rounded once, so it can differ by a
        // hundredth from the sum of the two columns shown: 1.004 and 1.004 show as 1.00 each, but
        // give 2.01.
        m.push_back({[] { return Value(e_round(mem("nWartosc_p") + mem("nKw_podatku"), 2)); },
                     "0n152",
                     "Wartos`c` brutto",
                     {}});
        if (lObrMies || !lprzychod)
            m.push_back({rounded("nWart_obl"), "0n152", "Wartos`c` netto bez bon. (rozchody)", {}});
        m.push_back({var("nWart_zak"), "0n152", "Wartos`c` wg cen zakupu", {}});
        // The numbers count from 1 as places in the full list, hence the -1. The columns are
        // copied before the full list is replaced.
        for (int k : {33, 34, 35, 37, 54}) m.push_back(c[static_cast<size_t>(k - 1)]);
        c = std::move(m);
    }
    // The additional document data, one column per field, after "Data dostawy pozycji".
    const int fx = monthly ? 0 : static_cast<int>(mem("fx_ilosc"));
    std::vector<Column> extra;
    for (int n = 1; n <= fx; ++n) {
        const std::string k = std::to_string(n);
        // The name of the header field is the letter F followed by the stored hash text, and is
        // captured by value because the block is evaluated after this loop has ended.
        const std::string field = "F" + alltrim(memvar::value("fx_hash" + k).as_str());
        const double type = memvar::num("fx_t" + k);
        std::string def;
        // Type 1 is a number, 2 a text, and the rest are dates. A number with size 12 and 2
        // decimals gives "0n122;", one with size 9 gives "0n 92;"; a blank number of decimals
        // leaves a space in its place.
        if (type == 1)
            def = "0n" + padl(alltrim(memvar::value("fx_s" + k).as_str()), 2) +
                  left(alltrim(memvar::value("fx_u" + k).as_str()) + " ", 1) + ";";
        else if (type == 2)
            def = "0c" + padr(alltrim(memvar::value("fx_s" + k).as_str()), 3) + ";";
        else
            def = "0d8  ;";
        extra.push_back({[field] {
                             // The field is looked for on each evaluation, so a definition whose
                             // field the header table does not have gives an empty cell.
                             db::WorkArea* h = area("naglowek");
                             return h && db::has_field(*h, field) ? db::field_value(h, field)
                                                                  : Value();
                         },
                         def,
                         alltrim(memvar::value("fx_n" + k).as_str()),
                         {}});
    }
    // With two additional fields the first supplier moves from place 51 to 53, while the stock
    // column keeps place 47.
    if (!monthly) c.insert(c.begin() + 50, extra.begin(), extra.end());
    for (Column& col : c) {
        pola.arr().push_back(block(col.value));
        typy.arr().push_back(Value(col.definition));
        naglowki.arr().push_back(Value(col.caption));
        if (!monthly) mnoz.arr().push_back(col.multiplier);
    }
    const Value* md = memvar::find("md_ilosc");
    // The goods' additional data come last. Their columns have no multiplier, so mnoz is filled
    // with empty values up to the length of pola; without that the arrays would no longer match
    // index by index.
    if (md && md->is_num() && md->num() > 0) {
        Value dod = memvar::value("aDodDane");
        goods::md_prz_kol(pola, typy, naglowki, dod);
        memvar::assign("aDodDane", dod);
        if (!monthly)
            while (mnoz.arr().size() < pola.arr().size()) mnoz.arr().push_back(Value());
    }
}

namespace {

// One state shared by all the stock calculations of a run, so that stdz_tow can carry its work
// over from one card to the next. g_dokument resets it at the start and close_snapshots releases
// it.
StockAtDateState& run_cache() {
    static StockAtDateState cache;
    return cache;
}

// The warehouse and price of the card the goods report stands on and of the cards of the same
// goods right after it in the report's order and scope; the card stays where it stood.
std::vector<std::pair<int, double>> cards_of_the_goods(db::WorkArea& card) {
    std::vector<std::pair<int, double>> out;
    // The walk moves the goods table that the generator itself is stepping through, so its order
    // and record are restored when this guard ends.
    db::KeepArea keep(&card, db::KeepArea::kOrderRecord);
    const std::string goods = db::field_text(card, "przeds") + db::field_text(card, "zaklad") +
                              db::field_text(card, "filt") + db::field_text(card, "material");
    // The walk stops at the first card of another goods item, so it relies on the current order
    // keeping the cards of one item together. The starting card is part of the result.
    for (; !card.eof() && db::field_text(card, "przeds") + db::field_text(card, "zaklad") +
                                  db::field_text(card, "filt") +
                                  db::field_text(card, "material") ==
                              goods;
         card.skip(1))
        out.emplace_back(static_cast<int>(db::field_num(card, "magazyn")),
                         db::field_num(card, "cena"));
    return out;
}

// Runs for each goods card. It positions POZYCJE on the first item of the period and works out the
// opening stock. "N" lets the card be reported; "T" passes over it, which happens for a further
// card of the same goods, a missing table or a stock calculation that did not complete.
std::string g_dok_mat() {
    db::WorkArea* card = area("stan_mag");
    db::WorkArea* p = area("pozycje");
    if (!card || !p) return "T";
    const std::string mat = db::field_text(*card, "material");
    const Date od = memvar::value("_data_od").date();
    // The seek is soft, asked for by the second argument: goods without an item on the first day
    // of the period land on the next one by date. That may already belong to other goods, which
    // the condition in slot 17 of the generator's array rejects.
    p->seek(Value(text::_pl(db::field_text(*card, "przeds") + db::field_text(*card, "zaklad") +
                            mat + dtos(od))),
            true);
    const std::string prev = memvar::text("cMaterial");
    // Only the previous code is remembered. Cards A in warehouse 1, A in warehouse 2 and B in
    // warehouse 1 give "N", "T", "N".
    std::string r = !alltrim(prev).empty() && prev == mat ? "T" : "N";
    memvar::assign("nStanMag", Value(0.0));
    memvar::assign("cMaterial", Value(mat));
    if (r == "N") {
        std::string s1, s2, s3;
        daj_skrdst(s1, s2, s3);
        memvar::assign("_skr_dost1", Value(s1));
        memvar::assign("_skr_dost2", Value(s2));
        memvar::assign("_skr_dost3", Value(s3));
        // The stock at the end of the day before the period: the items of the first day are
        // the report's own lines and change the running stock themselves. The items listed are
        // those of every warehouse of the goods, so the stock is that of every card of the
        // goods the report lists (they follow one another from this one).
        double stan = 0;
        bool ok = true;
        for (const auto& [mag, cena] : cards_of_the_goods(*card)) {
            StdzTowArgs args;
            // Dates count in whole days here, so a period starting on 1 March takes the stock at
            // the end of the last day of February.
            args.ddata = Date{od.jd - 1};
            args.cMat = mat;
            args.nMag = mag;
            args.nCena = cena;
            args.lZamBazy = false;
            args.lZamkRelacje = false;
            double one = 0;
            // One card that fails ends the sum, since a stock lacking some warehouses would
            // mislead. The goods are then passed over and przerwanie is set.
            if (!stdz_tow(args, one, run_cache())) {
                ok = false;
                break;
            }
            stan += one;
        }
        memvar::assign("nOtwBaza", Value(run_cache().nOtwBaza));
        memvar::assign("nStanMag", Value(stan));
        // The walk of the items must start where the main-row seek left it.
        p->seek(Value(text::_pl(db::field_text(*card, "przeds") + db::field_text(*card, "zaklad") +
                                mat + dtos(od))),
                true);
        if (!ok) {
            r = "T";
            memvar::assign("przerwanie", Value(true));
        }
    }
    return r;
}

// Runs for each item and leaves its figures in the variables the columns read. The order matters:
// first the sign, then DOKUMENT on the kind, then the flag, then the figures, since dane_pozycji
// needs all three and moves the running stock by the result.
std::string related_row() {
    const std::string kind = txt("naglowek", "dokument");
    memvar::assign("jaki_znak", Value(zn_il(kind)));
    if (db::WorkArea* d = area("dokument"))
        d->seek(Value(suite::przeds() + suite::zaklad() + kind));
    const std::string flag = ldrukdok();
    ItemFigures f;
    dane_pozycji(f, flag, static_cast<int>(mem("nWartPoz")));
    // The figures are stored without the sign; the columns showing them apply jaki_znak through
    // their multiplier.
    memvar::assign("nIlosc", Value(f.ilosc));
    memvar::assign("nNetzBon", Value(f.netto_z_bon));
    memvar::assign("nNetbezBon", Value(f.netto_bez_bon));
    memvar::assign("nKwPodatku", Value(f.kw_podatku));
    memvar::assign("nWartBrut", Value(f.brutto));
    return flag;
}

// Sets lStanyMag when the operator picked the stock column, that is when entry 47 of kolej is not
// zero. A kolej that is missing, not an array or shorter than 47 counts as not picked.
bool g_dok_przed() {
    const Value* kolej = memvar::find("kolej");
    bool on = false;
    if (kolej && kolej->is_array() && kolej->arr().size() >= kStockColumn)
        on = kolej->arr()[kStockColumn - 1].as_num() != 0;
    memvar::assign("lStanyMag", Value(on));
    return true;
}

// Called after the generator's pass and again when g_dokument ends, so that the snapshots are
// released even if the run stops halfway.
void close_snapshots() {
    close_stdz(run_cache());
}

bool g_dok_powyk() {
    close_snapshots();
    memvar::assign("nOtwBaza", Value(0));
    return true;
}

}  // namespace

// The definitions of the additional document data ("faktury"), as privates of the run: the
// count fx_ilosc and per field fx_hash, fx_t, fx_s, fx_u and fx_n followed by its number, and a
// variable w_fx followed by the number per field. Publics of those names stay as they were.
void load_document_definitions(memvar::PrivateScope& scope) {
    const std::string file = suite::przeds_path(suite::przeds()) + fmemorxpf("faktury.mem");
    if (!fs::file(file)) {
        // A count of 0 makes przyg_dok add no document columns.
        scope.declare("fx_ilosc", Value(0));
        return;
    }
    std::vector<std::pair<std::string, Value>> before;
    // The restore brings its variables in under the same names, so the values of the existing
    // publics are copied first and declared again afterwards.
    memvar::for_each_public("fx_*", [&](const std::string& n, Value& v) {
        before.push_back({n, v});
    });
    MemRestoreResult r = restore_memvars(fs::map_path(file), false);
    std::vector<std::pair<std::string, Value>> loaded;
    // The values are copied out before the restored names are released; after the release they
    // could no longer be read. They come back below as privates, which hide publics of the same
    // name until the scope ends.
    for (const std::string& n : r.restored) {
        if (!memvar::name_matches(n, "fx_*")) continue;
        loaded.push_back({n, memvar::value(n)});
    }
    for (const std::string& n : r.restored) memvar::release_publics(n);
    for (auto& [n, v] : before) memvar::declare_public(n) = v;
    bool counted = false;
    for (auto& [n, v] : loaded) {
        scope.declare(n, v);
        counted = counted || memvar::name_matches(n, "fx_ilosc");
    }
    // Definitions without a count still get fx_ilosc, so later code finds a number and not an
    // unknown or a foreign variable.
    if (!counted) scope.declare("fx_ilosc", Value(0));
    const Value* count = memvar::find("fx_ilosc");
    const int fx = count && count->is_num() ? static_cast<int>(count->num()) : 0;
    for (int n = 1; n <= fx; ++n) scope.declare("w_fx" + std::to_string(n), Value());
}

// Loads the additional-data definitions that the report's columns need (the additive restore
// of the program's memory files): the goods ones as variables md_*. Returns the names restored.
std::vector<std::string> load_goods_definitions() {
    const std::string file = goods::definition_file("MD", suite::przeds(), suite::zaklad());
    if (!fs::file(file)) return {};
    MemRestoreResult r = restore_memvars(fs::map_path(file), true);
    for (const std::string& n : r.restored)
        if (memvar::name_matches(n, "md_ilosc")) {
            // The count is cut to a whole number, so 3.7 becomes 3.
            const Value* md = memvar::find("md_ilosc");
            if (md && md->is_num()) memvar::assign("md_ilosc", Value(std::trunc(md->num())));
        }
    // g_dokument releases exactly these names at the end of the run, so the list must hold all
    // that the restore brought in.
    return r.restored;
}

namespace reports {

// Takes over the four tables for a report and remembers how they stood. All four are checked
// before anything is changed, so when one is not open the object stays not ok and the destructor
// has nothing to put back.
GoodsReportTables::GoodsReportTables() {
    const char* const kTables[] = {"stan_mag", "naglowek", "pozycje", "dokument"};
    const int kOrders[] = {2, 3, 4, 1};
    for (const char* t : kTables)
        if (!area(t)) {
            tk::kom3(Value::array({Value("Nieotwarta baza " + text::_upper(t) + " !"),
                                   Value("Biex`a`ca operacja nie jest mox`liwa !")}),
                     0, 0, 3);
            return;
        }
    selected_ = db::areas().current_area();
    for (int i = 0; i < 4; ++i) {
        db::WorkArea* w = area(kTables[i]);
        // Order, record and end-of-table state are noted before the new order is set. The two
        // lists run in parallel: stan_mag gets order 2, naglowek 3, pozycje 4 and dokument 1.
        kept_.push_back({w, w->order_number(), w->recno(), w->eof()});
        w->set_order(kOrders[i]);
    }
    // Seeks are exact from here on; the places that want the nearest following key ask for it with
    // the second argument of seek.
    soft_ = db::set_softseek(false);
    ok_ = true;
}

// Makes each move in POZYCJE carry NAGLOWEK and, through it, KONTRAHE along. POZYCJE and NAGLOWEK
// must be open, as they are used without a check. Relations already set on either are dropped
// first.
void item_relations() {
    db::WorkArea& pozycje = *area("pozycje");
    db::WorkArea& naglowek = *area("naglowek");
    pozycje.clear_relations();
    naglowek.clear_relations();
    pozycje.set_relation(naglowek.number(),
                         "pozycje->przeds + pozycje->zaklad + pozycje->odnosnik");
    // Without KONTRAHE the header simply gets no relation, and the customer columns come out
    // empty.
    if (db::WorkArea* k = area("kontrahe"))
        naglowek.set_relation(k->number(), "naglowek->przeds + naglowek->kontrahent");
}

GoodsReportTables::~GoodsReportTables() {
    if (!ok_) return;
    db::set_softseek(soft_);
    for (const Kept& k : kept_) {
        // The order goes back before the record, so the record is placed under the order it was
        // noted in. Record 0 stands for a table that was past its end.
        k.w->set_order(k.order);
        k.w->go_to(k.eof ? 0 : k.recno);
    }
    db::areas().select_area(selected_);
}

}  // namespace reports

// Runs the whole report: takes over the tables, declares the variables that the blocks share,
// opens the customer tables if asked, builds the columns and hands a 29-slot description to the
// generator. The generator then calls back into g_dok_mat and related_row, which pass their
// results on through those variables.
void g_dokument(bool otwieraj) {
    reports::GoodsReportTables tables;
    if (!tables.ok()) return;
    bool opened = false;
    auto restore = [&] {
        if (db::WorkArea* p = area("pozycje")) p->clear_relations();
        if (db::WorkArea* h = area("naglowek")) h->clear_relations();
        // Tables that the caller had already opened, when otwieraj is false, stay open.
        if (opened) db::_close_set("KONTRAHE");
    };
    // Everything comes back on every way out, an error raised inside the run included.
    std::vector<std::string> restored;
    // Locals are destroyed in reverse order: the private variables go first, then this block runs,
    // then the tables get their orders and records back. Relations are therefore cleared before
    // POZYCJE is moved back, so that move does not drag the header along.
    reports::Finally finally{[&] {
        close_snapshots();
        // Only what the run itself restored goes: definitions loaded before stay for their owner.
        for (const std::string& n : restored) memvar::release_publics(n);
        restore();
    }};

    memvar::PrivateScope scope;
    // The suite's working date sets the default period when pik_data holds a date; otherwise the
    // system date does. A date of 17 May offers 1 May to 31 May.
    const Date today =
        memvar::value("pik_data").is_date() ? memvar::value("pik_data").date() : platform::today();
    scope.declare("extension", Value(".sod"));
    scope.declare("kod", Value(1));
    scope.declare(
        "T_Glob",
        Value::array({::stock::reports::goods_types()}));
    // Blank means no goods reported yet, so the first card is not taken for a repeat.
    scope.declare("cMaterial", Value(""));
    scope.declare("jaki_znak", Value(1));
    scope.declare("_data_od", Value(bom(today)));
    scope.declare("_data_do", Value(eom(today)));
    for (const char* n :
         {"nIlosc", "nNetzBon", "nNetbezBon", "nKwPodatku", "nWartBrut", "nStanMag"})
        scope.declare(n, Value(0.0));
    scope.declare("nWartPoz", Value(0));
    scope.declare("nOtwBaza", Value(0));
    scope.declare("lStanyMag", Value(false));
    for (const char* n : {"_skr_dost1", "_skr_dost2", "_skr_dost3"}) scope.declare(n, Value(""));
    scope.declare("aDodDane", Value::array());
    scope.declare("lUstawRelacje", Value(false));
    scope.declare("znak_dok", Value(1));
    scope.declare("licznik", Value(0));
    run_cache() = StockAtDateState{};

    if (otwieraj) {
        // A failed opening returns with opened still false, so the cleanup does not close
        // KONTRAHE.
        if (!db::_open_set("KONTRAHE | GRUPY | MATGRUPY", "SSS")) return;
        opened = true;
    }
    // Must come after the opening above, because the relation to KONTRAHE is set only if that
    // table is open by then.
    reports::item_relations();
    db::WorkArea& naglowek = *area("naglowek");

    if (!naglowek.seek(Value(suite::przeds() + suite::zaklad()))) {
        // An exact seek finds no shorter key: the branch's first header counts.
        naglowek.seek(Value(suite::przeds() + suite::zaklad()), true);
    }
    // The soft seek may land on the first header of a later branch, so company and branch are
    // compared before the report goes on.
    const bool any = !naglowek.eof() && db::field_text(naglowek, "przeds") == suite::przeds() &&
                     db::field_text(naglowek, "zaklad") == suite::zaklad();
    if (!any) {
        tk::kom3(Value("Dla aktualnego zakl`adu brak dokumento`w !"), 0, 0, 3);
        return;
    }
    {
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
        // Both sets of definitions have to be in place before przyg_dok, which reads their counts
        // and builds a column for each field.
        load_document_definitions(scope);
        restored = load_goods_definitions();
        Value pola, typy, naglowki, mnoz;
        przyg_dok(pola, typy, naglowki, mnoz);
        note.close();
        // The goods cards are the main rows, so their area must be the selected one when the
        // generator starts.
        db::areas().select_area(area("stan_mag")->number());

        // Slots are addressed by position. Those not assigned below, such as 1, 19 and 20, stay
        // empty values.
        std::vector<Value> a(29);
        a[0] = Value("Obroty dla poszczego`lnych przedmioto`w obrotu.");
        a[2] = pola;
        a[3] = typy;
        a[4] = naglowki;
        a[5] = mnoz;
        a[6] = Value("Dokumenty dla przedmioto`w obrotu");
        // Three order numbers, in the same sequence as the three captions in the next slot: by
        // goods 2, by goods and warehouse 4, by group and goods 1.
        a[7] = Value::array({block([] { return Value(2); }), block([] { return Value(4); }),
                             block([] { return Value(1); })});
        a[8] = Value::array({Value("Material`u"), Value("Material`u i magazynu"),
                             Value("Grupy (m/t/u/w/o) i material`u")});
        a[9] = Value::array({block([] { return fld("stan_mag", "material"); }),
                             block([] { return Value(str(num("stan_mag", "magazyn"), 3, 0)); })});
        a[10] = Value::array({Value("Skro`t"), Value("Magazyn")});
        a[11] = block([] { return Value(suite::stock_scope_key(*area("stan_mag"), "11")); });
        // Bounds the main rows to cards of the current company and branch with filt "11", the same
        // value the scope key above is built with.
        a[12] = block([] {
            return Value(txt("stan_mag", "przeds") == suite::przeds() &&
                         txt("stan_mag", "zaklad") == suite::zaklad() &&
                         txt("stan_mag", "filt") == "11");
        });
        a[13] = Value("  1  0  0  2  3  0  0  4  5  6  7  8  0  0  0  0  0  0  0  0  9  0  0");
        a[14] = block([] { return Value(g_dok_mat()); });
        a[15] = block([] { return Value(related_row()); });
        a[16] = Value("pozycje");
        // True while the item belongs to the card's goods and its date lies in the period, both
        // ends included. The warehouse is left out on purpose of listing all of them under one
        // card.
        a[17] = block([] {
            db::WorkArea* p = area("pozycje");
            if (!p || p->eof()) return Value(false);
            const Date d = db::field_value(p, "data_dok").date();
            return Value(
                txt("pozycje", "przeds") + txt("pozycje", "zaklad") + txt("pozycje", "material") ==
                    txt("stan_mag", "przeds") + txt("stan_mag", "zaklad") +
                        txt("stan_mag", "material") &&
                d >= memvar::value("_data_od").date() && d <= memvar::value("_data_do").date());
        });
        a[18] = block([] { return Value(g_dok_przed()); });
        a[21] = block([] { return Value("Skro`t: " + txt("stan_mag", "material")); });
        // The variables are looked up at each call: the private storage may move meanwhile.
        a[22] = block([] {
            memvar::assign("cMaterial", Value(""));
            Value od = memvar::value("_data_od"), do_ = memvar::value("_data_do");
            const bool ok = daj_od_do(od, do_);
            memvar::assign("_data_od", od);
            memvar::assign("_data_do", do_);
            return Value(ok);
        });
        a[24] = block([] { return Value(g_dok_powyk()); });
        a[27] = Value::array({Value("Par. dod.")});
        // The choice is edited in a copy and written back, so related_row uses it from the next
        // item it handles.
        a[28] = Value::array({block([] {
            Value v = memvar::value("nWartPoz");
            getpardod(v);
            memvar::assign("nWartPoz", v);
            return Value(true);
        })});
        tk::generuj(a);
    }
}

namespace {

const expr::Registrar reg_g_dokument("G_DOKUMENT", [](expr::Args& a) -> Value {
    // The tables are opened unless the first argument is a logical false; no argument or one of
    // another type counts as true.
    g_dokument(a.size() == 0 || !a[0].is_log() || a[0].log());
    return Value();
});

}  // namespace

}  // namespace stock
