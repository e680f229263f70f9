/*
 * Reduces a tax number to bare digits and checks or prints it from those. Both uses go through
 * digits_of, whose empty result for unexpected characters fails their ten-digit test. Index keys
 * take a separate path that keeps letters, so a country prefix stays part of the key.
 */
#include "platform/suite/nip.h"

#include "platform/core/strings.h"
#include "platform/expr/registry.h"

namespace platform::suite {

namespace {

std::string digits_of(std::string_view nip) {
    std::string s = upper_ascii(alltrim(nip));
    if (s.size() >= 2 && s[0] == 'P' && s[1] == 'L') s = s.substr(2);
    std::string d;
    for (char c : s) {
        if (c >= '0' && c <= '9')
            d += c;
        else if (c != '-' && c != ' ')
            return {};
    }
    return d;
}

}  // namespace

int nip_check_digit(std::string_view nine) {
    static const int w[9] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    if (nine.size() < 9) return -1;
    int sum = 0;
    for (int i = 0; i < 9; ++i) {
        char c = nine[static_cast<size_t>(i)];
        if (c < '0' || c > '9') return -1;
        sum += (c - '0') * w[i];
    }
    // For "123456781" the sum is 6+10+21+8+15+24+35+48+7 = 174, and 174 % 11 = 9, so "1234567819"
    // is valid.
    int r = sum % 11;
    return r == 10 ? -1 : r;
}

bool nip_valid(std::string_view nip) {
    std::string d = digits_of(nip);
    if (d.size() != 10) return false;
    return nip_check_digit(d) == d[9] - '0';
}

std::string daj_nip(std::string_view nip, bool eu) {
    std::string d = digits_of(nip);
    if (d.size() != 10) return alltrim(nip);
    if (eu) return "PL" + d;
    return d.substr(0, 3) + "-" + d.substr(3, 3) + "-" + d.substr(6, 2) + "-" + d.substr(8, 2);
}

std::string ok_nip(std::string_view nip) {
    std::string out;
    for (char c : upper_ascii(nip))
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) out += c;
    return padr(out, 20);
}

namespace {

// Index keys of the customer table call OK_NIP.
const expr::Registrar reg_ok_nip("OK_NIP", [](expr::Args& a) -> Value {
    return Value(ok_nip(a[0].as_str()));
});
const expr::Registrar reg_daj_nip("DAJ_NIP", [](expr::Args& a) -> Value {
    // The EU flag is the third argument; the second is not read.
    return Value(daj_nip(a[0].as_str(), a[2].as_log()));
});

}  // namespace

}  // namespace platform::suite
