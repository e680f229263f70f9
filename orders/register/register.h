// The orders register and its entries from the menu, the order-processing settings screen and
// the register's column values.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace orders {

// ZAMOWIENIA(rodzaj_zest, _kontr, _skr_kontr, _dlug, cKierOper, symb_dok, s_doki, @cOdnDok):
// the register of one customer's orders (5) or of one order kind (1), customer orders ("s") or
// own orders ("z"); with a string of references (s_doki) only those orders, one to choose.
// Returns the reference chosen in that mode ("" otherwise).
std::string zamowienia(int rodzaj_zest, const platform::Value& kontr,
                       const platform::Value& skr_kontr, const platform::Value& dlug,
                       const platform::Value& kier, const platform::Value& symb_dok = {},
                       const platform::Value& s_doki = {});
// KOLOR_ZAM(cKierOper): the colour indexes {normal, cursor} of the current order's row.
platform::Value kolor_zam(const std::string& kier);
// SYMB_KONTR(): the short name of the current order's customer (blanks when missing).
std::string symb_kontr();
// ZAMOW_Z_KONTR(cKierOper): the register of a customer picked by the operator, with the
// customer's credit limit and preliminary debt. ZAMOW_Z_DOK(cKierOper, lIlTowGen): the register
// of an order kind picked from the kinds of the direction (or its ordered-goods statement).
bool zamow_z_kontr(const platform::Value& kier);
bool zamow_z_dok(const platform::Value& kier, const platform::Value& il_tow_gen);
// PAR_ZAM(): the order-processing settings screen.
bool par_zam();
// The limit of the customer whose orders are approved (limit_dlugu).
void set_akt_limit(double limit);

// WYDRUK_ZAM(_zest, co, skrot_k, cOperKier): the order statement of a kind (1) or a customer
// (5) through the report generator. PRZYG_TAB(@wartosci, @typy, @naglowki, cOperKier): its 43
// columns appended. DAJ_DZIECI(cOperKier): the current item row's goods card and its prices
// before discount (cena_n_przed, cena_b_przed) and values (_wartosc_p, _kw_pod).
void wydruk_zam(int zest, const std::string& co, const std::string& skrot, const std::string& kier);
void przyg_tab(platform::Value& wartosci, platform::Value& typy, platform::Value& naglowki,
               const std::string& kier);
void daj_dzieci(const std::string& kier);
// DR_TOW_ZAM(symbol): the ordered-goods statement of an order kind: the operator chooses its
// orders in the selection generator, their item quantities are summed per goods code, price
// and warehouse into the process's work table `zam_tow` (ZROB_BAZKE makes it, its base name
// back; PRZED_WYK empties it before every run; DOD_IL_TOW adds the current order's items,
// false to stop the run; DEL_BAZKA closes and deletes it) and DR_TOW_DR prints it through the
// report generator, DAJ_DAN_C positioning each row's goods card and its twelve sale prices.
// PRZYG_TAB1: the 25 condition columns of the order run.
void dr_tow_zam(const std::string& symbol);
void przyg_tab1(platform::Value& wartosci, platform::Value& typy, platform::Value& naglowki);
bool zrob_bazke(std::string& naz_bazka);
bool del_bazka(const std::string& naz_bazka);
bool przed_wyk_zam();
bool dod_il_tow();
void daj_dan_c_zam();
bool dr_tow_dr();

}  // namespace orders
