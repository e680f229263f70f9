#include "platform/core/numfmt.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <iterator>

#include "platform/core/dates.h"
#include "platform/core/strings.h"

namespace platform {

namespace {

// Significant digits taken as a double's decimal value. Fifteen is what a double always holds
// exactly, so a stored 2.675 (binary 2.67499999...) and a computed 0.2675 * 10 both read 2.675.
constexpr int kSignificant = 15;

std::string stars(int n) {
    return std::string(static_cast<size_t>(std::max(n, 0)), '*');
}

// Fixed notation with the given decimals. Locale-free (to_chars), so a program that switched
// the C locale to Polish for the terminal still writes "3.50", never "3,50".
std::string fixed(double x, int decimals) {
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
    if (res.ec != std::errc()) return std::string();
    return std::string(buf, res.ptr);
}

// A decimal text to the nearest double, locale-free.
double parse_double(std::string_view s) {
    double d = 0;
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    auto res = std::from_chars(s.data(), s.data() + s.size(), d);
    return res.ec == std::errc() ? d : 0.0;
}

}  // namespace

double read_number(std::string_view s, size_t* used) {
    if (used) *used = 0;
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    // from_chars takes no sign but the minus, so the sign is read here; a second sign is text.
    if (i >= s.size() || s[i] == '+' || s[i] == '-') return 0.0;
    double d = 0;
    auto res = std::from_chars(s.data() + i, s.data() + s.size(), d, std::chars_format::general);
    if (res.ptr == s.data() + i) return 0.0;
    if (res.ec == std::errc::result_out_of_range) {
        // Too small rounds to zero, too large is infinite, as strtod gives them.
        std::string_view digits(s.data() + i, static_cast<size_t>(res.ptr - (s.data() + i)));
        const size_t e = digits.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-';
        d = tiny ? 0.0 : HUGE_VAL;
    }
    if (used) *used = static_cast<size_t>(res.ptr - s.data());
    return neg ? -d : d;
}

bool parse_number(std::string_view s, double& out) {
    size_t used = 0;
    const double d = read_number(s, &used);
    if (used == 0 || used != s.size()) return false;
    out = d;
    return true;
}

bool parse_plain_decimal(std::string_view text, double& out) {
    size_t i = 0, digits = 0;
    if (i < text.size() && text[i] == '-') ++i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++digits;
    }
    if (digits == 0 || i != text.size()) return false;
    double d = 0;
    if (!parse_number(text, d) || !std::isfinite(d)) return false;
    out = d;
    return true;
}

std::string printf_number(double x, char conversion, int precision) {
    if (precision < 0) precision = 6;
    std::chars_format f = conversion == 'e'   ? std::chars_format::scientific
                          : conversion == 'g' ? std::chars_format::general
                                              : std::chars_format::fixed;
    if (conversion == 'g' && precision == 0) precision = 1;
    std::string buf(static_cast<size_t>(precision) + 400, '\0');
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), x, f, precision);
    if (res.ec != std::errc()) return std::string();
    buf.resize(static_cast<size_t>(res.ptr - buf.data()));
    return buf;
}

double e_round(double x, int decimals) {
    if (!std::isfinite(x) || x == 0.0) return x;
    // A value that is already the nearest double of a decimal with these decimals and at most
    // fifteen digits (a number read from a field, a sum of whole amounts) rounds to itself: its
    // fifteen significant digits are that decimal's, nothing below them. Scaled to its whole
    // number and back by one correctly rounded division, it comes back to itself exactly then.
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (decimals >= 0 && decimals < static_cast<int>(std::size(kPowers))) {
        const double p = kPowers[decimals];
        const double whole = std::round(x * p);
        if (std::fabs(whole) < 1e15 && whole / p == x) return x;
    }
    if (decimals > 300) return x;
    if (decimals < -300) return 0.0;
    // x as d.ddddddddddddddde+X, kSignificant digits.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(x), std::chars_format::scientific,
                             kSignificant - 1);
    if (res.ec != std::errc()) return x;
    *res.ptr = '\0';
    char digits[kSignificant];
    int nd = 0;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (std::isdigit(static_cast<unsigned char>(*p)) && nd < kSignificant) digits[nd++] = *p;
    int exp10 = 0;
    if (*p == 'e') {
        const char* e = p + 1;
        if (*e == '+') ++e;
        std::from_chars(e, res.ptr, exp10);
    }
    // Digit i stands for 10^(exp10 - i); keep the digits down to 10^-decimals.
    int keep = exp10 + decimals + 1;
    if (keep >= nd) return x;  // nothing below the 15th digit to round away
    double sign = x < 0 ? -1.0 : 1.0;
    if (keep < 0) return 0.0 * sign;
    bool up = digits[keep] >= '5';
    // Integer of the kept digits (at most 15 of them, exact in a double), plus one when rounding
    // up, then scaled by the power of ten as a decimal text so the result is the nearest double.
    long long mant = 0;
    for (int i = 0; i < keep; ++i) mant = mant * 10 + (digits[i] - '0');
    if (up) ++mant;
    if (mant == 0) return 0.0;
    std::string text = std::to_string(mant) + "e" + std::to_string(-decimals);
    return sign * parse_double(text);
}

double e_int(double x) {
    return std::trunc(x);
}

std::string str(double n, int width, int decimals) {
    if (decimals < 0) decimals = 0;
    if (!std::isfinite(n)) return width > 0 ? stars(width) : std::string("*");
    std::string s;
    if (std::fabs(n) < 1e15 && n == std::trunc(n)) {
        // A whole number of at most 15 digits rounds to itself and is written as its digits
        // with zeros after the point (what the rounding and the fixed notation below give it).
        char buf[80];
        auto res = std::to_chars(buf, buf + 20, static_cast<long long>(n));
        const int zeros = std::min(decimals, 60);
        if (zeros > 0) {
            *res.ptr++ = '.';
            res.ptr = std::fill_n(res.ptr, zeros, '0');
        }
        s.assign(buf, res.ptr);
    } else {
        double r = e_round(n, decimals);
        if (r == 0.0) r = 0.0;  // no "-0.00"
        // A number too big for fixed notation cannot fit any width we use.
        if (std::fabs(r) >= 1e300) return width > 0 ? stars(width) : std::string("*");
        s = fixed(r, std::min(decimals, 60));
    }
    if (width <= 0) return s;
    if (static_cast<int>(s.size()) > width) return stars(width);
    return std::string(static_cast<size_t>(width) - s.size(), ' ') + s;
}

std::string str(const Value& n) {
    if (!n.is_num())
        throw RuntimeError("STR", std::string("argument error: ") + type_name(n.type()), 1);
    int w = n.width() > 0 ? n.width() : 10;
    return str(n.num(), w, n.decimals());
}

std::string strzero(double n, int width) {
    std::string s = str(n, width, 0);
    for (char& c : s)
        if (c == ' ') c = '0';
    if (n < 0) {
        size_t minus = s.find('-');
        if (minus != std::string::npos) {
            s[minus] = '0';
            s[0] = '-';
        }
    }
    return s;
}

namespace {

struct Scan {
    double value = 0;
    int decimals = 0;
    int length = 0;  // characters of the numeric part (sign and point included)
};

Scan scan_number(std::string_view s) {
    Scan r;
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t start = i;
    std::string txt;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        if (s[i] == '-') txt += '-';
        ++i;
    }
    bool any = false;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        txt += s[i++];
        any = true;
    }
    if (i < s.size() && s[i] == '.') {
        txt += s[i++];
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            txt += s[i++];
            ++r.decimals;
            any = true;
        }
    }
    if (!any) return Scan{};
    r.value = parse_double(txt);
    if (r.value == 0.0) r.value = 0.0;
    r.length = static_cast<int>(i - start);
    return r;
}

}  // namespace

double val(std::string_view s) {
    return scan_number(s).value;
}

Value val_value(std::string_view s) {
    Scan r = scan_number(s);
    int width = r.decimals ? std::max(r.length, 10 + 1 + r.decimals) : std::max(r.length, 10);
    return Value(r.value, width, r.decimals);
}

namespace {

struct Picture {
    std::string functions;  // letters after "@", upper case
    int scroll = 0;         // @S<n>
    std::string tmpl;       // template
    bool has(char f) const { return functions.find(f) != std::string::npos; }
};

Picture parse_picture(std::string_view pic) {
    Picture p;
    if (!pic.empty() && pic[0] == '@') {
        size_t i = 1;
        while (i < pic.size() && pic[i] != ' ') {
            char c = static_cast<char>(std::toupper(static_cast<unsigned char>(pic[i])));
            if (c == 'S') {
                int n = 0;
                ++i;
                while (i < pic.size() && std::isdigit(static_cast<unsigned char>(pic[i])) &&
                       n < 100000)
                    n = n * 10 + (pic[i++] - '0');
                p.scroll = n;
                continue;
            }
            p.functions += c;
            ++i;
        }
        if (i < pic.size()) ++i;  // the blank before the template
        p.tmpl = std::string(pic.substr(i));
    } else {
        p.tmpl = std::string(pic);
    }
    return p;
}

bool is_digit_slot(char c) {
    return c == '9' || c == '#' || c == '*' || c == '$';
}

// A number through a template of digit positions, a decimal point and literals.
std::string number_template(double n, const Picture& p) {
    const std::string& t = p.tmpl;
    size_t point = std::string::npos;
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] == '.') {
            point = i;
            break;
        }
    int dec_slots = 0;
    if (point != std::string::npos)
        for (size_t i = point + 1; i < t.size(); ++i)
            if (is_digit_slot(t[i])) ++dec_slots;
    size_t int_end = point == std::string::npos ? t.size() : point;
    int int_slots = 0;
    for (size_t i = 0; i < int_end; ++i)
        if (is_digit_slot(t[i])) ++int_slots;

    double r = e_round(n, dec_slots);
    if (r == 0.0) r = 0.0;
    bool negative = r < 0;
    bool paren = p.has('(') && negative;
    if (std::fabs(r) >= 1e300 || !std::isfinite(r)) {
        std::string out = t;
        for (char& c : out)
            if (is_digit_slot(c) || c == ',') c = '*';
        return out;
    }
    std::string num = fixed(std::fabs(r), std::min(dec_slots, 60));
    size_t dot = num.find('.');
    std::string ip = num.substr(0, dot);
    std::string fp = dot == std::string::npos ? "" : num.substr(dot + 1);
    // "0.50" shows as " .50" only when no integer position is left; keep the zero otherwise.
    if (ip == "0" && int_slots == 0) ip.clear();
    int need = static_cast<int>(ip.size()) + ((negative && !paren) ? 1 : 0);
    std::string out = t;
    if (need > int_slots) {
        for (char& c : out)
            if (is_digit_slot(c) || c == ',') c = '*';
        return out;
    }
    // Integer part, right to left.
    int k = static_cast<int>(ip.size()) - 1;
    bool sign_placed = !negative || paren;
    int last_filled = -1;  // leftmost position written
    for (int i = static_cast<int>(int_end) - 1; i >= 0; --i) {
        char c = t[static_cast<size_t>(i)];
        if (is_digit_slot(c)) {
            if (k >= 0) {
                out[static_cast<size_t>(i)] = ip[static_cast<size_t>(k--)];
                last_filled = i;
            } else if (!sign_placed) {
                // The sign stands right before the first digit, also where the picture puts a
                // blank or an unused separator between them ("999 999.99": "   -631.58").
                int at = i;
                if (last_filled - 1 > i && out[static_cast<size_t>(last_filled - 1)] == ' ')
                    at = last_filled - 1;
                out[static_cast<size_t>(i)] = ' ';
                out[static_cast<size_t>(at)] = '-';
                sign_placed = true;
                last_filled = i;
            } else {
                out[static_cast<size_t>(i)] = c == '*' ? '*' : ' ';
            }
        } else if (c == ',') {
            // A thousands separator shows only between digits.
            bool digits_left = false;
            if (k >= 0) digits_left = true;
            out[static_cast<size_t>(i)] = digits_left ? ',' : ' ';
        }
    }
    (void)last_filled;
    // Decimal part, left to right.
    if (point != std::string::npos) {
        size_t j = 0;
        for (size_t i = point + 1; i < t.size(); ++i)
            if (is_digit_slot(t[i])) out[i] = j < fp.size() ? fp[j++] : '0';
    }
    if (p.has('E'))
        for (char& c : out) c = c == '.' ? ',' : (c == ',' ? '.' : c);
    if (paren) {
        // The parentheses take the blanks around the number where there are any.
        size_t first = out.find_first_not_of(' ');
        if (first != std::string::npos && first > 0)
            out[first - 1] = '(';
        else
            out = "(" + out;
        out += ')';
    }
    return out;
}

std::string apply_number_functions(std::string s, double n, const Picture& p, bool templated) {
    if (p.has('Z') && n == 0.0) return std::string(s.size(), ' ');
    if (!templated) {
        if (p.has('E'))
            for (char& c : s) c = c == '.' ? ',' : (c == ',' ? '.' : c);
        if (p.has('(') && n < 0) {
            size_t minus = s.find('-');
            if (minus != std::string::npos) {
                s.erase(minus, 1);
                size_t first = s.find_first_not_of(' ');
                if (first != std::string::npos && first > 0)
                    s[first - 1] = '(';
                else
                    s = "(" + s;
                s += ')';
            }
        }
    }
    if (p.has('C') && n > 0) s += " CR";
    if (p.has('X') && n < 0) s += " DB";
    if (p.has('B')) {
        size_t first = s.find_first_not_of(' ');
        std::string lead = first == std::string::npos ? s : s.substr(first);
        s = lead + std::string(s.size() - lead.size(), ' ');
    }
    return s;
}

bool is_char_slot(char c) {
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u == 'X' || u == '9' || u == '#' || u == '!' || u == 'A' || u == 'N' || u == 'L' ||
           u == 'Y';
}

// Whether a text already holds the template's literals in their places: without its trailing
// blanks it is exactly as long as the template without its trailing blanks, the template has a
// literal there, and every such literal stands in the text where the template has it.
bool holds_literals(const std::string& v, std::string_view tmpl) {
    const size_t text_end = v.find_last_not_of(' ') + 1;  // 0 for a blank text
    const size_t tmpl_end = tmpl.find_last_not_of(' ') + 1;
    if (tmpl_end == 0 || text_end != tmpl_end) return false;
    bool literal = false;
    for (size_t i = 0; i < tmpl_end; ++i) {
        if (is_char_slot(tmpl[i])) continue;
        if (v[i] != tmpl[i]) return false;
        literal = true;
    }
    return literal;
}

std::string char_template(const std::string& v, const Picture& p) {
    std::string out;
    size_t src = 0;
    // Under @R the value's characters fill the template's places and the literals are put
    // between them; a text that holds them already (a postal code kept as "31-000" under
    // "@R 99-999") is shown as it stands, not given them a second time.
    const bool insert = p.has('R');
    if (insert && holds_literals(v, p.tmpl)) {
        for (size_t i = 0; i < p.tmpl.size(); ++i)
            out += is_char_slot(p.tmpl[i]) ? (i < v.size() ? v[i] : ' ') : p.tmpl[i];
        return out;
    }
    for (char c : p.tmpl) {
        char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        bool slot = is_char_slot(c);
        if (slot) {
            char ch = src < v.size() ? v[src] : ' ';
            ++src;
            if (u == '!' && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
            out += ch;
        } else {
            out += c;
            // Without @R a literal stands in the place of the value's character.
            if (!insert) ++src;
        }
    }
    return out;
}

}  // namespace

std::string transform(const Value& v, std::string_view picture) {
    Picture p = parse_picture(picture);
    std::string out;
    switch (v.type()) {
        case Type::Numeric: {
            double n = v.num();
            bool templated = !p.tmpl.empty();
            out = templated ? number_template(n, p) : str(v);
            out = apply_number_functions(std::move(out), n, p, templated);
            break;
        }
        case Type::Character:
        case Type::Memo: {
            out = p.tmpl.empty() ? v.str() : char_template(v.str(), p);
            if (p.has('!')) out = upper_ascii(out);
            break;
        }
        case Type::Date: {
            out = dtoc(v.date());
            break;
        }
        case Type::Logical: {
            char t = p.tmpl.empty()
                         ? 'L'
                         : static_cast<char>(std::toupper(static_cast<unsigned char>(p.tmpl[0])));
            if (t == 'Y')
                out.assign(1, v.log() ? 'Y' : 'N');
            else
                out.assign(1, v.log() ? 'T' : 'F');
            break;
        }
        case Type::Nil:
            out = "";
            break;
        default:
            throw RuntimeError("TRANSFORM", std::string("argument error: ") + type_name(v.type()),
                               1);
    }
    if (p.scroll > 0 && static_cast<int>(out.size()) > p.scroll)
        out.resize(static_cast<size_t>(p.scroll));
    return out;
}

std::string to_display(const Value& v) {
    switch (v.type()) {
        case Type::Nil:
            return "NIL";
        case Type::Character:
        case Type::Memo:
            return v.str();
        case Type::Numeric:
            return str(v);
        case Type::Date:
            return dtoc(v.date());
        case Type::Logical:
            return v.log() ? ".T." : ".F.";
        case Type::Array:
            return "{...}";
        case Type::Block:
            return "{||...}";
        case Type::Object:
            return "{...}";
    }
    return "";
}

}  // namespace platform
