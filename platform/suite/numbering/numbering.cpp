// Numbering templates: the template notation is parsed into pieces once per call; composing
// walks the pieces, reading a number text back matches it against them with backtracking (the
// text part may hold anything, the number any count of digits).
#include "platform/suite/numbering/numbering.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/term/console.h"
#include "platform/toolkit/get.h"

namespace platform::suite {
namespace {

enum class Kind { literal, number, year4, year2, month, text };

// Only the literal pieces fill the text, and a merged one keeps width 1 however long it grows, so
// its length has to come from literal.size().
struct Piece {
    Kind kind;
    std::string literal;  // kind literal
    int width = 0;        // run length of a marker
};

std::vector<Piece> parse(std::string_view szablon) {
    const std::string tpl = rtrim(szablon);
    std::vector<Piece> out;
    size_t i = 0;
    auto run = [&](char c) {
        size_t j = i;
        while (j < tpl.size() && tpl[j] == c) ++j;
        return static_cast<int>(j - i);
    };
    while (i < tpl.size()) {
        const char c = tpl[i];
        Piece p{Kind::literal, {}, 0};
        int n = 1;
        if (c == '*') {
            n = run(c);
            p.kind = Kind::number;
        } else if (c == '&') {
            n = run(c);
            p.kind = Kind::text;
        } else if (c == '!' && run(c) >= 4) {
            n = 4;
            p.kind = Kind::year4;
        } else if (c == '!' && run(c) >= 2) {
            n = 2;
            p.kind = Kind::year2;
        } else if (c == '@' && run(c) >= 2) {
            n = 2;
            p.kind = Kind::month;
        }
        p.width = n;
        if (p.kind == Kind::literal) {
            if (!out.empty() && out.back().kind == Kind::literal)
                out.back().literal += c;
            else
                out.push_back({Kind::literal, std::string(1, c), 1});
        } else {
            out.push_back(p);
        }
        i += static_cast<size_t>(n);
    }
    // A template without the number's marker ends with the number, so that number and text
    // always agree.
    if (std::none_of(out.begin(), out.end(), [](const Piece& p) { return p.kind == Kind::number; }))
        out.push_back({Kind::number, {}, 1});
    return out;
}

// The number is formatted ten wide without decimals and then trimmed, so 7 gives "7" whatever the
// length of the marker's run.
std::string number_text(double numer) {
    return alltrim(str(numer, 10, 0));
}

std::string compose(const std::vector<Piece>& pieces, double numer, std::string_view tekst,
                    Date data) {
    // An empty date leaves the year and month at 0, which print as "0000" or "00", so the text
    // keeps its layout.
    int y = 0, m = 0, d = 0;
    if (!data.empty()) split_date(data, y, m, d);
    std::string out;
    for (const Piece& p : pieces) {
        switch (p.kind) {
            case Kind::literal:
                out += p.literal;
                break;
            case Kind::number:
                out += number_text(numer);
                break;
            case Kind::year4:
                out += padl(std::to_string(y), 4, '0');
                break;
            case Kind::year2:
                out += padl(std::to_string(y % 100), 2, '0');
                break;
            case Kind::month:
                out += padl(std::to_string(m), 2, '0');
                break;
            case Kind::text:
                // The text is trimmed before it is cut, so the blanks with which szabl_get pads
                // its field never reach the number text. With "&&&", " ABCD " gives "ABC".
                out += left(alltrim(tekst), p.width);
                break;
        }
    }
    return out;
}

struct Parsed {
    double numer = 0;
    std::string tekst;
};

// The length is checked before any character is read. A count of 0 gives true, which is why
// read_back tests for an empty text separately.
bool digits(std::string_view s, size_t at, size_t n) {
    if (at + n > s.size()) return false;
    for (size_t k = at; k < at + n; ++k)
        if (!std::isdigit(static_cast<unsigned char>(s[k]))) return false;
    return true;
}

// Matches s from `at` against pieces from `k`; fills out on success.
bool match(const std::vector<Piece>& pieces, size_t k, std::string_view s, size_t at, Parsed& out) {
    // The pieces must use up the whole text; leftover characters fail this path and send the
    // search back to an earlier number or text piece.
    if (k == pieces.size()) return at == s.size();
    const Piece& p = pieces[k];
    switch (p.kind) {
        case Kind::literal:
            // A literal that reaches past the end compares unequal, because substr then returns
            // fewer characters. Thus at never exceeds s.size() in a deeper call, which substr
            // needs in order not to throw.
            return s.substr(at, p.literal.size()) == p.literal &&
                   match(pieces, k + 1, s, at + p.literal.size(), out);
        case Kind::year4:
        case Kind::year2:
        case Kind::month: {
            const size_t n = static_cast<size_t>(p.width);
            return digits(s, at, n) && match(pieces, k + 1, s, at + n, out);
        }
        case Kind::number: {
            size_t end = at;
            while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) ++end;
            // The longest run of digits is tried first and shortened by one until the rest fits.
            // For "**!!" and "724", taking "724" or "72" leaves too little for the year, so 7 is
            // the number and "24" the year. At least one digit is required. The result is stored
            // after the deeper call returns, so with several number markers the leftmost one
            // counts.
            for (size_t e = end; e > at; --e) {
                if (match(pieces, k + 1, s, e, out)) {
                    out.numer = val(std::string(s.substr(at, e - at)));
                    return true;
                }
            }
            return false;
        }
        case Kind::text:
            for (size_t e = at; e <= s.size() && e - at <= static_cast<size_t>(p.width); ++e) {
                if (match(pieces, k + 1, s, e, out)) {
                    out.tekst = std::string(s.substr(at, e - at));
                    return true;
                }
            }
            return false;
    }
    return false;
}

// Tries the template first and the bare number second. The order matters: with "!!!!*" the text
// "20247" is number 7 of 2024, not number 20247. On failure out holds 0 and an empty text, so
// szabl_num and szabl_txt can ignore the result.
bool read_back(std::string_view szablon, std::string_view tekst_numeru, Parsed& out) {
    const std::string s = alltrim(tekst_numeru);
    if (match(parse(szablon), 0, s, 0, out)) return true;
    if (digits(s, 0, s.size()) && !s.empty()) {
        out = Parsed{val(s), {}};
        return true;
    }
    out = Parsed{};
    return false;
}

// The loaded template state; the input fields of SZABL_GET are bound to it.
struct Loaded {
    // Six digits without decimals, the same shape as the "999999" picture of the input field.
    Value numer = Value(0.0, 6, 0);
    Value tekst = Value(std::string());
};

Loaded& loaded() {
    static Loaded l;
    return l;
}

}  // namespace

std::string szabl_zloz(std::string_view szablon, double numer, std::string_view tekst, Date data) {
    return compose(parse(szablon), numer, tekst, data);
}

// Assigns over the one static object instead of replacing it, so a reference to its members stays
// valid.
void reset_szabl() {
    loaded() = Loaded{};
}

void _szabl_num(double n) {
    loaded().numer = Value(n, 6, 0);
}

void _szabl_tekst(std::string_view c) {
    loaded().tekst = Value(std::string(c));
}

std::string szabl_read(std::string_view szablon, Date data) {
    const Loaded& l = loaded();
    return compose(parse(szablon), l.numer.as_num(), l.tekst.as_str(), data);
}

double szabl_num(std::string_view szablon, std::string_view tekst_numeru) {
    Parsed p;
    read_back(szablon, tekst_numeru, p);
    return p.numer;
}

std::string szabl_txt(std::string_view szablon, std::string_view tekst_numeru) {
    Parsed p;
    read_back(szablon, tekst_numeru, p);
    return p.tekst;
}

// The type of numer decides what is loaded: a number replaces the number and leaves the text part
// as it was, a number text replaces both, and any other type leaves both alone. The template is
// then walked as in compose, with input fields in place of the number and the text.
void szabl_get(std::string_view szablon, int row, int col, const Value& numer, Date data) {
    Loaded& l = loaded();
    if (numer.is_num()) {
        l.numer = Value(numer.num(), 6, 0);
    } else if (numer.is_char()) {
        Parsed p;
        read_back(szablon, numer.str(), p);
        l.numer = Value(p.numer, 6, 0);
        l.tekst = Value(p.tekst);
    }
    // Fields are appended to a list that already exists, so those the form added earlier remain; a
    // missing or non-array getList starts as an empty array.
    Value& list =
        memvar::find("getList") ? memvar::get("getList") : memvar::declare_public("getList");
    if (!list.is_array()) list = Value::array();
    int y = 0, m = 0, d = 0;
    if (!data.empty()) split_date(data, y, m, d);
    int at = col;
    auto show = [&](const std::string& s) {
        term::devpos(row, at);
        term::devout(s);
        at += static_cast<int>(s.size());
    };
    for (const Piece& p : parse(szablon)) {
        switch (p.kind) {
            case Kind::literal:
                show(p.literal);
                break;
            case Kind::year4:
                show(padl(std::to_string(y), 4, '0'));
                break;
            case Kind::year2:
                show(padl(std::to_string(y % 100), 2, '0'));
                break;
            case Kind::month:
                show(padl(std::to_string(m), 2, '0'));
                break;
            case Kind::number:
                list.arr().push_back(Value(std::static_pointer_cast<Object>(
                    tk::Get::ref(row, at, l.numer, "_szabl_num", "999999"))));
                // The number field takes six columns whatever the length of its "*" run. These
                // steps must agree with szabl_width, or a form laid out by that width would not
                // fit.
                at += 6;
                break;
            case Kind::text:
                // Padding to the run's width makes the field fill the columns reserved for it;
                // compose trims the blanks again.
                l.tekst = Value(padr(l.tekst.as_str(), p.width));
                list.arr().push_back(Value(std::static_pointer_cast<Object>(
                    tk::Get::ref(row, at, l.tekst, "_szabl_tekst"))));
                at += p.width;
                break;
        }
    }
}

int szabl_width(std::string_view szablon) {
    int w = 0;
    for (const Piece& p : parse(szablon)) {
        switch (p.kind) {
            case Kind::literal:
                w += static_cast<int>(p.literal.size());
                break;
            case Kind::year4:
                w += 4;
                break;
            case Kind::year2:
            case Kind::month:
                w += 2;
                break;
            case Kind::number:
                w += 6;
                break;
            case Kind::text:
                w += p.width;
                break;
        }
    }
    return w;
}

namespace {

// An argument that is not a date counts as no date instead of failing the call.
Date date_arg(const Value& v) {
    return v.is_date() ? v.date() : Date{};
}

const expr::Registrar reg_zloz("SZABL_ZLOZ", [](expr::Args& a) {
    return Value(szabl_zloz(a[0].as_str(), a[1].as_num(), a[2].as_str(), date_arg(a[3])));
});
const expr::Registrar reg_reset("RESET_SZABL", [](expr::Args&) {
    reset_szabl();
    return Value();
});
const expr::Registrar reg_set_num("_SZABL_NUM", [](expr::Args& a) {
    _szabl_num(a[0].as_num());
    return Value();
});
const expr::Registrar reg_set_text("_SZABL_TEKST", [](expr::Args& a) {
    _szabl_tekst(a[0].as_str());
    return Value();
});
const expr::Registrar reg_read("SZABL_READ", [](expr::Args& a) {
    return Value(szabl_read(a[0].as_str(), date_arg(a[1])));
});
const expr::Registrar reg_num("SZABL_NUM", [](expr::Args& a) {
    return Value(szabl_num(a[0].as_str(), a[1].as_str()), 6, 0);
});
const expr::Registrar reg_txt("SZABL_TXT", [](expr::Args& a) {
    return Value(szabl_txt(a[0].as_str(), a[1].as_str()));
});
// The number argument is passed on unconverted, because szabl_get chooses by its type how to load
// it.
const expr::Registrar reg_get("SZABL_GET", [](expr::Args& a) {
    szabl_get(a[0].as_str(), static_cast<int>(a[1].as_num()), static_cast<int>(a[2].as_num()), a[3],
              date_arg(a[4]));
    return Value();
});

}  // namespace
}  // namespace platform::suite
