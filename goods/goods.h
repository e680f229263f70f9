// The goods services other areas use (units of measure, discounts, warehouses, lump-sum rates,
// group renumbering, the goods register browser and the goods card). Services not built yet are
// declared at the end, with their bodies in goods/not_built.cpp; each says what it answers
// meanwhile or that it is not built.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "goods/adddata/item_data.h"
#include "goods/discounts.h"
#include "goods/lump_sum_rate.h"
#include "goods/regroup.h"
#include "goods/units/units_of_measure.h"
#include "goods/warehouses.h"
#include "platform/core/value.h"

namespace goods {

// WYB_MAG(): the choice of a warehouse of the current branch; its number, -1 when there is
// none or the operator gave up.
double wyb_mag();

// INI_RYKOL(), LEN_KOLEJ(), RY_KOLEJ(n): the order of the lump-sum rates in force from 2021;
// none (LEN_KOLEJ 0).
void ini_rykol();
int len_kolej();
double ry_kolej(int n);
// ZM_GRUPY(cOld, cNew, @lResult, lFlag, lFlag2): the renumbering of a goods group; not built:
// nothing is renumbered (false).
bool zm_grupy(const std::string& stary, const std::string& nowy);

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

}  // namespace goods
