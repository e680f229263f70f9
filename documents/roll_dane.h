// ROLL_DANE: a scrolling list of labelled values edited in place.
//
// Option-row records (arrays): 1 variable name (empty for a plain text row), 2 label or text,
// 3 value offset (or the text row's colour), 4 value, 5 width and 6 decimals of a bare number,
// 7 selectable, 8 option texts or picture, 9 action or check block, 10 hot keys {{code, block}}.
// While the list runs, the privates mode, el_akt, wier_akt and zmienna are visible by name.
#pragma once

#include "platform/core/value.h"

namespace app {

// ROLL_DANE(nTop, nLeft, nBottom, nRight, aOpcje, alCanSel, cbUserFun, nStartItem, lRolling,
// nStartRow, KColZest, ColNoSel, nKolStrzal): the row accepted, or 0 when given up.
int roll_dane(int nTop, int nLeft, int nBottom, int nRight, const platform::Value& aOpcje,
              platform::Value alCanSel = {}, const platform::Value& cbUserFun = {},
              const platform::Value& nStartItem = {}, platform::Value lRolling = {},
              const platform::Value& nStartRow = {}, const platform::Value& KColZest = {},
              const platform::Value& ColNoSel = {}, const platform::Value& nKolStrzal = {});

// The row searches over slot 7 (1-based rows; 0 when none).
bool dajed_nastepny(const platform::Value& aOpcje, int& el_akt, bool lDookola);
bool dajed_poprzedni(const platform::Value& aOpcje, int& el_akt, bool lDookola);
int dajed_pierwszy(const platform::Value& aOpcje);
int dajed_ostatni(const platform::Value& aOpcje);
// The line of the current row after a move (see USTAW_WSK).
int ustaw_wsk(int old_el_akt, int el_akt, int old_wier_akt, int wier_dostep);

}  // namespace app
