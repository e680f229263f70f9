// The rate-table print field codes (see vat_rate_codes.h).
#include "platform/suite/vat_rate_codes.h"

#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/suite/vat_rates.h"

namespace platform::suite {

bool hashstawki(std::string_view code, Value& value) {
    // Exactly one letter and one digit from 1 to 9: "N0" and "N10" are both refused, with value
    // left untouched.
    if (code.size() != 2 || code[1] < '1' || code[1] > '9') return false;
    const char what = code[0];
    if (std::string_view("NVGSOP").find(what) == std::string_view::npos) return false;
    const int pos = code[1] - '0';
    const bool present = pos <= lstawek();
    // A numeric key selects the rate by position; a text key would be matched against the rate
    // symbols instead.
    const Value key(static_cast<double>(pos));
    switch (what) {
        case 'N':
        case 'V':
        case 'G': {
            const int col = what == 'N' ? 1 : what == 'V' ? 2 : 3;
            value = Value(present ? getsetptu_get(key, col).value_or(0) : 0.0);
            return true;
        }
        case 'S':
            value = Value(present ? getsymbptu(pos) : std::string());
            return true;
        case 'O':
            value = Value(present ? getopsptu(key) : std::string());
            return true;
        // Only P gets here, as the letter was checked above.
        default: {
            const double p = present ? getprocptu(key) : 0;
            // Decides the decimals: 23 equals its integer part, so it prints as "23", while a
            // fractional percentage gets two decimals before the padding is trimmed.
            const bool whole = p == static_cast<double>(static_cast<long long>(p));
            value = Value(p == 0 ? std::string() : alltrim(str(p, 10, whole ? 0 : 2)));
            return true;
        }
    }
}

namespace {

const expr::Registrar reg_hashstawki("HASHSTAWKI", [](expr::Args& a) {
    Value v;
    const bool known = hashstawki(a[0].as_str(), v);
    // The caller's variable changes only for a known code and when passed by reference.
    if (known && a.by_ref(1)) a[1] = v;
    return Value(known);
});

}  // namespace
}  // namespace platform::suite
