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

#include "goods/list/list.h"
#include "platform/core/value.h"

namespace goods {

// VIEW_MATER(tryb, ...): "edycja" the goods register, "wybor" the picker. False after Esc (and
// whenever the maintenance list is left), true when goods were chosen.
bool view_mater(std::string_view tryb, const ViewMaterArgs& args = {});

// The list as a run starts with it: the next list opens in its order by short code and in
// the small window, whatever the lists before it were left in.
void forget_list_state();

// REK_MAT(): the goods register from the menu.
void rek_mat();
// DAJ_VIEW_MAT(_mater, co, czy_zamien): the picker of report parameter columns; the chosen
// code (co 1) or name, blanks of the field's width after Esc.
std::string daj_view_mat(std::string_view _mater, int co, bool czy_zamien = false);

// WYB_GRUPE1(..., @nplu, @cnazwa_fis, get_mag, get_nazwa): the goods card's type chooser; a
// move to or from packaging proposes a new PLU number and fiscal name.
std::string wyb_grupe1(const std::string& symb_grupy, bool czy_usl, int xx, int yy, int rodz_okna,
                       platform::Value& nplu, platform::Value& cnazwa_fis,
                       const platform::Value& get_mag, const platform::Value& get_nazwa);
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

// WYPISZ_OKNO(mode, display flag, reservation-label flag): the goods information panel on the
// rows _DefRows - 14 to _DefRows - 3: 1 its labels, 2 the values of the current STAN_MAG card,
// 3 blank value areas. A display flag of false masks quantities and prices.
void wypisz_okno(int mode, const platform::Value& display = {},
                 const platform::Value& reservation_label = {});

// OSTATNI_ZAKUP(record number of STAN_MAG): shows the last purchase document and supplier of
// the stock record; the work areas come back as they were.
void ostatni_zakup(uint32_t recno);

}  // namespace goods
