// The goods list's services below its screens: the arguments of the list (VIEW_MATER, which the
// document editors, dictionaries and reports below the list's screens call through
// goods::above::view_mater, goods/hooks.h), its filter and positive-stock switch, the goods-type
// menu and the type names. The list itself, its keys, pane and entry points stand in
// catalog/list/list.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace goods {

// The arguments of VIEW_MATER after the mode, with their defaults.
struct ViewMaterArgs {
    std::string wybr_m;                     // goods code to stand on at entry
    bool czy_usl = true;                    // services may be chosen and marked
    bool fiskal = false;                    // fiscal picker: a frozen PLU column first
    platform::Value* czy_oznacz = nullptr;  // marks: STAN_MAG record numbers (an array)
    bool czy_wszyst = false;                // several goods: marking and Ctrl+Enter
    bool czy_fk = false;                    // the finance-accounts window
    bool dodgrupy = true;                   // offer a goods group after adding
    int ile_elem = 100;                     // most marks
    std::optional<int> nr_mag_set;          // fixed warehouse
    bool czy_opak = false;                  // the packaging window
    std::optional<uint32_t> rek_pocz;       // STAN_MAG record to stand on at entry
    platform::Value aNewTowar;              // request to create or complete a goods item
    bool czy_zamien = false;                // the substitutes window
    bool lWybZam = false;                   // a chosen substitute ends the list
    bool lCzyMagWyd = false;                // issuing warehouse of a move
    platform::Value WyswIlCeny;             // quantities and prices shown (nil: yes)
};

// ZROB_FILTR(czy_set, przeglad, filtr_z_mema): puts the list's filter on STAN_MAG from the
// filter memory variables and the positive-stock switch; repositions the browse given.
bool zrob_filtr(bool czy_set, const platform::Value& przeglad = {}, bool filtr_z_mema = true);
// The filter the list keeps whatever the operator chooses: the operator's own warehouses
// (flt_m_oper), the positive-stock switch of the run and a fiscal device's warehouse
// (flt_m_fis); "" when none of them limits the list.
std::string filter_of_limits();
// NALOZ_FILTR(only_mag, przeglad): the filter dialog, then ZROB_FILTR.
bool naloz_filtr(bool only_mag, const platform::Value& przeglad = {});
// The filter text of the list with the names of its state variables (flt_mag_tow, flt_m_oper,
// flt_m_fis) replaced by their values: for the filter the list leaves on STAN_MAG for its
// caller's walk over the chosen goods, after the list's own variables have ended.
std::string filter_standing_alone(const std::string& text);
// The warehouses a filter of the saved settings keeps for an operator limited to oper (both as
// 4-character elements of STR(n, 3) and a separator, or "wszystkie"): the elements of
// filt_o_mag, in order, that oper holds too; "wszystkie" when oper holds none. filt_o_mag
// itself when it is "wszystkie" or the operator is not limited (oper "wszystkie" or empty).
std::string filter_warehouses(const std::string& filt_o_mag, const std::string& oper);
// The goods list's saved filter settings, from the file the suite names for the branch and
// operator: its stock condition (numeric) and warehouses (text) go into the visible filt_o_st
// and filt_o_mag, those of a list already open included. True when the file gave either.
bool restore_saved_filter();
// The mark of a goods card made by a recipe, as the lists write it over their frame (22
// characters): "Receptura (" and the recipe's kind by typ_rec (2 sale, 1 internal receipt,
// 3 internal issue); 22 blanks for a card without a recipe (skladniki empty).
std::string recipe_mark(const std::string& skladniki, int typ_rec);
// S_FLT_PLUS(flag): sets the positive-stock switch when flag is logical; gives the old value.
bool s_flt_plus(const platform::Value& flag = {});
// FLT_PLUS(): the positive-stock switch.
bool flt_plus();

// WYB_GRUPE(symb_grupy, czy_usl, xx, yy, rodz_okna): the goods-type menu; the chosen letter,
// symb_grupy unchanged on Esc.
std::string wyb_grupe(const std::string& symb_grupy, bool czy_usl, int xx = 15, int yy = 0,
                      int rodz_okna = -2);
// JAKA_GRUPA(letter): the 8-character name of a goods type.
std::string jaka_grupa(std::string_view symbol);
}  // namespace goods
