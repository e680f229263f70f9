// Built-in text functions, with the conversions between texts, numbers and dates.
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>

#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/expr/builtins.h"
#include "platform/text/polish.h"

namespace platform::expr::builtin {

// The general STR rounds the number to fifteen significant digits (nearest, ties to even),
// then half away from zero at the decimals asked for, and writes that decimal value. Here the
// fifteen digits are found exactly with one fused multiply-add instead of text conversions.
bool fast_str(double x, int width, int decimals, std::string& out) {
    static const uint64_t kPow5[] = {1ULL,         5ULL,          25ULL,        125ULL,
                                     625ULL,       3125ULL,       15625ULL,     78125ULL,
                                     390625ULL,    1953125ULL,    9765625ULL,   48828125ULL,
                                     244140625ULL, 1220703125ULL, 6103515625ULL};
    static const double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    static const uint64_t kIPow10[] = {1ULL,
                                       10ULL,
                                       100ULL,
                                       1000ULL,
                                       10000ULL,
                                       100000ULL,
                                       1000000ULL,
                                       10000000ULL,
                                       100000000ULL,
                                       1000000000ULL,
                                       10000000000ULL,
                                       100000000000ULL,
                                       1000000000000ULL,
                                       10000000000000ULL,
                                       100000000000000ULL,
                                       1000000000000000ULL};
    if (decimals < 0 || decimals > 9 || width < 1 || width > 64 || !std::isfinite(x)) return false;
    double ax = std::fabs(x);
    uint64_t m = 0;  // the result times 10^decimals
    if (ax != 0) {
        if (ax < 1 || ax >= 1e14) return false;
        // ax = mant * 2^(exp2 - 52), read from the bits (ax is normal: 1 <= ax < 1e14).
        uint64_t bits = std::bit_cast<uint64_t>(ax);
        int exp2 = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
        uint64_t mant = (bits & ((1ULL << 52) - 1)) | (1ULL << 52);
        // 10^e <= ax < 10^(e+1): floor(log10(2^exp2)) or one more.
        int e = (exp2 * 1233) >> 12;
        if (e < 14 && ax >= kPow10[e + 1]) ++e;
        int q = 14 - e - decimals;  // digits of the fifteen below the decimals kept
        if (q < 1) return false;
        // ax * 10^p exactly: 10^p = 5^p * 2^p, and mant * 5^p fits in 128 bits.
        int p10 = 14 - e;
        int shift = 52 - exp2 - p10;  // ax * 10^p = mant * 5^p / 2^shift
        unsigned __int128 prod = static_cast<unsigned __int128>(mant) * kPow5[p10];
        uint64_t n15;
        if (shift <= 0) {
            n15 = static_cast<uint64_t>(prod << -shift);
        } else {
            n15 = static_cast<uint64_t>(prod >> shift);
            unsigned __int128 rest = prod & ((static_cast<unsigned __int128>(1) << shift) - 1);
            unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
            if (rest > half || (rest == half && (n15 & 1))) ++n15;  // nearest, ties to even
        }
        if (n15 >= kIPow10[15]) return false;  // carried into a sixteenth digit
        m = (n15 + 5 * kIPow10[q - 1]) / kIPow10[q];
    }
    bool neg = x < 0 && m != 0;
    // Written from the right end of the buffer.
    char buf[80];
    char* p = buf + sizeof buf;
    int digits = 0;
    do {
        *--p = static_cast<char>('0' + m % 10);
        m /= 10;
        if (++digits == decimals) *--p = '.';
    } while (m != 0 || digits <= decimals);
    if (neg) *--p = '-';
    int len = static_cast<int>(buf + sizeof buf - p);
    if (len > width) {
        out.assign(static_cast<size_t>(width), '*');
        return true;
    }
    while (len < width) {
        *--p = ' ';
        ++len;
    }
    out.assign(p, static_cast<size_t>(len));
    return true;
}

namespace {

// The text PADL/PADR/PADC fit: texts as they are, numbers and dates in their display form.
std::string pad_source(const Args& a, const char* fn) {
    const Value& v = a[0];
    if (v.is_char()) return v.str();
    if (v.is_num()) return alltrim(str(v));
    if (v.is_date()) return dtoc(v.date());
    if (v.is_nil()) return std::string();
    arg_error(fn, a);
}

char fill_arg(const Args& a, size_t i) {
    if (a[i].is_char() && !a[i].str().empty()) return a[i].str()[0];
    return ' ';
}

int width_arg(const Args& a, size_t i, const char* fn) {
    int n = int_arg(a, i, fn, 0);
    check_length(n, fn);
    return n;
}

bool is_letter(unsigned char c) {
    if (std::isalpha(c)) return true;
    // National letters of the data code page are the bytes that change case.
    std::string s(1, static_cast<char>(c));
    return c >= 128 && (text::_upper(s) != s || text::_lower(s) != s);
}

const Builtin len_("LEN", [](Args& a) -> Value {
    if (a[0].is_char()) return Value(static_cast<long long>(a[0].str().size()));
    if (a[0].is_array()) return Value(static_cast<long long>(a[0].arr().size()));
    arg_error("LEN", a);
});

const Builtin substr_("SUBSTR", [](Args& a) -> Value {
    const std::string& s = text_arg(a, 0, "SUBSTR");
    int start = int_arg(a, 1, "SUBSTR", 1);
    int count = int_arg(a, 2, "SUBSTR", -1);
    if (!a.missing(2) && count < 0) count = 0;
    return Value(substr(s, start, count));
});

const Builtin left_("LEFT", [](Args& a) -> Value {
    return Value(left(text_arg(a, 0, "LEFT"), int_arg(a, 1, "LEFT", 0)));
});

const Builtin right_("RIGHT", [](Args& a) -> Value {
    return Value(right(text_arg(a, 0, "RIGHT"), int_arg(a, 1, "RIGHT", 0)));
});

const Builtin upper_("UPPER",
                     [](Args& a) -> Value { return Value(upper_ascii(text_arg(a, 0, "UPPER"))); });

const Builtin lower_("LOWER",
                     [](Args& a) -> Value { return Value(lower_ascii(text_arg(a, 0, "LOWER"))); });

const Builtin alltrim_("ALLTRIM",
                       [](Args& a) -> Value { return Value(alltrim(text_arg(a, 0, "ALLTRIM"))); });

const Builtin ltrim_("LTRIM",
                     [](Args& a) -> Value { return Value(ltrim(text_arg(a, 0, "LTRIM"))); });

const Builtin rtrim_("RTRIM",
                     [](Args& a) -> Value { return Value(rtrim(text_arg(a, 0, "RTRIM"))); });

const Builtin trim_("TRIM", [](Args& a) -> Value { return Value(rtrim(text_arg(a, 0, "TRIM"))); });

const Builtin padl_("PADL", [](Args& a) -> Value {
    return Value(padl(pad_source(a, "PADL"), width_arg(a, 1, "PADL"), fill_arg(a, 2)));
});

const Builtin padr_("PADR", [](Args& a) -> Value {
    return Value(padr(pad_source(a, "PADR"), width_arg(a, 1, "PADR"), fill_arg(a, 2)));
});

const Builtin padc_("PADC", [](Args& a) -> Value {
    return Value(padc(pad_source(a, "PADC"), width_arg(a, 1, "PADC"), fill_arg(a, 2)));
});

const Builtin str_("STR", [](Args& a) -> Value {
    const Value& n = a[0];
    if (!n.is_num()) arg_error("STR", a);
    std::string out;
    if (a.missing(1)) {
        int w0 = n.width() > 0 ? n.width() : 10;
        if (fast_str(n.num(), w0, n.decimals(), out)) return Value(std::move(out));
        return Value(str(n));
    }
    int w = width_arg(a, 1, "STR");
    int d = int_arg(a, 2, "STR", 0);
    if (d < 0) d = 0;
    if (fast_str(n.num(), w, d, out)) return Value(std::move(out));
    return Value(str(n.num(), w, d));
});

const Builtin val_("VAL", [](Args& a) -> Value { return val_value(text_arg(a, 0, "VAL")); });

const Builtin strtran_("STRTRAN", [](Args& a) -> Value {
    const std::string& s = text_arg(a, 0, "STRTRAN");
    const std::string& from = text_arg(a, 1, "STRTRAN");
    std::string to = a.missing(2) ? std::string() : text_arg(a, 2, "STRTRAN");
    int start = int_arg(a, 3, "STRTRAN", 1);
    int count = int_arg(a, 4, "STRTRAN", -1);
    if (!a.missing(4) && count <= 0) return Value(s);
    if (!from.empty() && to.size() > from.size())
        check_length(
            static_cast<long long>(s.size() / from.size()) * static_cast<long long>(to.size()) +
                static_cast<long long>(s.size()),
            "STRTRAN");
    return Value(strtran(s, from, to, start, count));
});

const Builtin at_("AT", [](Args& a) -> Value {
    return Value(at(text_arg(a, 0, "AT"), text_arg(a, 1, "AT")));
});

const Builtin rat_("RAT", [](Args& a) -> Value {
    return Value(rat(text_arg(a, 0, "RAT"), text_arg(a, 1, "RAT")));
});

const Builtin replicate_("REPLICATE", [](Args& a) -> Value {
    const std::string& s = text_arg(a, 0, "REPLICATE");
    int n = int_arg(a, 1, "REPLICATE", 0);
    if (n <= 0) return Value(std::string());
    check_length(static_cast<long long>(s.size()) * n, "REPLICATE");
    return Value(replicate(s, n));
});

const Builtin space_("SPACE", [](Args& a) -> Value {
    return Value(space(std::max(0, width_arg(a, 0, "SPACE"))));
});

const Builtin chr_("CHR", [](Args& a) -> Value {
    double d = std::fmod(num_arg(a, 0, "CHR"), 256.0);
    if (!std::isfinite(d)) arg_error("CHR", a);
    int n = static_cast<int>(d);
    if (n < 0) n += 256;
    return Value(std::string(1, static_cast<char>(static_cast<unsigned char>(n))));
});

const Builtin asc_("ASC", [](Args& a) -> Value {
    const std::string& s = text_arg(a, 0, "ASC");
    return Value(s.empty() ? 0 : static_cast<int>(static_cast<unsigned char>(s[0])));
});

const Builtin transform_("TRANSFORM", [](Args& a) -> Value {
    std::string pic = a.missing(1) ? std::string() : text_arg(a, 1, "TRANSFORM");
    return Value(transform(a[0], pic));
});

// STUFF(text, start, count, insert): count characters from start replaced by insert.
const Builtin stuff_("STUFF", [](Args& a) -> Value {
    std::string s = text_arg(a, 0, "STUFF");
    long long start = int_arg(a, 1, "STUFF", 1);
    long long count = int_arg(a, 2, "STUFF", 0);
    std::string ins = a.missing(3) ? std::string() : text_arg(a, 3, "STUFF");
    long long len = static_cast<long long>(s.size());
    if (start < 1) start = 1;
    if (start > len + 1) start = len + 1;
    if (count < 0) count = 0;
    if (count > len - start + 1) count = len - start + 1;
    check_length(len + static_cast<long long>(ins.size()), "STUFF");
    s.replace(static_cast<size_t>(start - 1), static_cast<size_t>(count), ins);
    return Value(std::move(s));
});

const Builtin isdigit_("ISDIGIT", [](Args& a) -> Value {
    const std::string& s = text_arg(a, 0, "ISDIGIT");
    return Value(!s.empty() && std::isdigit(static_cast<unsigned char>(s[0])) != 0);
});

const Builtin isalpha_("ISALPHA", [](Args& a) -> Value {
    const std::string& s = text_arg(a, 0, "ISALPHA");
    return Value(!s.empty() && is_letter(static_cast<unsigned char>(s[0])));
});

const Builtin dtoc_("DTOC", [](Args& a) -> Value { return Value(dtoc(date_arg(a, 0, "DTOC"))); });
const Builtin ctod_("CTOD", [](Args& a) -> Value { return Value(ctod(text_arg(a, 0, "CTOD"))); });
const Builtin dtos_("DTOS", [](Args& a) -> Value { return Value(dtos(date_arg(a, 0, "DTOS"))); });
const Builtin stod_("STOD", [](Args& a) -> Value {
    if (a.missing(0)) return Value(Date{});
    return Value(platform::stod(std::string_view(text_arg(a, 0, "STOD"))));
});

// Polish text: display form, collation form of index keys, case change with Polish letters.
const Builtin p_("_P", [](Args& a) -> Value { return Value(text::_p(text_arg(a, 0, "_P"))); });
const Builtin pl_("_PL", [](Args& a) -> Value { return Value(text::_pl(text_arg(a, 0, "_PL"))); });
const Builtin pupper_("_UPPER", [](Args& a) -> Value {
    return Value(text::_upper(text_arg(a, 0, "_UPPER")));
});
const Builtin plower_("_LOWER", [](Args& a) -> Value {
    return Value(text::_lower(text_arg(a, 0, "_LOWER")));
});

}  // namespace

}  // namespace platform::expr::builtin
