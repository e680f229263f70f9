/*
 * Works out sale prices: picks the base price, adds a markup, converts between net and gross and
 * takes off discounts. The inputs are the current records of stan_mag and pozycje and several
 * memory variables, so the caller must have those tables standing on the right records. A field
 * that cannot be read comes back as nil from one shared reader. Amounts are rounded to 2 decimals
 * at set steps, and the order of those steps affects the result.
 */
#include "documents/prices_conversions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"

using namespace platform;

namespace documents {
namespace {

Value field_of(std::string_view alias, std::string_view field) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) return Value();
    int i = w->field_index(field);
    return i < 0 ? Value() : w->get(i);
}

double num_field(std::string_view alias, std::string_view field) {
    return field_of(alias, field).as_num();
}

}  // namespace

// A character argument chooses the price; otherwise the settings do. A blank choice means cena1,
// and an unknown one gives 0.
double csp_zbaz(const Value& ktora_cena) {
    std::string k;
    if (ktora_cena.is_char())
        k = ktora_cena.str();
    else
        k = memvar::log("sp_ktora") ? "4" : str(memvar::num("sp_cena_sp"), 1, 0);
    if (alltrim(k).empty() || k == "1") return num_field("stan_mag", "cena1");
    if (k == "2") return num_field("stan_mag", "cena2");
    if (k == "3") return num_field("stan_mag", "cena3");
    if (k == "4") return num_field("pozycje", "cena_sp");
    return 0;
}

double csp_znarzut(double cs_obl) {
    const double n = num_field("stan_mag", "narzut");
    if (n != 0) {
        // Setting 1 reckons the markup as a share of the final price: 80.00 with 20 gives 80 + 80
        // * 20 / 80 = 100.00. Otherwise it is a share of the base, giving 96.00. A markup of 100
        // would make the divisor zero, hence the 1.
        if (memvar::num("sp_narzut") == 1) {
            double divisor = 100 - n;
            if (divisor == 0) divisor = 1;
            cs_obl = cs_obl + cs_obl * n / divisor;
        } else {
            cs_obl = cs_obl + cs_obl * n / 100;
        }
    }
    return e_round(cs_obl, 2);
}

bool stawki_exact() {
    return memvar::log("sp_stawki", true);
}

double stbr_by_setting(const std::string& symbol) {
    return suite::stbr(Value(symbol), stawki_exact());
}

namespace {

// The two rates a net or gross price is reckoned with under one VAT symbol, each looked up at
// its first use only.
class ObrRates {
  public:
    explicit ObrRates(const std::string& symb_v) : symb_v_(symb_v) {}
    double stbr() {
        if (!have_stbr_) stbr_ = stbr_by_setting(symb_v_), have_stbr_ = true;
        return stbr_;
    }
    double procptu() {
        if (!have_proc_) proc_ = suite::getprocptu(Value(symb_v_)), have_proc_ = true;
        return proc_;
    }

  private:
    // Held by reference, so the symbol's string must outlive this object.
    const std::string& symb_v_;
    bool have_stbr_ = false, have_proc_ = false;
    double stbr_ = 0, proc_ = 0;
};

// Kinds "n" and "x" ask for net, "b" and "y" for gross; gross tells what the input is. VAT moves
// only when the two differ: net 100.00 at 23 percent becomes 123.00. For "x" and "y" the item's
// discount then comes off the converted price, so 10 percent leaves 110.70.
double obl_with(double cs_zbaz, const Value& rodz_ceny, bool gross, bool p_vat, ObrRates& rates) {
    if (p_vat && rodz_ceny.is_char()) {
        const std::string& k = rodz_ceny.str();
        if ((k == "n" || k == "x") && gross)
            cs_zbaz = cs_zbaz - e_round(cs_zbaz * rates.stbr() / 100, 2);
        else if ((k == "b" || k == "y") && !gross)
            cs_zbaz = cs_zbaz + e_round(cs_zbaz * rates.procptu() / 100, 2);
    }
    if (rodz_ceny.is_char() && (rodz_ceny.str() == "x" || rodz_ceny.str() == "y")) {
        const double bon = num_field("pozycje", "bon_proc");
        cs_zbaz = cs_zbaz - e_round(bon * cs_zbaz / 100, 2);
    }
    return cs_zbaz;
}

}  // namespace

double csp_obl(double cs_zbaz, const Value& rodz_ceny, const Value& st_vat_z_mag,
               const Value& od_brutta) {
    // A character value is the symbol itself, true takes it from the stock card, and anything else
    // from the item.
    std::string symb_v;
    if (st_vat_z_mag.is_char())
        symb_v = st_vat_z_mag.str();
    else if (st_vat_z_mag.as_log())
        symb_v = field_of("stan_mag", "vat_symbol").as_str();
    else
        symb_v = field_of("pozycje", "vat_symbol").as_str();
    ObrRates rates(symb_v);
    return obl_with(cs_zbaz, rodz_ceny, od_brutta.as_log(false), memvar::log("p_vat"), rates);
}

double gross_of_net(double net, const Value& vat_symbol, bool on_card) {
    const double added = net + e_round(net * suite::getprocptu(vat_symbol) / 100, 2);
    if (!on_card || !field_of("stan_mag", "czy_brut").as_log(false)) return added;
    double best = added;
    bool found = false;
    // Rounding lets two gross prices share one net price. At 23 percent net 8.15 gives 10.02, yet
    // a card price of 10.03 also comes back to 8.15, and then 10.03 is returned. Of several
    // matches the one nearest the computed gross wins, the earlier field on a tie.
    for (const char* f : {"cena1", "cena2", "cena3"}) {
        const double g = field_of("stan_mag", f).as_num(0);
        if (g <= 0 ||
            e_round(csp_obl(g, Value("n"), Value(true), Value(true)), 2) != e_round(net, 2))
            continue;
        if (!found || std::fabs(g - added) < std::fabs(best - added)) best = g;
        found = true;
    }
    return best;
}

// One rates object serves the whole array, so each rate is looked up once at most. All three
// arrays must hold n elements.
void csp_obl_each(const double* cs_zbaz, const char* const* rodz_ceny, size_t n,
                  const std::string& symb_v, bool od_brutta, double* out) {
    ObrRates rates(symb_v);
    const bool p_vat = memvar::log("p_vat");
    for (size_t i = 0; i < n; ++i)
        out[i] = obl_with(cs_zbaz[i], Value(rodz_ceny[i]), od_brutta, p_vat, rates);
}

std::string cenagrkon(const Value& nPrior, const Value& cGrKontr, const Value& nCspDok) {
    double prior = nPrior.as_num(0), number = nCspDok.as_num(0);
    if (number == 0) prior = 0;
    if (prior == 0) {
        // Groups map to prices 1 to 3 in turn: 1, 2, 3, 4 give 1, 2, 3, 1. A remainder of 0 stands
        // for 3.
        number = std::fmod(std::trunc(val(cGrKontr.as_str())), 3.0);
        if (number == 0) number = 3;
    }
    return str(number, 1, 0);
}

double price_after_discount(double price, double b) {
    // Rounds the discount here, the result below. For 10.004 less 10 percent this gives 9.004, the
    // other 9.00.
    if (memvar::log("sp_bonifki")) return price - e_round(b * price / 100, 2);
    return e_round(price - b * price / 100, 2);
}

// Without _czy_jest, or with bon_nie_pr, the discount stays 0, but the price still goes through
// the common rounding.
double wyl_cpobon(double cena_przed, bool bon_nie_pr, const Value& kontrahent) {
    double b = 0;
    if (memvar::log("_czy_jest") && !bon_nie_pr) {
        const double upust = memvar::num("sp_upust");
        if (upust == 1) {
            b = memvar::num("_bon_proc");
        } else if (upust == 2) {
            b = group_discount();
        } else {
            b = price_list_discount(kontrahent);
        }
    }
    return price_after_discount(cena_przed, b);
}

double obetnij(const Value& liczba, int ile_m) {
    const double x = liczba.as_num();
    if (liczba.is_num() && liczba.decimals() <= 0 && x == std::trunc(x)) return x;
    // Cuts digits in text instead of multiplying, since 0.29 * 100 is slightly below 29 in binary
    // and would lose a hundredth. With 2 places, 2.999 gives 2.99.
    std::string text = printf_number(x, 'f', 10);
    size_t point = text.find('.');
    if (point == std::string::npos) return x;
    if (ile_m < 0) ile_m = 0;
    text = text.substr(0, point + 1 + static_cast<size_t>(ile_m));
    return val(text);
}

namespace {

Value price(double x) {
    return Value(x, 15, 2);
}

const expr::Registrar reg_csp_zbaz("CSP_ZBAZ", [](expr::Args& a) { return price(csp_zbaz(a[0])); });
const expr::Registrar reg_csp_znarzut("CSP_ZNARZUT", [](expr::Args& a) {
    return price(csp_znarzut(a[0].as_num()));
});
const expr::Registrar reg_csp_obl("CSP_OBL", [](expr::Args& a) {
    double r = csp_obl(a[0].as_num(), a[1], a[2], a[3]);
    int dec = std::max(2, a[0].is_num() ? a[0].decimals() : 2);
    return Value(r, 15, dec);
});
const expr::Registrar reg_cenagrkon("CENAGRKON", [](expr::Args& a) {
    return Value(cenagrkon(a[0], a[1], a[2]));
});
const expr::Registrar reg_wyl_cpobon("WYL_CPOBON", [](expr::Args& a) {
    return price(wyl_cpobon(a[0].as_num(), a[1].as_log(), a[2]));
});
const expr::Registrar reg_obetnij("OBETNIJ", [](expr::Args& a) {
    int m = static_cast<int>(a[1].as_num());
    return Value(obetnij(a[0], m), 20, std::max(m, 0));
});

}  // namespace

// The lambdas reach the hooks only when called, so these defaults can be built before any hook is
// installed.
Seam<double()> group_discount{[] { return above::upust_grupy(); }};
Seam<double(const Value&)> price_list_discount{
    [](const Value& kontrahent) { return above::upust_indyw(kontrahent); }};

}  // namespace documents
