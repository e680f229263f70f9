// What other areas call of goods/ for the goods register browser and the goods card. The
// bodies of the subsystems not built yet are listed in goods/not_built.cpp; each says so when
// called.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/value.h"

namespace goods {

// WYPISZ_OKNO(mode, display flag, reservation-label flag): the goods information panel on the
// rows _DefRows - 14 to _DefRows - 3: 1 its labels, 2 the values of the current STAN_MAG card,
// 3 blank value areas. A display flag of false masks quantities and prices.
void wypisz_okno(int mode, const platform::Value& display = {},
                 const platform::Value& reservation_label = {});

// OSTATNI_ZAKUP(record number of STAN_MAG): shows the last purchase document and supplier of
// the stock record; the work areas come back as they were.
void ostatni_zakup(uint32_t recno);

// OBL_CMIN(@nCMin, lCzyBrutto, nWspCmin): the minimum sale price of the card STAN_MAG stands
// on, from its highest purchase price and the coefficient. Always true.
bool obl_cmin(double& nCMin, bool lCzyBrutto, double nWspCmin);

// PDODDEL(cOdnosnik): deletes the additional item data (POZYDOD) of a reference ("" the
// process's temporary rows). True meanwhile: nothing writes temporary rows yet.
bool pdoddel(std::string_view cOdnosnik);
// PDOD2BAZA(cNewOdn): makes the process's temporary additional item data the saved document's.
bool pdod2baza(std::string_view cNewOdn);

}  // namespace goods
