// The goods services other areas use (units of measure, discounts, warehouses, lump-sum rates,
// group renumbering). Services not built yet are declared at the end, with their bodies in
// goods/not_built.cpp.
#pragma once

#include <string>

#include "goods/discounts.h"
#include "goods/lump_sum_rate.h"
#include "goods/regroup.h"
#include "goods/units_of_measure.h"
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

}  // namespace goods
