// The goods services other areas use (units of measure, discounts, warehouses, lump-sum rates,
// group renumbering, the goods register browser and the goods card). Services not built yet are
// declared at the end, with their bodies in goods/not_built.cpp; each says what it answers
// meanwhile or that it is not built.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "goods/discounts.h"
#include "goods/groups/groups.h"
#include "goods/lump_sum_rate.h"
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

// VIEW_MATER("wybor", wybr_m, ..., @czy_oznacz, ..., czy_zamien): the goods picker of the
// branch opened at the code; marked goods (STAN_MAG record numbers) go to *czy_oznacz when
// given. False on Esc; STAN_MAG stays on the chosen card. Not built yet.
bool view_mater(const std::string& tryb, const platform::Value& wybr_m, bool czy_zamien,
                std::vector<uint32_t>* czy_oznacz);

// JAKA_GRUPA(_symbol): the 8-character name of a goods type letter. Meanwhile 8 blanks (the
// name of an unknown letter).
std::string jaka_grupa(const std::string& symbol);
// MD_PRZ_KOL(@wartosci, @typy, @naglowki): the goods additional-data columns of the selection
// generators. Not built yet.
void md_prz_kol(platform::Array& wartosci, platform::Array& typy, platform::Array& naglowki);

// TOW_W_GRCEN(_mat, _gr): the goods and the group both stand in price lists, so the goods may
// not join the group. Meanwhile: no conflict (false).
bool tow_w_grcen(const std::string& mat, const std::string& gr);
// GR_W_CENNIKU(_gr): the group stands in a price list (with the message). Not built yet.
bool gr_w_cenniku(const std::string& gr);
// DELGRCEN(_grupa): removes the price-list entry of a deleted group. Not built yet.
bool delgrcen(const std::string& grupa);

}  // namespace goods
