// The price rounding ranges of the repricing: one range (lower bound, upper bound, rounding step)
// as a 56-character line, the table of at most thirty lines kept in r_zaokr_01 .. r_zaokr_30,
// the range a price lies in, and the rounding of a new sale price to its range's step.
#include <array>
#include <cmath>

#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"

namespace goods {

using platform::Value;

namespace {

// A range is kept as fixed-width text: zrob_przedzial() writes the line and daj_od(), daj_do() and
// daj_zaokr() cut their fields out of it by position, so the four must change together.
// rounding_ranges() and keep_rounding_ranges() move the whole table between a list and numbered
// memory variables. prz_zaokr() reads those variables directly, so a price is rounded by the
// stored table and not by a list still being edited.
constexpr double kTop = 9999999999.99;
constexpr std::array<double, 9> kSteps = {0.01,    0.10,     1.00,      10.00,     100.00,
                                          1000.00, 10000.00, 100000.00, 1000000.00};

// The pictures group digits with blanks, so these are removed before conversion: "1 000.00"
// becomes "1000.00". A line too short to reach the field gives 0, which also keeps substr() from
// throwing.
double read_field(const std::string& line, size_t from, size_t width) {
    if (line.size() <= from) return 0;
    std::string t = line.substr(from, width);
    std::string digits;
    for (char c : t)
        if (c != ' ') digits += c;
    return platform::val(digits);
}

long long cents(double x) {
    return std::llround(x * 100.0);
}

// The number is padded to two digits, so 7 gives r_zaokr_07.
std::string var_name(int n) {
    return "r_zaokr_" + std::string(n < 10 ? "0" : "") + std::to_string(n);
}

}  // namespace

// The widths 1 + 16 + 6 + 16 + 4 + 12 + 1 make up the 56 characters and put the fields at offsets
// 1, 23 and 43, the ones the readers below use.
std::string zrob_przedzial(double od, double do_, double zaokr) {
    return " " + platform::transform(Value(od), "9 999 999 999.99") + std::string(6, ' ') +
           platform::transform(Value(do_), "9 999 999 999.99") + std::string(4, ' ') +
           platform::transform(Value(zaokr), "9 999 999.99") + " ";
}

double daj_od(const std::string& line) {
    return read_field(line, 1, 16);
}
double daj_do(const std::string& line) {
    return read_field(line, 23, 16);
}
double daj_zaokr(const std::string& line) {
    return read_field(line, 43, 12);
}

// Gives the 1-based number of the first range holding the price, both bounds included. Without a
// match it returns 0 and fills in the whole span with a step of 0.01; zaokr may be null when the
// step is not wanted.
int szuk_przedz(double cena, const std::vector<std::string>& zakresy, double& od, double& do_,
                double* zaokr) {
    for (size_t i = 0; i < zakresy.size(); ++i) {
        const std::string& l = zakresy[i];
        if (daj_od(l) <= cena && daj_do(l) >= cena) {
            od = daj_od(l);
            do_ = daj_do(l);
            if (zaokr) *zaokr = daj_zaokr(l);
            return static_cast<int>(i) + 1;
        }
    }
    od = 0;
    do_ = kTop;
    if (zaokr) *zaokr = 0.01;
    return 0;
}

// The table ends at the first empty or missing variable, so later ones are not reached. When the
// very first is missing the default range is returned, so the list is never empty.
std::vector<std::string> rounding_ranges() {
    const Value* first = platform::memvar::find(var_name(1));
    if (!first || !first->is_char() || first->str().empty()) return {zrob_przedzial(0, kTop, 0.01)};
    std::vector<std::string> out;
    for (int n = 1; n <= 30; ++n) {
        const Value* v = platform::memvar::find(var_name(n));
        if (!v || !v->is_char() || v->str().empty()) break;
        out.push_back(v->str());
    }
    return out;
}

// Writes all thirty variables, blanking those past the end of the list. Otherwise a table
// shortened from five ranges to three would still show its old fourth and fifth. Entries beyond
// the thirtieth are not kept.
void keep_rounding_ranges(const std::vector<std::string>& ranges) {
    for (int n = 1; n <= 30; ++n)
        platform::memvar::assign(var_name(n), Value(static_cast<size_t>(n) <= ranges.size()
                                                        ? ranges[static_cast<size_t>(n - 1)]
                                                        : std::string()));
}

// Without a matching range, as in a gap between two, the price is rounded to two decimals.
double prz_zaokr(double cena) {
    int decimals = 2;
    // The price and the bounds are amounts in grosze: a sum such as 1.20 + 0.12 lies on the
    // bound 1.32 however its binary value falls.
    const long long grosze = cents(cena);
    for (int n = 1; n <= 30; ++n) {
        const Value* v = platform::memvar::find(var_name(n));
        const std::string line = v && v->is_char() ? v->str() : std::string();
        if (cents(daj_od(line)) <= grosze && cents(daj_do(line)) >= grosze) {
            const double step = platform::e_round(daj_zaokr(line), 2);
            // The position in kSteps gives the decimals: 0.01 at index 0 gives 2, and 10.00 at
            // index 3 gives -1, so 1234.56 becomes 1230. The cast to int lets the result go below
            // zero. A step outside the table leaves two decimals.
            for (size_t p = 0; p < kSteps.size(); ++p)
                if (platform::e_round(kSteps[p], 2) == step) decimals = 2 - static_cast<int>(p);
            break;
        }
    }
    return platform::e_round(cena, decimals);
}

namespace {
const platform::expr::Registrar reg_zrob("ZROB_PRZEDZIAL", [](platform::expr::Args& a) {
    return Value(zrob_przedzial(a[0].as_num(0), a[1].as_num(0), a[2].as_num(0)));
});
// The result carries a display width: 13 with 2 decimals holds the top bound, and the step's 10
// below holds 1000000.00.
const platform::expr::Registrar reg_od("DAJ_OD", [](platform::expr::Args& a) {
    return Value(daj_od(a[0].as_str()), 13, 2);
});
const platform::expr::Registrar reg_do("DAJ_DO", [](platform::expr::Args& a) {
    return Value(daj_do(a[0].as_str()), 13, 2);
});
const platform::expr::Registrar reg_zaokr("DAJ_ZAOKR", [](platform::expr::Args& a) {
    return Value(daj_zaokr(a[0].as_str()), 10, 2);
});
const platform::expr::Registrar reg_prz("PRZ_ZAOKR", [](platform::expr::Args& a) {
    return Value(prz_zaokr(a[0].as_num(0)), 13, 2);
});
}  // namespace

}  // namespace goods
