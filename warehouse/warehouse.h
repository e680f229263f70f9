// What other areas call of the warehouse documents.
#pragma once

#include <utility>
#include <vector>

#include "platform/core/value.h"

namespace warehouse {

// PODZIAL_CENY(cena_rec, ilosc_skl, @aCenySkl): splits the value cena_rec (2 decimals) over
// ilosc_skl units into price levels {unit price, units} appended to the list, which add up to
// the value to the grosz. False (nothing appended) when it is less than a grosz per unit.
bool podzial_ceny(double cena_rec, double ilosc_skl,
                  std::vector<std::pair<double, double>>& levels);

// _OK_DOK(cKind, cOperation, lOutside, lOrder, cCurrency, lEdit): the document-kind check of the
// warehouse header (the kinds of the operation; the picker when the kind is not one of them).
// Not built yet: an error.
bool _ok_dok(const platform::Value& kind, const platform::Value& operacja,
             const platform::Value& czy_obcy = {}, const platform::Value& lZamow = {},
             const platform::Value& waluta = {}, const platform::Value& lEdycja = {});

}  // namespace warehouse
