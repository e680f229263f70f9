// The values of label fields: each assigned label parameter names a row of the label field
// catalogue ETIPOLA, whose expression gives the value from the goods card (STAN_MAG), the
// document item (POZYCJE), the branch (ZAKLAD) or the goods' additional data; the value becomes
// Windows-1250 text with a decimal comma. The expression comes from a shared table, so it is
// checked before it runs: alias->field reads of those three tables, literals, operators and
// the unit-price routines JMJEDN, CJEDN and CSPCZ only.
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "documents/documents.h"
#include "goods/adddata/goods_data.h"
#include "goods/labels/labels.h"
#include "goods/units/units_of_measure.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/errors.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/expr/routine_set.h"
#include "platform/suite/current.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/codepage.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/table_messages.h"

using platform::Value;
namespace db = platform::db;
namespace memvar = platform::memvar;
namespace expr = platform::expr;
namespace tk = platform::tk;
namespace text = platform::text;

namespace goods::label_print {
namespace {

// The Windows-1250 codes of the 18 Polish letters in DAJ_POL's order.
const char kPolish1250[] =
    "\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF";

// The check in label_expression_refusal and the evaluation in eti_pole both take this one set, so
// an expression is checked against the same routines it later runs with. A name added here also
// needs a registrar of the same name, like those at the end of the file.
const expr::RoutineSet& label_routines() {
    static const expr::RoutineSet set("label field", {"JMJEDN", "CJEDN", "CSPCZ"});
    return set;
}

// The cast matters: letters above 0x7F are negative where char is signed, and std::isalpha is
// undefined for negative values other than EOF.
bool is_ident_start(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool is_ident(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

std::string normalised(const std::string& s) {
    return platform::lower_ascii(platform::alltrim(s));
}

db::WorkArea* stan_mag() {
    return db::areas().find("STAN_MAG");
}

// Gives a nil Value when STAN_MAG is not open, so callers test the type or convert the result
// instead of testing the area.
Value card_field(std::string_view name) {
    db::WorkArea* s = stan_mag();
    return s ? db::field_value(*s, name) : Value();
}

// Reads cena1 to cena3 of the current card; any other number gives 0 without touching the table.
// This differs from sp_jmjedn, which turns a bad number into 1.
double card_price(int ktora) {
    if (ktora < 1 || ktora > 3) return 0;
    return card_field("cena" + std::to_string(ktora)).as_num();
}

// The conversion itself is done by documents::csp_obl. This adds the card's czy_brut flag and
// lower-cases the requested kind, so callers may pass the kind in either letter case.
double price_as(double price, const std::string& kind) {
    return documents::csp_obl(price, Value(platform::lower_ascii(kind)), Value(true),
                              Value(card_field("czy_brut").as_log()));
}

std::string sp_jmjedn(int ktora) {
    if (ktora < 1 || ktora > 3) ktora = 1;
    return "sp_jmjedn" + std::to_string(ktora);
}

// The additional data numbered by the unit setting of unit ktora, for the current card.
Value unit_data(int ktora, Value& code) {
    // matdoddane fills these two through references; they are dropped here, while code goes back
    // to the caller, because cjedn needs it to find the converter.
    Value len, dec;
    const Value nr(platform::val(memvar::text(sp_jmjedn(ktora))));
    return goods::matdoddane(nr, Value(), Value(), Value(), code, len, dec);
}

// A null result means the letter is not in the list; eti_pole then leaves the letter itself as the
// label text.
const char* type_name(const std::string& letter) {
    if (letter == "m") return "material`";
    if (letter == "t") return "towar handlowy";
    if (letter == "o") return "opakowanie";
    if (letter == "u") return "usl`uga";
    if (letter == "w") return "wyro`b gotowy";
    return nullptr;
}

void wrong_type(const std::string& pole) {
    tk::kom3(Value::array(
                 {Value("Bl`e`dny typ danych przy odczycie z bazy"), Value("dla pola: " + pole)}),
             0, 0, 4);
}

}  // namespace

// Returns an empty string when the expression is accepted, otherwise the offending word or a
// message for the user. The text is scanned first and compiled last. In "STAN_MAG->cena1 * 2" the
// alias is allowed, cena1 is taken as its field, and the operator and number pass. A plain "cena1"
// comes back as "CENA1", a refusal.
std::string label_expression_refusal(const std::string& pole) {
    const std::string& s = pole;
    bool after_arrow = false;
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == '\'' || c == '"') {
            // A literal is skipped whole, so names and special characters inside it are not judged
            // as code. It ends at the next quote of the kind that opened it; the other kind is
            // plain text inside.
            const size_t end = s.find(c, i + 1);
            if (end == std::string::npos) return "niezamknie`ty tekst";
            i = end + 1;
            after_arrow = false;
            continue;
        }
        if (c == '.' && i + 2 < s.size() && is_ident_start(s[i + 1])) {
            // .T. .F. .AND. .OR. .NOT.
            size_t j = i + 1;
            while (j < s.size() && is_ident(s[j])) ++j;
            // For ".and." the word is AND and j stands on the closing dot, so the scan goes on
            // after it. Any other dotted word is refused with its leading dot.
            const std::string word = platform::upper_ascii(s.substr(i + 1, j - i - 1));
            if (j < s.size() && s[j] == '.' &&
                (word == "T" || word == "F" || word == "AND" || word == "OR" || word == "NOT")) {
                i = j + 1;
                continue;
            }
            return s.substr(i, j - i);
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.'))
                ++i;
            continue;
        }
        if (is_ident_start(c)) {
            size_t j = i;
            while (j < s.size() && is_ident(s[j])) ++j;
            const std::string word = platform::upper_ascii(s.substr(i, j - i));
            // Blanks are allowed between a name and the "->" or "(" that decides what the name is,
            // so the test looks past them while j still marks the end of the word.
            size_t k = j;
            while (k < s.size() && s[k] == ' ') ++k;
            // This test comes before the one for "->", so a field name cannot serve as an alias in
            // turn: in "STAN_MAG->a->b" the scan accepts a, passes the arrow as operators and
            // refuses b as a bare name.
            if (after_arrow) {
                after_arrow = false;  // the field of an allowed table
            } else if (s.compare(k, 2, "->") == 0) {
                if (word != "STAN_MAG" && word != "POZYCJE" && word != "ZAKLAD") return word;
                k += 2;
                while (k < s.size() && s[k] == ' ') ++k;
                // The arrow must be followed by a plain field name. "STAN_MAG->(...)" is refused
                // here, since a bracket would let a whole expression run in that area.
                if (k >= s.size() || !is_ident_start(s[k])) return word + "->";
                after_arrow = true;
                // Moving j to the field name makes the next pass read it with after_arrow set;
                // without the flag it would be refused as a bare variable.
                j = k;
            } else if (k < s.size() && s[k] == '(') {
                // A call: the compiler keeps it to the routines of the label fields.
            } else {
                return word;  // a variable or a field of whatever table is current
            }
            i = j;
            continue;
        }
        // In xBase syntax these characters belong to macros, arrays, code blocks, object sends, :=
        // assignments and passing by reference, none of which a label field may use.
        if (c == '&' || c == '[' || c == ']' || c == '{' || c == '}' || c == ':' || c == '@' ||
            c == '|' || c == ';')
            return std::string(1, c);
        ++i;
    }
    // The scan above does not look at syntax or at the names of called routines. Compiling does,
    // and its error text becomes the refusal.
    try {
        expr::compile_limited(s, label_routines());
    } catch (const platform::RuntimeError& e) {
        return e.what();
    }
    return {};
}

// ok becomes false for a nil, logical or other value that is not text, number or date; the
// returned text is then empty, so callers must test ok and not the text.
std::string to_label_text(const Value& v, bool& ok) {
    ok = true;
    std::string t;
    if (v.is_char()) {
        t = text::_rt(v.str(), text::daj_pol(text::data_codepage()), kPolish1250);
    } else if (v.is_num()) {
        // The number keeps the width and decimals its Value carries: 5 made with width 13 and 2
        // decimals becomes "5.00" once trimmed, and "5,00" after the loop below.
        t = platform::alltrim(platform::str(v));
        // A number past the width it carries (a gross price of a net price of full width) is
        // written whole with its decimals, never as stars.
        if (t.find('*') != std::string::npos)
            t = platform::alltrim(platform::str(v.num(), 40, v.decimals()));
        for (char& c : t)
            if (c == '.') c = ',';
    } else if (v.is_date()) {
        t = platform::dtoc(v.date());
    } else {
        ok = false;
    }
    return platform::alltrim(t);
}

// ETIPOLA must stand on the row being printed, which eti_pole ensures by its seek, and ETIKIETY on
// the label. The label's parametry gives the field number of parameter nr_pola, counted from 1,
// and that number picks a slot of doddane. With field kFirstSlotField + 2 the third slot is used,
// and "  17" there reads item 17 of the additional data.
std::string daj_dana_dod(int nr_pola) {
    db::WorkArea* pola = db::areas().find("ETIPOLA");
    db::WorkArea* ety = db::areas().find("ETIKIETY");
    if (!pola || !ety || pola->eof()) return {};
    const int row = static_cast<int>(platform::val(db::field_text(*pola, "parametr")));
    if (row < kFirstSlotField || row >= kFirstSlotField + kSlots) return {};
    const std::vector<int> fields = eti_konw_param(db::field_text(*ety, "parametry"));
    if (nr_pola < 1 || nr_pola > kParameters) return {};
    // The indexing relies on eti_konw_param returning at least kParameters entries and, below, on
    // eti_konw_dod returning at least kSlots.
    const int g = fields[static_cast<size_t>(nr_pola - 1)];
    if (g < kFirstSlotField || g >= kFirstSlotField + kSlots) return {};
    const std::vector<std::string> slots = eti_konw_dod(db::field_text(*ety, "doddane"));
    const std::string code = slots[static_cast<size_t>(g - kFirstSlotField)];
    const double nr = platform::val(code);
    // A slot holding "brak" or blanks has the value 0, so an unassigned slot prints as empty text
    // and is not an error.
    if (nr <= 0) return {};
    Value id, len, dec;
    const Value v = goods::matdoddane(Value(nr), Value(), Value(), Value(), id, len, dec);
    bool ok = false;
    if (v.is_nil()) return {};
    // Text goes back unconverted because eti_pole ends with to_label_text, and converting here as
    // well would translate its letters twice. A number or date turned into text below has no
    // letters left to change.
    if (v.is_char()) return v.str();
    // A number or date of the additional data, as the label writes it.
    std::string t = to_label_text(v, ok);
    return ok ? t : std::string();
}

std::string jmjedn(int ktora) {
    Value code;
    const Value v = unit_data(ktora, code);
    return v.is_char() ? v.str() : std::string();
}

double cjedn(int ktora, const std::string& jakawart) {
    // The bad number is replaced before both the unit and the price are read, so unit 1 is matched
    // with cena1 and not with the 0 that card_price gives for a bad number.
    if (ktora < 1 || ktora > 3) ktora = 1;
    Value code;
    const Value v = unit_data(ktora, code);
    if (!v.is_char() || !code.is_char()) return 0;
    const double price = price_as(card_price(ktora), jakawart);
    db::WorkArea* s = stan_mag();
    const int jm_width = s ? db::field_width(*s, "jm") : 6;
    // The unit code is right-aligned to the width of the jm field, 6 when STAN_MAG is not open.
    // The price is then divided by the factor: 12.00 with a factor of 0.5 gives 24.00.
    const double factor =
        goods::daj_przelicznik(card_field("jm"), Value(platform::padl(code.str(), jm_width)));
    // No converter between the goods' unit and unit n: no unit price.
    if (factor == 0) return 0;
    return platform::e_round(price / factor, 2);
}

// "zl" gives the whole part, "gr" the remainder and anything else the full price; both words are
// matched in lower case only. For 19.99 the rounded 1999 splits into 19 and 99.
double cspcz(int ktora, const std::string& net_brut, const std::string& zl_gr) {
    const double price = price_as(card_price(ktora), net_brut);
    // Whole grosze, taken from the rounded amount so 19.99 gives 99.
    const long long grosze = std::llround(price * 100);
    if (zl_gr == "zl") return static_cast<double>(grosze / 100);
    if (zl_gr == "gr") return static_cast<double>(grosze % 100);
    return price;
}

// dana is written only on success; each failure shows its message here and returns false. ETIPOLA
// stays on the row found, because daj_dana_dod and the znacznik test below read that same row.
bool eti_pole(const std::string& cpar, std::string& dana, bool dane_z_poz, int nr_pola) {
    db::WorkArea* pola = db::areas().find("ETIPOLA");
    // The key is the number right-aligned in three places, so "7" is sought as "  7". The seek
    // runs in whatever order ETIPOLA has at the moment.
    const std::string key = platform::padl(platform::alltrim(cpar), 3);
    if (!pola || !pola->seek(Value(key))) {
        tk::kom3(Value("Brak definicji pola o numerze: " + cpar), 0, 0, 3);
        return false;
    }
    const std::string pole = platform::alltrim(db::field_text(*pola, "pole"));
    const std::string low = normalised(pole);
    const bool z_zakladu = platform::upper_ascii(pole.substr(0, 6)) == "ZAKLAD";
    const bool z_pozycji = platform::upper_ascii(pole.substr(0, 7)) == "POZYCJE";
    // Two cases skip the check because their text is not evaluated: "brak", which the check would
    // refuse as a variable, and an item field when there is no document item, which prints as
    // empty.
    if (low != "brak" && !(z_pozycji && !dane_z_poz)) {
        const std::string refusal = label_expression_refusal(pole);
        if (!refusal.empty()) {
            tk::kom3(Value::array({Value("Niedozwolone wyrax`enie pola etykiety nr " + key + ":"),
                                   Value(pole), Value("(" + refusal + ")")}),
                     0, 0, 4);
            return false;
        }
    }
    Value value;
    bool found = true;
    try {
        if (z_pozycji && !dane_z_poz) {
            value = Value("");
        } else if (z_zakladu) {
            db::WorkArea* zaklad = db::areas().find("ZAKLAD");
            if (!zaklad) {
                found = false;
            } else {
                // The expression must be evaluated inside this scope, while ZAKLAD stands on the
                // current branch; the guard then puts the area back for the caller.
                db::KeepArea keep(zaklad);
                zaklad->set_order(1);
                found = zaklad->seek(Value(platform::suite::przeds() + platform::suite::zaklad()));
                if (found) value = expr::eval_limited(pole, label_routines());
            }
        } else if (low == "brak") {
            value = Value(daj_dana_dod(nr_pola));
        } else {
            value = expr::eval_limited(pole, label_routines());
        }
    } catch (const platform::RuntimeError& e) {
        // A table the field reads by its name and folder; the field's own fault as it stands.
        const std::string why = dynamic_cast<const db::FileError*>(&e)
                                    ? tk::failure_text(e)
                                    : std::string(e.what());
        tk::kom3(Value::array({Value("Bl`a`d odczytu pola etykiety nr " + key + ":"), Value(pole),
                               Value(why)}),
                 0, 0, 4);
        return false;
    }
    if (!found) {
        tk::kom3(Value("Brak rekordu z danymi dla pola w bazie: \"" + pole), 0, 0, 3);
        return false;
    }
    // These conversions apply only when the whole expression is the bare field. "STAN_MAG->cena1 *
    // 2" keeps its computed value, with no change of price kind.
    if (low == "stan_mag->grupa" && value.is_char()) {
        const char* name = type_name(value.str());
        if (name) value = Value(std::string(name));
    } else if (low == "stan_mag->vat_symbol") {
        value = Value(platform::suite::getopsptu(value));
    } else if (low == "stan_mag->jm") {
        value = Value(platform::suite::jm_nazwa(value));
    } else if ((low == "stan_mag->cena1" || low == "stan_mag->cena2" || low == "stan_mag->cena3") &&
               value.is_num()) {
        const std::string kind = platform::lower_ascii(db::field_text(*pola, "znacznik"));
        value = Value(price_as(value.num(), platform::alltrim(kind)), 13, 2);
    }
    bool ok = false;
    std::string t = to_label_text(value, ok);
    if (!ok) {
        wrong_type(pole);
        return false;
    }
    dana = t;
    return true;
}

namespace {

// A missing or non-numeric number becomes 0, which JMJEDN and CJEDN treat as unit 1, while CSPCZ
// starts from a price of 0.
int arg_int(const expr::Args& a, size_t i) {
    return a[i].is_num() ? static_cast<int>(a[i].num()) : 0;
}

const expr::Registrar reg_jmjedn("JMJEDN",
                                 [](expr::Args& a) { return Value(jmjedn(arg_int(a, 0))); });
const expr::Registrar reg_cjedn("CJEDN", [](expr::Args& a) {
    return Value(cjedn(arg_int(a, 0), a[1].as_str()), 13, 2);
});
const expr::Registrar reg_cspcz("CSPCZ", [](expr::Args& a) {
    const std::string part = a[2].as_str();
    const double v = cspcz(arg_int(a, 0), a[1].as_str(), part);
    // Whole zlotys or grosze carry 0 decimals so that the label shows 19 and not 19,00; the full
    // price carries 2.
    return part == "zl" || part == "gr" ? Value(v, 10, 0) : Value(v, 13, 2);
});

}  // namespace
}  // namespace goods::label_print
