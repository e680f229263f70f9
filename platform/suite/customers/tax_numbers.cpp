// Tax numbers of customers: the country prefix and country of a NIP, its EDI++ form, the
// suite's blocked numbers (table NIP, kept in the OK_NIP form of the domestic digits), the
// check digits of REGON and PESEL and the field checks of the customer form.
#include <array>

#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/nip.h"
#include "platform/suite/table_visit.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"

namespace platform::suite::customers {

namespace {

// Tests ASCII letters only, independent of the locale, so the bytes of accented letters do not
// count.
bool is_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Removes spaces alone; hyphens and other separators stay in the text.
std::string without_blanks(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}

// The name holds its Polish letters in backtick notation, which nip_kraj passes through text::_p
// before returning it.
struct Country {
    const char* code;
    const char* name;
};
// Countries of the EU VAT numbers (Greece writes EL, Northern Ireland's goods trade XI), then a
// few neighbours outside the EU.
constexpr size_t kEuCountries = 27;
// The order matters: nip_eu_member accepts just the first kEuCountries rows, AT to XI. A code
// added to that group must stand before GB and the count must grow with it. PL has no row, so a
// number with that prefix is not matched there.
constexpr std::array<Country, 31> kCountries{{
    {"AT", "Austria"},
    {"BE", "Belgia"},
    {"BG", "Bul`garia"},
    {"CY", "Cypr"},
    {"CZ", "Czechy"},
    {"DE", "Niemcy"},
    {"DK", "Dania"},
    {"EE", "Estonia"},
    {"EL", "Grecja"},
    {"ES", "Hiszpania"},
    {"FI", "Finlandia"},
    {"FR", "Francja"},
    {"HR", "Chorwacja"},
    {"HU", "We`gry"},
    {"IE", "Irlandia"},
    {"IT", "Wl`ochy"},
    {"LT", "Litwa"},
    {"LU", "Luksemburg"},
    {"LV", "L`otwa"},
    {"MT", "Malta"},
    {"NL", "Holandia"},
    {"PT", "Portugalia"},
    {"RO", "Rumunia"},
    {"SE", "Szwecja"},
    {"SI", "Sl`owenia"},
    {"SK", "Sl`owacja"},
    {"XI", "Irlandia Po`l`nocna"},
    {"GB", "Wielka Brytania"},
    {"UA", "Ukraina"},
    {"NO", "Norwegia"},
    {"CH", "Szwajcaria"},
}};

// The number's digits when it is a domestic one (no prefix or "PL"), else empty.
std::string domestic_digits(std::string_view nip) {
    // "PL 123-456-78-90" gives 1234567890, while any other two-letter prefix gives an empty
    // string. Text without digits also comes out empty, so callers treat both cases alike.
    const std::string prefix = nip_kod_kraju(nip);
    if (!prefix.empty() && prefix != "PL") return {};
    return all_numerics(nip);
}

// The last digit is the check digit and the ones before it are weighted, so there must be exactly
// one digit more than weights. The characters must already be known to be digits, because each is
// converted by subtracting '0'.
bool weighted_check(std::string_view digits, std::initializer_list<int> weights, int modulo,
                    bool ten_is_zero) {
    if (digits.size() != weights.size() + 1) return false;
    int sum = 0;
    size_t i = 0;
    for (int w : weights) sum += (digits[i++] - '0') * w;
    int r = sum % modulo;
    // With modulo 11 the remainder can be 10, which no single digit can show; the flag decides
    // whether it counts as 0 or makes the number invalid.
    if (r == 10) {
        if (!ten_is_zero) return false;
        r = 0;
    }
    return r == digits.back() - '0';
}

// An empty text is not a number, although the loop finds nothing wrong in it.
bool only_digits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return !s.empty();
}

// The common rule of the field checks.
bool field_check(bool empty, bool valid, int mode, const char* what) {
    // An empty field passes, so the number is optional, and a mode of 0 or less switches the check
    // off. Mode 1 lets the user accept a wrong number; a higher mode shows the message and
    // refuses.
    if (empty || valid || mode <= 0) return true;
    const std::string text = std::string("Niepoprawny numer ") + what + " !";
    if (mode == 1)
        return tk::decyzja(false, Value("Czy akceptujesz mimo to ?"), 0, 0,
                           Value::array({Value(text)}));
    tk::kom3(Value(text), 0, 0, 3);
    return false;
}

}  // namespace

std::string all_numerics(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

// The prefix is recognised by two leading letters alone and is not looked up in kCountries.
// "pl123" gives "PL", and a number starting with a digit gives an empty string.
std::string nip_kod_kraju(std::string_view nip) {
    const std::string s = upper_ascii(alltrim(nip));
    if (s.size() >= 2 && is_letter(s[0]) && is_letter(s[1])) return s.substr(0, 2);
    return {};
}

// A domestic number gives an empty string. A prefix that is not in the table is returned itself in
// place of a name.
std::string nip_kraj(std::string_view nip) {
    const std::string prefix = nip_kod_kraju(nip);
    if (prefix.empty() || prefix == "PL") return {};
    for (const Country& c : kCountries)
        if (prefix == c.code) return text::_p(c.name);
    return prefix;
}

bool nip_eu_member(std::string_view nip) {
    const std::string prefix = nip_kod_kraju(nip);
    for (size_t i = 0; i < kEuCountries; ++i)
        if (prefix == kCountries[i].code) return true;
    return false;
}

// A domestic number of ten digits gets the daj_nip form; with another count it is only stripped of
// spaces. A foreign number keeps its prefix and punctuation, in capitals without spaces.
std::string daj_nip_edi(std::string_view nip) {
    const std::string prefix = nip_kod_kraju(nip);
    if (prefix.empty() || prefix == "PL") {
        const std::string d = all_numerics(nip);
        if (d.size() == 10) return daj_nip(d);
        return without_blanks(alltrim(nip));
    }
    return upper_ascii(without_blanks(nip));
}

// Returns false only when the number is found in table NIP. It returns true when the number is not
// found, when it has no domestic digits and when the table is not available.
bool bad_nip(std::string_view nip) {
    const std::string digits = domestic_digits(nip);
    if (digits.empty()) return true;
    TableVisit visit("NIP");
    db::WorkArea* w = visit.get();
    if (!w) return true;
    // The guard is set before set_order and seek, which change the order and record of an area the
    // caller may be using.
    db::KeepArea keep(w, db::KeepArea::kOrderRecord);
    w->set_order(1);
    // The key goes through ok_nip because the table keeps its numbers in that form; other notation
    // would not be found.
    const bool blocked = w->seek(Value(text::_pl(ok_nip(digits))));
    return !blocked;
}

// For 12345678 the weighted sum is 192, the remainder by 11 is 5, so 123456785 is valid. In a
// 14-digit number the last digit is checked against the thirteen before it.
bool regon_valid(std::string_view regon) {
    const std::string d = without_blanks(alltrim(regon));
    if (!only_digits(d)) return false;
    if (d.size() == 9) return weighted_check(d, {8, 9, 2, 3, 4, 5, 6, 7}, 11, true);
    if (d.size() == 14) return weighted_check(d, {2, 4, 8, 5, 0, 9, 7, 3, 6, 1, 2, 4, 8}, 11, true);
    return false;
}

bool pesel_valid(std::string_view pesel) {
    const std::string d = alltrim(pesel);
    if (d.size() != 11 || !only_digits(d)) return false;
    static const int w[10] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
    int sum = 0;
    for (int i = 0; i < 10; ++i) sum += (d[static_cast<size_t>(i)] - '0') * w[i];
    // A sum of 101 asks for check digit 9. A sum of 100 gives 10 - 0 = 10, and the outer remainder
    // turns that into 0.
    return (10 - sum % 10) % 10 == d[10] - '0';
}

// A number with a foreign prefix counts as valid without further checking; others must pass
// nip_valid.
bool vnip(const Value& nip, int mode) {
    const std::string s = alltrim(nip.as_str());
    const std::string prefix = nip_kod_kraju(s);
    const bool foreign = !prefix.empty() && prefix != "PL";
    return field_check(s.empty(), foreign || nip_valid(s), mode, "NIP");
}

bool vregon(const Value& regon, int mode) {
    const std::string s = alltrim(regon.as_str());
    return field_check(s.empty(), regon_valid(s), mode, "REGON");
}

bool vpesel(const Value& pesel, int mode) {
    const std::string s = alltrim(pesel.as_str());
    return field_check(s.empty(), pesel_valid(s), mode, "PESEL");
}

// Rewrites the number in the field being edited in the form the user picks, and returns true only
// when it did so. A name given in the argument limits this to the field of that name.
bool _nip(std::string_view field) {
    tk::GetPtr g = tk::getactive();
    if (!g) return false;
    if (!field.empty() && upper_ascii(alltrim(field)) != upper_ascii(g->name())) return false;
    const Value current = g->var_get();
    const std::string typed = alltrim(current.as_str());
    const std::string digits = domestic_digits(typed);
    // A foreign number arrives here with no digits, so it gets the same message as a domestic one
    // of the wrong length.
    if (digits.size() != 10) {
        tk::kom3(Value("Numer NIP nie jest krajowym numerem z dziesie`cioma cyframi !"), 0, 0, 3);
        return false;
    }
    // The menu rows are built from this list in the same order, so the chosen row less one is the
    // index of the form.
    const std::vector<std::string> forms = {daj_nip(digits), daj_nip(digits, true), digits};
    std::vector<std::string> rows;
    for (const std::string& f : forms) rows.push_back(" " + padr(f, 16) + " ");
    tk::StatlineGuard line("Enter-Wybo`r,Esc-Rezygnacja");
    tk::MenuOptions o;
    o.title = "Postac` NIP";
    o.colour_set = 38;
    const int chosen = tk::menu(rows, o);
    if (chosen <= 0) return false;
    // Padding to the old length keeps the width of the edited variable; 20 serves when the value
    // was not character.
    const int width = current.is_char() ? static_cast<int>(current.str().size()) : 20;
    g->var_put(Value(padr(forms[static_cast<size_t>(chosen - 1)], width)));
    // The variable is changed first, then the edit buffer is refreshed from it.
    g->update_buffer();
    return true;
}

namespace {

// The second argument of the three field checks is the mode that field_check interprets.
int mode_of(const expr::Args& a) {
    return static_cast<int>(a[1].as_num());
}

const expr::Registrar reg_nip_kod_kraju("NIP_KOD_KRAJU", [](expr::Args& a) -> Value {
    return Value(nip_kod_kraju(a[0].as_str()));
});
const expr::Registrar reg_nip_kraj("NIP_KRAJ", [](expr::Args& a) -> Value {
    return Value(nip_kraj(a[0].as_str()));
});
const expr::Registrar reg_daj_nip_edi("_DAJ_NIP_", [](expr::Args& a) -> Value {
    return Value(daj_nip_edi(a[0].as_str()));
});
const expr::Registrar reg_bad_nip("BAD_NIP", [](expr::Args& a) -> Value {
    return Value(bad_nip(a[0].as_str()));
});
const expr::Registrar reg_vnip("VNIP", [](expr::Args& a) -> Value {
    return Value(vnip(a[0], mode_of(a)));
});
const expr::Registrar reg_vregon("VREGON", [](expr::Args& a) -> Value {
    return Value(vregon(a[0], mode_of(a)));
});
const expr::Registrar reg_vpesel("VPESEL", [](expr::Args& a) -> Value {
    return Value(vpesel(a[0], mode_of(a)));
});
const expr::Registrar reg_nip("_NIP",
                              [](expr::Args& a) -> Value { return Value(_nip(a[0].as_str())); });
const expr::Registrar reg_all_numerics("ALL_NUMERICS", [](expr::Args& a) -> Value {
    return Value(all_numerics(a[0].as_str()));
});

}  // namespace

}  // namespace platform::suite::customers
