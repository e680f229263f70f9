// The split of a product's unit value over the units of its received component: one price
// level when the value divides evenly, else two levels a grosz apart whose sum is the value.
#include <cmath>

#include "platform/core/numfmt.h"
#include "stock/price_split.h"

namespace warehouse {

bool podzial_ceny(double cena_rec, double ilosc_skl,
                  std::vector<std::pair<double, double>>& levels) {
    const double v = std::round(cena_rec * 100);
    if (ilosc_skl <= 0 || v < ilosc_skl) return false;
    const double g = std::floor(v / ilosc_skl);
    const double r = v - g * ilosc_skl;
    if (r == 0) {
        levels.emplace_back(platform::e_round(v / (ilosc_skl * 100), 2), ilosc_skl);
    } else {
        levels.emplace_back(g / 100, ilosc_skl - r);
        levels.emplace_back((g + 1) / 100, r);
    }
    return true;
}

}  // namespace warehouse
