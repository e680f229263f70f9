// The split of a product's unit value over the units of its received component: one price
// level when the value divides evenly, else two levels a grosz apart whose sum is the value.
#include <cmath>

#include "stock/price_split.h"

namespace warehouse {

bool podzial_ceny(double cena_rec, double ilosc_skl,
                  std::vector<std::pair<double, double>>& levels) {
    // Whole grosze over whole hundred-thousandths of a unit (the quantities' five decimals): a
    // value that a fractional quantity divides exactly (0.63 over 0.7) leaves no remainder, where
    // the floating quotient would leave a second level of a hair's quantity a grosz higher.
    const long long v = std::llround(cena_rec * 100);
    const long long q = std::llround(ilosc_skl * 1e5);
    if (q <= 0 || v * 100000 < q) return false;
    const long long g = v * 100000 / q;
    const long long r = v * 100000 - g * q;
    if (r == 0) {
        levels.emplace_back(static_cast<double>(g) / 100, ilosc_skl);
    } else {
        levels.emplace_back(static_cast<double>(g) / 100, static_cast<double>(q - r) / 1e5);
        levels.emplace_back(static_cast<double>(g + 1) / 100, static_cast<double>(r) / 1e5);
    }
    return true;
}

}  // namespace warehouse
