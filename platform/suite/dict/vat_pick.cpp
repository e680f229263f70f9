// The VAT-rate picker and the check of rate fields.
#include <string>
#include <vector>

#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/vat_rates.h"
#include "platform/toolkit/messages.h"

namespace platform::suite {

std::string astawkibrowse(std::string_view current) {
    std::vector<std::string> rows, symbols;
    int preselected = 1;
    for (const VatRate& r : vat_rates()) {
        if (!r.active) continue;
        if (!current.empty() && r.symbol == current.substr(0, 1))
            preselected = static_cast<int>(rows.size()) + 1;
        rows.push_back(" " + r.symbol + "  " + str(r.procent, 6, 2) + " %  " + rtrim(r.opis) + " ");
        symbols.push_back(r.symbol);
    }
    if (rows.empty()) {
        tk::kom3(Value("Brak stawek VAT !"), 0, 0, 3);
        return " ";
    }
    tk::MenuOptions o;
    o.title = "Stawki VAT";
    o.current = preselected;
    const int k = tk::menu(rows, o);
    return k == 0 ? std::string(" ") : symbols[static_cast<size_t>(k - 1)];
}

namespace {

// A typed rate text without blanks and per-cent signs, in upper case: "8 %", "8%" and "8" are
// one text.
std::string rate_text_key(std::string_view typed) {
    std::string k;
    for (char c : upper_ascii(std::string(typed)))
        if (c != ' ' && c != '%') k += c;
    return k;
}

}  // namespace

std::string vat_symbol_of_text(std::string_view typed) {
    const std::string t = rate_text_key(typed);
    if (t.empty()) return {};
    for (const VatRate& r : vat_rates())
        if (r.active && (rate_text_key(r.symbol) == t || rate_text_key(r.opis) == t))
            return r.symbol;
    return {};
}

// The edit flag tells a new record (false) from one being changed (true); both check a typed
// rate and offer the list alike.
bool dobry_vat(Value& symbol, bool, const Value& check, bool second) {
    const std::string sym = symbol.is_char() ? symbol.str() : std::string();
    const bool checking = !(check.is_log() && !check.log());
    if (checking) {
        // the second rate may stay empty
        if (second && alltrim(sym).empty()) return true;
        if (!alltrim(sym).empty() && getpozptu(Value(sym.substr(0, 1))) > 0) {
            for (const VatRate& r : vat_rates())
                if (r.symbol == sym.substr(0, 1) && r.active) return true;
        }
        tk::kom3(Value("Nieprawidl`owa stawka VAT ! (F2-lista stawek)"), 0, 0, 3);
        return false;
    }
    const std::string chosen = astawkibrowse(sym);
    if (alltrim(chosen).empty()) return false;
    symbol = Value(chosen);
    return true;
}

namespace {

const expr::Registrar reg_astawkibrowse("ASTAWKIBROWSE", [](expr::Args& a) {
    return Value(astawkibrowse(a[0].is_char() ? a[0].str() : std::string()));
});

// DOBRY_VAT(@cSymbol, lEdit, lCheck, lSecond).
const expr::Registrar reg_dobry_vat("DOBRY_VAT", [](expr::Args& a) {
    Value sym = a[0];
    const bool ok = dobry_vat(sym, a[1].as_log(true), a[2], a[3].as_log(false));
    if (ok) a[0] = sym;
    return Value(ok);
});

}  // namespace
}  // namespace platform::suite
