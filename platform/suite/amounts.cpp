#include "platform/suite/amounts.h"

#include <cmath>
#include <cstdlib>

#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/text/polish.h"

namespace platform::suite {

double licz_zaokr(double amount, double unit) {
    if (!(unit > 0)) return e_round(amount, 2);
    // Count units on the decimal value (e_round keeps 2.675 as 2.68), then scale back.
    double units = e_round(amount / unit, 6);
    double whole = std::floor(std::fabs(units) + 0.5);
    return e_round(std::copysign(whole * unit, amount), 2);
}

namespace {

const char* const kOnes[] = {"",       "jeden",   "dwa",    "trzy",  "cztery",
                             "pie`c`", "szes`c`", "siedem", "osiem", "dziewie`c`"};
const char* const kTeens[] = {"dziesie`c`",   "jedenas`cie",     "dwanas`cie",  "trzynas`cie",
                              "czternas`cie", "pie`tnas`cie",    "szesnas`cie", "siedemnas`cie",
                              "osiemnas`cie", "dziewie`tnas`cie"};
const char* const kTens[] = {"",
                             "",
                             "dwadzies`cia",
                             "trzydzies`ci",
                             "czterdzies`ci",
                             "pie`c`dziesia`t",
                             "szes`c`dziesia`t",
                             "siedemdziesia`t",
                             "osiemdziesia`t",
                             "dziewie`c`dziesia`t"};
const char* const kHundreds[] = {"",          "sto",          "dwies`cie",  "trzysta",
                                 "czterysta", "pie`c`set",    "szes`c`set", "siedemset",
                                 "osiemset",  "dziewie`c`set"};

// Forms of a counted noun: one, a few (2-4, not 12-14), many.
const char* form(long long n, const char* one, const char* few, const char* many) {
    if (n == 1) return one;
    long long last2 = n % 100, last = n % 10;
    if (last >= 2 && last <= 4 && !(last2 >= 12 && last2 <= 14)) return few;
    return many;
}

void append(std::string& out, const std::string& word) {
    if (word.empty()) return;
    if (!out.empty()) out += ' ';
    out += word;
}

std::string below_thousand(int n) {
    std::string out;
    append(out, kHundreds[n / 100]);
    int rest = n % 100;
    if (rest >= 10 && rest < 20) {
        append(out, kTeens[rest - 10]);
    } else {
        append(out, kTens[rest / 10]);
        append(out, kOnes[rest % 10]);
    }
    return out;
}

}  // namespace

std::string number_words(long long n) {
    if (n == 0) return "zero";
    std::string out;
    if (n < 0) {
        out = "minus";
        n = -n;
    }
    struct Group {
        long long size;
        const char *one, *few, *many;
    };
    const Group groups[] = {
        {1000000000000LL, "bilion", "biliony", "biliono`w"},
        {1000000000LL, "miliard", "miliardy", "miliardo`w"},
        {1000000LL, "milion", "miliony", "miliono`w"},
        {1000LL, "tysia`c", "tysia`ce", "tysie`cy"},
    };
    for (const Group& g : groups) {
        long long k = n / g.size;
        if (k == 0) continue;
        n %= g.size;
        if (k >= 1000) {
            append(out, number_words(k));  // beyond the named groups
        } else if (k != 1) {
            append(out, below_thousand(static_cast<int>(k)));
        }
        append(out, form(k, g.one, g.few, g.many));
    }
    if (n > 0) append(out, below_thousand(static_cast<int>(n)));
    return out;
}

std::string slownie(const Value& amount, int kind, const Value& grosze) {
    double d = 0;
    if (amount.is_num()) {
        d = amount.num();
    } else if (amount.is_char()) {
        std::string s = alltrim(amount.str());
        std::string clean;
        for (char c : s) {
            if (c == ' ') continue;
            clean += c == ',' ? '.' : c;
        }
        if (clean.empty()) return {};
        if (!parse_number(clean, d) || !std::isfinite(d)) return {};
    } else {
        return {};
    }
    bool neg = d < 0;
    long long cents = std::llround(std::fabs(e_round(d, 2)) * 100.0);
    long long zl = cents / 100;
    int gr = static_cast<int>(cents % 100);
    bool gr_words = (grosze.is_num() && grosze.num() == 2) || (grosze.is_log() && grosze.log());

    std::string out = neg ? "minus " : "";
    out += number_words(zl);
    if (kind == 1) {
        out += ' ';
        out += form(zl, "zl`oty", "zl`ote", "zl`otych");
        if (gr_words) {
            out += ' ' + number_words(gr) + ' ' + form(gr, "grosz", "grosze", "groszy");
        } else {
            out += ' ' + padl(std::to_string(gr), 2, '0') + "/100";
        }
    } else if (gr != 0) {
        out += ' ' + padl(std::to_string(gr), 2, '0') + "/100";
    }
    return text::_p(out);
}

namespace {

const expr::Registrar reg_licz_zaokr("LICZ_ZAOKR", [](expr::Args& a) -> Value {
    return Value(licz_zaokr(a[0].as_num(), a[1].as_num()), 15, 2);
});
const expr::Registrar reg_slownie("SLOWNIE", [](expr::Args& a) -> Value {
    return Value(slownie(a[0], static_cast<int>(a[1].as_num(1)), a[2]));
});

}  // namespace

}  // namespace platform::suite
