// OKRESL_CO: the vocabulary of document templates. One field code ("#" and two characters)
// gives one value of the printed document: a text, or a list of lines for the names that a
// wrapped-name form turned into lists, with a kind letter ("C" text, "N" number as text, "D"
// date as text, "A" list, "U" no stated kind).
//
// Values come from the private variables that DRUK_FAKT prepared, from the current records of
// NAGLOWEK, DOKUMENT, ZAKLAD and POZ_FAKT, and from the running sums handed in. Codes are
// compared exactly, letter case included ("0A" and "0a" are different codes). The resolver
// only reads, apart from the switch `daj_abs` (codes "69", "B1", "B2") and a missing `egz`.
#include <functional>
#include <unordered_map>

#include "documents/documents.h"
#include "platform/core/dates.h"
#include "platform/core/fitting.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/amounts.h"
#include "platform/suite/nip.h"
#include "platform/suite/operators.h"
#include "platform/suite/vat_rate_codes.h"
#include "platform/suite/vat_rates.h"
#include "platform/suite/vat_summary.h"
#include "platform/text/polish.h"
#include "platform/toolkit/numbers.h"
#include "print/engine/engine.h"
#include "print/engine/others.h"
#include "print/engine/state.h"
#include "sales/sales.h"
#include "tax/tax.h"

using namespace platform;

namespace print {

namespace {

// An untouched Out is an empty text of kind "U", which is what an unknown code or a missing name
// ends up giving.
struct Out {
    Value value{std::string()};
    std::string typ = "U";
};

// Reads from the record the work area stands on at the moment of the call. A work area that is not
// open, or a field it does not have, gives an empty Value, so the rules below need no checks of
// their own.
Value field_of(const char* alias, const char* name) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w || w->field_index(name) < 0) return Value();
    return w->get(w->field_index(name));
}
std::string hdr_text(const char* name) {
    return field_of("naglowek", name).as_str();
}
// A missing header field counts as 0. For "status" that means the same as a stored 0, which
// decides between the codes "51" and "B3".
double hdr_num(const char* name) {
    return field_of("naglowek", name).as_num(0);
}
Value var(const char* name) {
    return memvar::value(name);
}
double num(const char* name) {
    return memvar::num(name, 0);
}
// A value that is not text, a date or number included, becomes an empty string here; it is not
// converted.
std::string trimmed(const Value& v) {
    return v.is_char() ? alltrim(v.str()) : std::string();
}
std::string trimmed_var(const char* name) {
    return trimmed(var(name));
}
std::string without_blanks(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}
// The document's own number, or the foreign document's where the form prints that one.
std::string number_to_print() {
    return daj_txt_dow(memvar::text("text_dowodu"), static_cast<int>(num("ktory_rodz")));
}

// The name is that of a variable holding the picture, such as "pt_wart_s". The fixed picture with
// thousands blanks serves when that variable is empty.
std::string picture(const char* name) {
    std::string p = memvar::text(name);
    return p.empty() ? "999 999 999 999.99" : p;
}
// Drops the minus sign only once the switch `daj_abs` is on. Codes "69", "B1" and "B2" turn it on
// and no rule here turns it off, so the order of codes matters: an amount resolved before them
// prints as -120.50, one resolved after them as 120.50.
double abs_if(double x) {
    return memvar::log("daj_abs") && x < 0 ? -x : x;
}
// Rounds to the unit in `sp_zaokr` when one is set, otherwise to 2 decimals.
double rounded(double x) {
    double unit = num("sp_zaokr");
    return unit > 0 ? suite::licz_zaokr(x, unit) : e_round(x, 2);
}
std::string amount(double x, const char* pic = "pt_wart_s") {
    // The picture gives 18 characters with leading blanks; the column of 17 takes the digits,
    // and an amount that needs all 18 gives up its thousands blanks rather than a digit.
    return fit_number(transform(Value(x, 18, 2), picture(pic)), 17);
}
// The width of 6 with 2 decimals has room for values up to 999.99. 7.5 becomes "7.50" before
// rownaj sets it in the column of 17 that amounts use too.
std::string percent(double x) {
    return rownaj(alltrim(str(x, 6, 2)), 17);
}
// Uses the same rounding as the amounts in figures, so "32" in words agrees with "36" where a
// rounding unit is set. It does not look at `daj_abs`, so a negative sum goes to slownie with its
// sign.
std::string words(double x) {
    return suite::slownie(Value(rounded(x), 15, 2), 1, var("p_grosze"));
}
// An empty date gives an empty string here, while date_or_dtoc passes on whatever dtoc makes of an
// empty date. Exchanging the two changes what a form prints for a date that was not filled in.
std::string date_text(const Value& d) {
    if (!d.is_date()) return "";
    return d.date().empty() ? std::string() : dtoc(d.date());
}
std::string date_or_dtoc(const Value& d) {
    return d.is_date() ? dtoc(d.date()) : std::string();
}
// The @R picture inserts the dash between the digits without using one up, so "00950" reads
// "00-950". A blank code gives six blanks instead of a lone dash.
std::string postal(const Value& v) {
    std::string s = v.is_char() ? v.str() : "";
    return blank(s) ? std::string(6, ' ') : transform(Value(s), "@R 99-999 ");
}
// Never gives an empty string: a missing or blank value becomes one blank.
std::string trimmed_or_blank(const char* name) {
    std::string s = trimmed_var(name);
    return s.empty() ? " " : s;
}
// A blank text keeps its stored width, so a variable of 20 blanks gives 20 blanks. A value that is
// not text has no width and gives an empty string.
std::string trimmed_or_width(const char* name) {
    Value v = var(name);
    std::string s = trimmed(v);
    return s.empty() ? std::string(v.is_char() ? v.str().size() : 0, ' ') : s;
}
// The kind follows the type found in the variable: a text gives "C", a list of wrapped lines gives
// "A". Anything else gives the empty default of kind "U". Code that prints a name must therefore
// be ready for a list.
Out name_of(const char* name) {
    Value v = var(name);
    if (v.is_char()) return {Value(alltrim(v.str())), "C"};
    if (v.is_array()) return {Value::array(v.arr()), "A"};
    return {};
}
// Turns the separators of the stored list into commas: "a|b" prints as "a,b".
std::string marks(const char* field) {
    std::string s = alltrim(hdr_text(field));
    for (char& c : s)
        if (c == '|') c = ',';
    return s;
}
std::string more_or_less(bool negative) {
    return negative ? "zmniejszenia" : text::_p("zwie`kszenia");
}
// True only for a document in a foreign currency: "EUR" gives true, while a blank currency, "PLN"
// and "PLZ" give false. Codes "4D" and "4E" print nothing when it is false.
bool currency_test() {
    std::string w = memvar::text("_waluta");
    return !blank(w) && std::string("PLN|PLZ").find(alltrim(w)) == std::string::npos;
}
// Adds one column of the rate table for the entries "1" and "2"; an entry that is missing counts
// as 0.
double rate_col(int col) {
    return suite::getsetptu_get(Value("1"), col).value_or(0) +
           suite::getsetptu_get(Value("2"), col).value_or(0);
}

using Rule = std::function<Out(const Totals&)>;
// This helper and the three after it fix the kind letter of a rule. The letter has an effect
// beyond the print: druk_wyr computes only with codes of kind "N" or "D" and refuses the others,
// so changing a letter can break a template that uses the code in an expression.
Out C(std::string s) {
    return {Value(std::move(s)), "C"};
}
Out N(std::string s) {
    return {Value(std::move(s)), "N"};
}
Out D(std::string s) {
    return {Value(std::move(s)), "D"};
}
Out U(std::string s) {
    return {Value(std::move(s)), "U"};
}

// The table is built once, on the first call, and holds functions, not values: each lookup reads
// the variables and records as they are then. The helper lambdas refer to `m` only while the table
// is being filled; the rules they store keep their own copy of the variable's name. A code
// assigned twice would silently keep the later rule.
const std::unordered_map<std::string, Rule>& rules() {
    static const std::unordered_map<std::string, Rule> r = [] {
        std::unordered_map<std::string, Rule> m;
        // For variables printed without outer blanks; the kind is "C" unless another letter is
        // given.
        auto tv = [&m](const char* code, const char* v, char kind = 'C') {
            m[code] = [v, kind](const Totals&) {
                return Out{Value(trimmed_var(v)), std::string(1, kind)};
            };
        };
        auto sv = [&m](const char* code, const char* v) {  // as stored
            m[code] = [v](const Totals&) {
                Value x = var(v);
                return C(x.is_char() ? x.str() : std::string());
            };
        };
        // Special codes.
        m["ST"] = [](const Totals&) { return Out{suite::sumy_st(false), "U"}; };
        m["ae"] = [](const Totals&) { return Out{tab_plat(), "U"}; };
        m["00"] = [](const Totals&) { return C(""); };
        for (const char* c : {"EB", "EC", "ED"}) m[c] = [](const Totals&) { return C(""); };
        // Document and print run.
        m["01"] = [](const Totals&) { return D(date_or_dtoc(var("_data_dok"))); };
        // The number to print with every blank left out ("FV3/12/2026"), and the same number as
        // the document holds it and the screens show it ("FV 3/12/2026"): only the blanks around
        // it are left out. The program's own forms print the second.
        m["11"] = [](const Totals&) { return C(without_blanks(number_to_print())); };
        m["1A"] = [](const Totals&) { return C(alltrim(number_to_print())); };
        m["2B"] = [](const Totals&) { return C(trimmed(field_of("dokument", "nazwa_dok"))); };
        m["A1"] = [](const Totals&) {
            Value v = var("_dokument");
            return C(v.is_char() ? v.str() : "   ");
        };
        // A copy number that is missing or not numeric is set to 1 and stays set, so the print
        // counts as the original from then on. Any other number prints "KOPIA", and a duplicate
        // puts "DUPLIKAT/" in front of either word.
        m["37"] = [](const Totals&) {
            Value e = var("egz");
            if (!e.is_num()) {
                memvar::assign("egz", Value(1));
                e = Value(1);
            }
            std::string s = e.num() == 1 ? text::_p("ORYGINAL`") : "KOPIA";
            if (memvar::log("lCzyDpl")) s = "DUPLIKAT/" + s;
            return C(s);
        };
        m["3A"] = [](const Totals&) { return C(memvar::log("lCzyDpl") ? "DUPLIKAT" : ""); };
        m["3B"] = [](const Totals&) {
            return D(memvar::log("lCzyDpl") ? date_or_dtoc(field_of("naglowek", "data_dpl")) : "");
        };
        m["38"] = [](const Totals&) {
            Value v = var("pikoperator");
            return C(v.is_char() ? v.str() : "");
        };
        m["A9"] = [](const Totals&) { return C(alltrim(suite::current_operator().nazwisko)); };
        m["B0"] = [](const Totals&) { return C(std::to_string(suite::current_operator().numer)); };
        m["2C"] = [](const Totals&) { return C(alltrim(hdr_text("operator"))); };
        m["A0"] = [](const Totals&) { return C(alltrim(hdr_text("osoba"))); };
        m["FF"] = [](const Totals&) { return C(alltrim(hdr_text("czas").substr(0, 5))); };
        m["50"] = [](const Totals&) { return C(memvar::text("_forma_plat")); };
        // "51" and "B3" print the same date under opposite conditions, status 0 and status above
        // 0, so a form can hold both and at most one of them is filled.
        m["51"] = [](const Totals&) {
            return D(hdr_num("status") == 0 ? date_or_dtoc(var("_data_plat")) : "");
        };
        m["B3"] = [](const Totals&) {
            return D(hdr_num("status") > 0 ? date_or_dtoc(var("_data_plat")) : "");
        };
        m["B4"] = [](const Totals&) {
            return D(hdr_num("status") > 0 ? date_or_dtoc(field_of("naglowek", "data_wpl")) : "");
        };
        m["67"] = [](const Totals&) { return D(dsprzwplob()); };
        m["68"] = [](const Totals&) { return D(date_or_dtoc(field_of("naglowek", "data_wst"))); };
        m["E2"] = [](const Totals&) { return D(date_or_dtoc(field_of("naglowek", "data_obow"))); };
        // This is a date, but of kind "U", so it prints and cannot be used in an expression; "0a"
        // uses the same date_text with kind "D" and can be.
        m["2f"] = [](const Totals&) { return U(date_text(var("_data_dost"))); };
        tv("52", "_nr_zamow");
        // The variable wins whenever it holds text, even blank text. The remark stored in the
        // header is read only when the variable is not text at all.
        m["53"] = [](const Totals&) {
            Value u = var("_uwagi");
            return C(u.is_char() ? alltrim(u.str()) : alltrim(hdr_text("uwagi")));
        };
        m["62"] = [](const Totals&) { return C(alltrim(hdr_text("uwagi_ks"))); };
        m["2b"] = [](const Totals&) { return C(alltrim(hdr_text("uwagi_fk"))); };
        m["63"] = [](const Totals&) {
            return C(documents::daj_dok_obcego(hdr_text("dok_obcego"), hdr_text("dokument")));
        };
        m["64"] = [](const Totals&) {
            return C(without_blanks(
                documents::daj_nr_obcego(hdr_text("nr_obcego"), hdr_text("dokument"))));
        };
        tv("Ae", "_nr_ksef");
        m["af"] = [](const Totals&) { return C(memvar::text("DokKauc")); };
        // The picture follows the program's number of decimals for quantities, and the form's
        // `czy_spacja` chooses whether thousands are set apart by blanks.
        m["E6"] = [](const Totals&) {
            const std::string pic =
                tk::quantity_picture(form_log("czy_spacja") ? "99 999 999" : "99999999");
            return N(rownaj(
                alltrim(transform(Value(num("_dok_ilosc"), 18, tk::quantity_decimals()), pic)),
                17));
        };
        m["4c"] = [](const Totals&) {
            return U(memvar::log("_podz_plat") ? text::_p("Mechanizm podzielonej pl`atnos`ci")
                                               : "");
        };
        m["bf"] = [](const Totals&) {
            return U(memvar::log("_odwr_obc") ? text::_p("Odwrotne obcia`x`enie") : "");
        };
        m["4e"] = [](const Totals&) { return U(alltrim(tax::hash_prz_zwol())); };
        m["5b"] = [](const Totals&) { return C(marks("oz_tow_gtu")); };
        m["5c"] = [](const Totals&) { return C(marks("oz_sw_mpp")); };
        m["5d"] = [](const Totals&) { return C(marks("oz_dow_dok")); };
        // Amounts, VAT and amounts in words.
        m["18"] = [](const Totals& t) { return N(amount(t.global_w_bon)); };
        m["19"] = [](const Totals& t) { return N(amount(t.global_w_pod, "pt_podat_s")); };
        m["4F"] = [](const Totals& t) { return N(amount(t.global_w_obl)); };
        m["20"] = [](const Totals&) { return N(percent(num("_bon_proc"))); };
        m["21"] = [](const Totals&) { return N(amount(num("_bonifik_n"))); };
        m["1E"] = [](const Totals&) { return N(amount(num("_netto_b_bon"))); };
        m["1F"] = [](const Totals&) { return N(amount(num("_vat_b_bon"))); };
        m["2A"] = [](const Totals&) { return N(amount(num("_netto_b_bon") + num("_vat_b_bon"))); };
        // The sign is dropped before rounding, so a corrected amount rounds in the same way as a
        // positive one of the same size.
        m["22"] = [](const Totals&) { return N(amount(rounded(abs_if(num("_wartosc"))))); };
        m["23"] = [](const Totals&) { return N(amount(abs_if(num("_kw_podatku")), "pt_podat_s")); };
        // Net and tax are added first, then the sign is dropped and the sum rounded: -100 and -23
        // give 123.00. Dropping the sign of each part instead would turn 100 and -20 into 120
        // where the sum is 80.
        m["36"] = [](const Totals&) {
            return N(amount(rounded(abs_if(num("_wartosc") + num("_kw_podatku")))));
        };
        m["32"] = [](const Totals&) { return C(words(num("_wartosc") + num("_kw_podatku"))); };
        m["39"] = [](const Totals&) { return C(words(num("_wartosc"))); };
        m["40"] = [](const Totals&) { return N(amount(e_round(num("wart_u"), 2))); };
        m["41"] = [](const Totals&) {
            return N(amount(e_round(num("wart_t") + num("wart_m") + num("wart_w"), 2)));
        };
        m["42"] = [](const Totals&) { return N(amount(num("wart_t"))); };
        m["43"] = [](const Totals&) { return N(amount(num("wart_m"))); };
        m["44"] = [](const Totals&) { return N(amount(num("wart_w"))); };
        m["A2"] = [](const Totals&) { return N(amount(rate_col(1))); };
        // The column numbers do not follow the order of the codes: "A3" takes column 3 and "A4"
        // takes column 2.
        m["A3"] = [](const Totals&) { return N(amount(rate_col(3))); };
        m["A4"] = [](const Totals&) { return N(amount(rate_col(2))); };
        m["E0"] = [](const Totals& t) { return N(amount(rounded(t.wart_dod))); };
        m["E1"] = [](const Totals& t) { return C(words(t.wart_dod)); };
        m["DC"] = [](const Totals&) {
            return N(amount(sales::f_zal_zapl(memvar::text("_odnosnik"), false, Value(), 1, true)));
        };
        m["0c"] = [](const Totals&) { return N(amount(abs_if(num("_kw_zapl")), "pt_podat_s")); };
        // The sign is taken from the header record, not from the variables that the amounts print.
        // The switch is set even when the word is "zwie`kszenia", so later amounts that go through
        // abs_if lose their sign either way. Here one negative amount, net or tax, is enough; "B1"
        // looks at the net value alone and "B2" at the tax alone.
        m["69"] = [](const Totals&) {
            bool neg = hdr_num("wartosc") < 0 || hdr_num("kw_podatku") < 0;
            memvar::assign("daj_abs", Value(true));
            return C(more_or_less(neg));
        };
        m["B1"] = [](const Totals&) {
            bool neg = hdr_num("wartosc") < 0;
            memvar::assign("daj_abs", Value(true));
            return C(more_or_less(neg));
        };
        m["B2"] = [](const Totals&) {
            bool neg = hdr_num("kw_podatku") < 0;
            memvar::assign("daj_abs", Value(true));
            return C(more_or_less(neg));
        };
        // Currency.
        m["4C"] = [](const Totals&) { return C(memvar::text("_waluta")); };
        // A document in the home currency gives an empty text of kind "N", which druk_wyr computes
        // with as 0.
        m["4D"] = [](const Totals&) {
            return N(currency_test() ? rownaj(str(num("_wart_kursu"), 12, 4), 12) : "");
        };
        m["4E"] = [](const Totals&) {
            if (!currency_test()) return C("");
            int k = static_cast<int>(num("_kurs_walut"));
            return C(k == 1   ? "zakupu"
                     : k == 2 ? text::_p("Sprzedax`y")
                     : k == 3 ? text::_p("S`redni")
                              : "");
        };
        m["0a"] = [](const Totals&) { return D(date_text(var("_data_wal"))); };
        m["5A"] = [](const Totals& t) { return N(amount(t.wglob_w_obl)); };
        m["5B"] = [](const Totals& t) { return N(amount(t.wglob_w_bon, "pt_podat_s")); };
        m["5C"] = [](const Totals& t) { return N(amount(t.wglob_w_pod)); };
        m["5D"] = [](const Totals& t) { return N(amount(t.wglob_brut, "pt_podat_s")); };
        m["5E"] = [](const Totals& t) { return N(amount(t.wwart_dod, "pt_podat_s")); };
        m["5F"] = [](const Totals&) { return N(amount(rounded(abs_if(num("_wwartosc"))))); };
        m["6A"] = [](const Totals&) { return N(amount(abs_if(num("_wkw_podatk")), "pt_podat_s")); };
        m["6B"] = [](const Totals&) {
            return N(amount(rounded(abs_if(num("_wwartosc") + num("_wkw_podatk")))));
        };
        // Returnable packaging and packaging limits.
        m["FA"] = [](const Totals&) { return N(amount(num("_wart_opak"))); };
        m["FB"] = [](const Totals&) {
            return N(amount(num("_wartosc") + num("_kw_podatku") + num("_wart_opak")));
        };
        // The sign is dropped whatever `daj_abs` says: 100 plus 23 less 200 prints as 77.00.
        m["CA"] = [](const Totals&) {
            double x = num("_wartosc") + num("_kw_podatku") - num("wart_o_sp");
            return N(amount(rounded(x < 0 ? -x : x)));
        };
        m["CB"] = [](const Totals&) { return N(amount(num("_wart_opak") + num("wart_o_sp"))); };
        m["3C"] = [](const Totals&) { return N(amount(num("_op_limit"))); };
        m["3D"] = [](const Totals&) { return N(percent(num("_op_p_limit"))); };
        m["3E"] = [](const Totals&) { return N(amount(num("_op_sal_przed"))); };
        m["3F"] = [](const Totals&) { return N(amount(num("_op_sal_po"))); };
        // Prints a percentage only when it is over the limit: with a limit of 10, 12.5 prints as
        // "12.50%" and 8 prints nothing. A limit of 0 does not hold anything back, so each
        // positive percentage prints.
        auto over = [](const char* v) {
            return [v](const Totals&) {
                double p = num(v), lim = num("_op_p_limit");
                return N(p > 0 && (p > lim || lim == 0) ? percent(p) + "%" : "");
            };
        };
        m["4A"] = over("_op_p_przekr");
        m["4B"] = over("_op_p_pp");
        // The weight prints only for document kinds whose symbol occurs in `sp_dokpelu`. The test
        // for an empty symbol is needed because a search for an empty string succeeds in any text.
        auto weight = [](const char* v) {
            return [v](const Totals&) {
                std::string kinds = memvar::text("sp_dokpelu");
                std::string sym = field_of("dokument", "dokument").as_str();
                bool on =
                    memvar::log("czy_pelu") && !sym.empty() && kinds.find(sym) != std::string::npos;
                return N(on ? rownaj(transform(Value(num(v), 7, 2), "9999.99"), 7) : "");
            };
        };
        m["4f"] = weight("_waga_kart");
        m["5a"] = weight("_waga_folii");
        // Linked and corrected documents.
        auto linked = [](int wtorny, int part, char kind) {
            return [=](const Totals&) {
                return Out{Value(hdr_num("wtorny") == wtorny ? txt_nr_wtorny(part) : ""),
                           std::string(1, kind)};
            };
        };
        m["DA"] = linked(1, 1, 'C');
        m["DB"] = linked(1, 2, 'C');
        m["D6"] = linked(1, 3, 'C');
        m["D7"] = linked(2, 1, 'C');
        m["D8"] = linked(2, 2, 'C');
        m["D9"] = linked(2, 3, 'D');
        tv("2c", "koryg_dok", 'U');
        tv("2d", "koryg_nr", 'U');
        m["2e"] = [](const Totals&) { return U(date_text(var("koryg_data"))); };

        // Parties: the branch.
        m["02"] = [](const Totals&) { return name_of("_zaklad"); };
        sv("03", "_kod_zkld");
        tv("04", "_miast_zkld");
        tv("45", "_poczt_zkld");
        tv("05", "_ulic_zkld");
        tv("06", "_nr_d_zkld");
        tv("33", "_nr_m_zkld");
        tv("07", "_bank_zkld");
        tv("08", "_konto_zkld");
        tv("be", "_swift_zkld");
        tv("09", "_tel_zkld");
        tv("10", "_fax_zkld");
        tv("1C", "_email_zkld");
        // Here daj_nip is called with its second argument set and also for a blank number, while
        // "66" leaves that argument out and gives an empty text when the number is blank.
        m["0A"] = [](const Totals&) {
            return C(suite::daj_nip(field_of("zaklad", "nip").as_str(), true));
        };
        m["66"] = [](const Totals&) {
            std::string n = field_of("zaklad", "nip").as_str();
            return C(blank(n) ? std::string() : suite::daj_nip(n));
        };
        m["F0"] = [](const Totals&) {
            std::string n = field_of("zaklad", "regon").as_str();
            return C(blank(n) ? std::string() : n);
        };
        tv("4d", "_nr_bdo", 'U');
        // The customer.
        m["12"] = [](const Totals&) { return name_of("cKontr"); };
        tv("61", "_skr_odb");
        sv("13", "_kod");
        m["14"] = [](const Totals&) { return C(trimmed_or_width("_miasto")); };
        tv("46", "_poczt_kontr");
        m["15"] = [](const Totals&) { return C(trimmed_or_blank("_ulica")); };
        m["16"] = [](const Totals&) { return C(trimmed_or_blank("_nr_d")); };
        m["17"] = [](const Totals&) { return C(trimmed_or_blank("_nr_m")); };
        // A number that is not blank is printed as stored, outer blanks included; a blank or
        // missing one becomes a single blank.
        m["65"] = [](const Totals&) {
            Value v = var("_nip_kontr");
            std::string s = v.is_char() ? v.str() : "";
            return C(blank(s) ? " " : s);
        };
        // The first pair is written out in full so that the compiler can work out the element type
        // of the list; the others are converted to it. sv takes the name by value, so the rules do
        // not depend on the loop variables.
        for (auto [c, v] : {std::pair{"0B", "_nip_eu_kontr"},
                            {"F1", "_regon_kontr"},
                            {"AA", "_pesel_kontr"},
                            {"AB", "_dow_kontr"},
                            {"AD", "_org_wyd_kontr"},
                            {"AE", "_bank_kontr"},
                            {"AF", "_konto_kontr"},
                            {"FC", "_tel_kontr"},
                            {"BA", "_uwagi_kon"},
                            {"BB", "_uwagi1_kon"},
                            {"BC", "_uwagi2_kon"},
                            {"0d", "_skryt_kont"}})
            sv(c, v);
        // Accepts the date either as text, which passes unchanged, or as a real date, which is
        // converted.
        m["AC"] = [](const Totals&) {
            Value v = var("_d_wyd_kontr");
            return D(v.is_char() ? v.str() : v.is_date() ? date_text(v) : "");
        };
        tv("1D", "_email_kontr");
        tv("bd", "_nrkli2");
        for (auto [c, v] : {std::pair{"3a", "kor_miasto"},
                            {"3b", "kor_poczta"},
                            {"3c", "kor_ulica"},
                            {"3d", "kor_nr_d"},
                            {"3e", "kor_nr_m"},
                            {"4a", "kor_alias"},
                            {"4b", "kor_tel"}})
            tv(c, v, 'U');
        m["3f"] = [](const Totals&) { return U(postal(var("kor_kod"))); };
        // The payer.
        m["54"] = [](const Totals&) { return name_of("_platnik"); };
        tv("60", "_skr_plat");
        sv("55", "_kod_pl");
        m["56"] = [](const Totals&) { return C(trimmed_or_width("_miasto_pl")); };
        tv("47", "_poczt_pl");
        m["57"] = [](const Totals&) { return C(trimmed_or_blank("_ulica_pl")); };
        m["58"] = [](const Totals&) { return C(trimmed_or_blank("_nr_d_pl")); };
        m["59"] = [](const Totals&) { return C(trimmed_or_blank("_nr_m_pl")); };
        for (auto [c, v] : {std::pair{"A5", "_nip_pl"},
                            {"0C", "_nip_eu_pl"},
                            {"F2", "_regon_pl"},
                            {"BD", "_uwagi_pl"},
                            {"BE", "_uwagi1_pl"},
                            {"BF", "_uwagi2_pl"},
                            {"0e", "_skryt_plat"}})
            sv(c, v);
        tv("ba", "_id_wew");
        tv("bb", "_nrkli3");
        tv("bc", "_rola_pdm3");
        // The recipient.
        tv("DD", "_odbiorca");
        m["DE"] = [](const Totals&) { return C(trimmed_or_blank("_ulica_odb")); };
        m["DF"] = [](const Totals&) { return C(postal(var("_kod_odb"))); };
        m["EA"] = [](const Totals&) { return C(trimmed_or_width("_miasto_odb")); };
        // The customer of the corrected document.
        static const std::pair<const char*, const char*> corrected[] = {
            {"7A", "pnip_kontr"},   {"7B", "pnip_eu_pl"},   {"7C", "pskr_odb"},
            {"7E", "pmiasto"},      {"7F", "pulica"},       {"7G", "pnr_d"},
            {"7H", "pnr_m"},        {"7I", "pkod"},         {"7J", "ppoczt_kontr"},
            {"7K", "posoba"},       {"7L", "pregon_kontr"}, {"7M", "ppesel_kontr"},
            {"7N", "pdow_kontr"},   {"7O", "pd_wyd_kontr"}, {"7P", "porg_wyd_kontr"},
            {"7Q", "pbank_kontr"},  {"7R", "pkonto_kontr"}, {"7S", "ptel_kontr"},
            {"7T", "puwagi_kon"},   {"7U", "puwagi1_kon"},  {"7V", "puwagi2_kon"},
            {"7X", "pemail_kontr"}, {"7Y", "pskryt_kont"},  {"7Z", "pkor_miasto"},
            {"8A", "pkor_ulica"},   {"8B", "pkor_nr_d"},    {"8C", "pkor_nr_m"},
            {"8D", "pkor_kod"},     {"8E", "pkor_poczta"},  {"8F", "pkor_alias"},
            {"8G", "pkor_tel"}};
        for (auto [c, v] : corrected) sv(c, v);
        // When the variable holds neither text nor a list, the kind is still "C", as for the other
        // codes of the corrected document's customer.
        m["7D"] = [](const Totals&) {
            Out o = name_of("pKontr");
            if (o.typ == "U") o.typ = "C";
            return o;
        };
        return m;
    }();
    return r;
}

// The text s' of a value with its blanks removed, when it reads as a decimal number.
bool decimal_text(const std::string& s) {
    // The number of decimals is counted from the text itself, and the value must then write back
    // to exactly the same characters. "12.50" has 2 decimals and passes; "1.2.3" reads as 1.2 and
    // writes back as "1.200", so it fails, and so does a date. A text without a dot is never taken
    // as a number here.
    size_t dot = s.find('.');
    if (s.empty() || dot == std::string::npos) return false;
    int len = static_cast<int>(s.size());
    int dec = len - static_cast<int>(dot) - 1;
    std::string back = str(val(s), len, dec);
    std::string nb;
    for (char c : back)
        if (c != ' ') nb += c;
    return nb == s;
}

}  // namespace

// Knows the markers, "OS" and the codes of the rule table. A code that okresl_co would pass on to
// hashstawki or daj_fx is not listed here, so false does not mean that the code prints nothing.
bool is_listed_code(const std::string& co) {
    // The table markers of templates are known codes too, also where they print nothing.
    static const char* const markers[] = {"op", "ro", "fz", "FZ", "fp", "to", "wk", "##"};
    for (const char* m : markers)
        if (co == m) return true;
    return co == "OS" || rules().count(co) > 0;
}

// The sources are tried in a fixed order and the first that knows the code gives the value: the
// rule table comes before the VAT rate codes, and daj_fx comes last. A new entry in the table
// therefore hides the same code in the later sources. `ctyp` may be null when the caller has no
// use for the kind.
Value okresl_co(const std::string& co, const Totals& t, bool czy_slownie, std::string* ctyp) {
    Out o;
    // With a blank `os_panstwo` this code is not finished here but goes on through the sources
    // below.
    if (co == "OS" && !blank(memvar::text("os_panstwo"))) {
        o = {suite::sumy_st(true), "U"};
    } else if (auto it = rules().find(co); it != rules().end()) {
        // The rule runs at this point, so its side effects on `egz` or `daj_abs` happen on each
        // request for the code.
        o = it->second(t);
    } else if (Value v; suite::hashstawki(co, v)) {
        o = v.is_num() ? N(amount(v.num())) : Out{v, "C"};
    } else if (co > "70") {
        std::string typ = "U";
        o.value = daj_fx(co, &typ);
        o.typ = typ;
    }
    // Blanks go first because amounts carry alignment and thousands blanks: " 1 234.50" becomes
    // "1234.50", passes decimal_text and turns into words of kind "C". Lists, dates and whole
    // numbers keep their value and kind.
    if (czy_slownie && o.value.is_char()) {
        std::string s;
        for (char c : o.value.str())
            if (c != ' ') s += c;
        if (decimal_text(s)) {
            o.value = Value(suite::slownie(Value(s), 1, var("p_grosze")));
            o.typ = "C";
        }
    }
    // The caller gets a text or a list and nothing else; an empty or other value becomes an empty
    // string, while the kind letter stays as the source set it.
    if (!o.value.is_char() && !o.value.is_array()) o.value = Value(std::string());
    if (ctyp) *ctyp = o.typ;
    return o.value;
}

}  // namespace print
