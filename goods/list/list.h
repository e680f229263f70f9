// The goods list: the goods register in its maintenance mode and the picker through which the
// document editors, dictionaries, imports and reports let the operator choose goods; with it
// its filter, its row colours and goods types, its scoped movement, the hidden-code search and
// the entry points of the menu and of report columns.
//
// The list shows the goods cards (filt "11") of STAN_MAG of the current enterprise and branch.
// A call leaves the selected work area, the order of STAN_MAG, the VAT-rate table, the screen,
// the key-help line, the cursor shape, the colour set and the positive-stock switch as it found
// them; STAN_MAG stands on the goods item the list stood on at the end.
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

// VIEW_MATER(tryb, ...): "edycja" the goods register, "wybor" the picker. False after Esc (and
// whenever the maintenance list is left), true when goods were chosen.
bool view_mater(std::string_view tryb, const ViewMaterArgs& args = {});

// REK_MAT(): the goods register from the menu.
void rek_mat();
// DAJ_VIEW_MAT(_mater, co, czy_zamien): the picker of report parameter columns; the chosen
// code (co 1) or name, blanks of the field's width after Esc.
std::string daj_view_mat(std::string_view _mater, int co, bool czy_zamien = false);

// ZROB_FILTR(czy_set, przeglad, filtr_z_mema): puts the list's filter on STAN_MAG from the
// filter memory variables and the positive-stock switch; repositions the browse given.
bool zrob_filtr(bool czy_set, const platform::Value& przeglad = {}, bool filtr_z_mema = true);
// NALOZ_FILTR(only_mag, przeglad): the filter dialog, then ZROB_FILTR.
bool naloz_filtr(bool only_mag, const platform::Value& przeglad = {});
// S_FLT_PLUS(flag): sets the positive-stock switch when flag is logical; gives the old value.
bool s_flt_plus(const platform::Value& flag = {});
// FLT_PLUS(): the positive-stock switch.
bool flt_plus();

// WYB_GRUPE(symb_grupy, czy_usl, xx, yy, rodz_okna): the goods-type menu; the chosen letter,
// symb_grupy unchanged on Esc.
std::string wyb_grupe(const std::string& symb_grupy, bool czy_usl, int xx = 15, int yy = 0,
                      int rodz_okna = -2);
// WYB_GRUPE1(..., @nplu, @cnazwa_fis, get_mag, get_nazwa): the goods card's type chooser; a
// move to or from packaging proposes a new PLU number and fiscal name.
std::string wyb_grupe1(const std::string& symb_grupy, bool czy_usl, int xx, int yy, int rodz_okna,
                       platform::Value& nplu, platform::Value& cnazwa_fis,
                       const platform::Value& get_mag, const platform::Value& get_nazwa);
// JAKA_GRUPA(letter): the 8-character name of a goods type.
std::string jaka_grupa(std::string_view symbol);
// TOW_KOLORY(): {normal, highlight} colour indexes of the current STAN_MAG row.
platform::Value tow_kolory();
// POKAZSWW(): shows and edits the classification code the pane does not show.
bool pokazsww();

// DAJBTABIND(alias): one key block per index order of the table.
platform::Value dajbtabind(const platform::Value& nazwa_bazy = {});
// DOREKMAT(k, klucz1, klawisz, pomoc): moves up to k records without leaving the records whose
// key begins with klucz1; the number moved.
long dorekmat(long k, std::string klucz1, int klawisz, const platform::Value& pomoc);

// DAJ_UKRTOW(): finds a goods card by its hidden short code; true when STAN_MAG stands on it.
bool daj_ukrtow();

}  // namespace goods
