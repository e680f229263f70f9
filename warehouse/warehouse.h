// What other areas call of the warehouse documents.
#pragma once

#include <utility>
#include <vector>

#include "warehouse/delivery_dates.h"

namespace warehouse {

// PODZIAL_CENY(cena_rec, ilosc_skl, @aCenySkl): splits the value cena_rec (2 decimals) over
// ilosc_skl units into price levels {unit price, units} appended to the list, which add up to
// the value to the grosz. False (nothing appended) when it is less than a grosz per unit.
bool podzial_ceny(double cena_rec, double ilosc_skl,
                  std::vector<std::pair<double, double>>& levels);

}  // namespace warehouse
