// The split of a recipe component's value over its units into price levels that add up to the
// grosz, shared by the stock engine's recipes and the warehouse editor's component checks.
#pragma once

#include <utility>
#include <vector>

namespace warehouse {

// PODZIAL_CENY(cena_rec, ilosc_skl, @aCenySkl): splits the value cena_rec (2 decimals) over
// ilosc_skl units into price levels {unit price, units} appended to the list, which add up to
// the value to the grosz. False (nothing appended) when it is less than a grosz per unit.
bool podzial_ceny(double cena_rec, double ilosc_skl,
                  std::vector<std::pair<double, double>>& levels);

}  // namespace warehouse
