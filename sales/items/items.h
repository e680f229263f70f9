// The item editor of a sales document: the browse over the lines of the document under edit
// (the work table TYMCZAS), its keys, the editing of one line, the services of the browse and
// the end menu every document editor shows when its items are left.
//
// The editor's state lives in the memory variables the sales driver declares before the call
// (_faktura, czy_fakt, czy_parag, mozna_zmienic, tab_fast ...); the editor declares its own
// privates (_co_zrobic, odswiezyc, czy_przekroczony, wroc_2, _odn, _ind, num_pol) for the
// routines it calls.
#pragma once

#include <string_view>

#include "platform/core/value.h"
#include "platform/toolkit/tbrowse.h"

namespace sales {

// ED_FAKT(x1, y1, x2, y2) (registered): the item browse in the window of those corners (top row,
// left column, bottom row, right column) until the document is saved or abandoned, or its header
// re-edit is abandoned. Always true; the save reports through byl_zapis.
bool ed_fakt(int x1, int y1, int x2, int y2);

// ED_POZ(przeglad, ten_klawisz, bylo_f2, cMat, nMag, nCena, nIlosc) (registered): edits the cell
// under the browse cursor of the current TYMCZAS line. True when the caller is to move the cursor
// on to the column where editing continues.
bool ed_poz(platform::tk::TBrowse& przeglad, int ten_klawisz, const platform::Value& bylo_f2 = {},
            const platform::Value& cMat = {}, const platform::Value& nMag = {},
            const platform::Value& nCena = {}, const platform::Value& nIlosc = {});

// PUSTY_TYMR1() (registered): the first line of TYMCZAS in its order has no goods code (an empty
// table too). True leaves the table on that line; false puts it back where it stood.
bool pusty_tymr1();

// SZUK_KAS(mat, cen, mag) (registered): false, with a message, when the stock record of the goods
// code (13), price (13, 2 decimals) and warehouse (3) is in the list `kasowane` of records whose
// lines were deleted during this edit (the price counts only without price history).
bool szuk_kas(std::string_view mat, std::string_view cen, std::string_view mag);

// GDZIE_(przeglad) (registered): moves the browse cursor to the column where editing continues
// after a line edit. True.
bool gdzie_(platform::tk::TBrowse& przeglad);

// KONCOWKA(area, kursor) (registered): selects the work area, shows the key-help text tekst_st and
// sets the cursor shape. True.
bool koncowka(int area, int kursor);

// _RZUC_MENU(co_najpierw, all) (registered): the end menu of a document editor: 1 save and issue
// (offered only when `all`), 2 save, 3 back to the items (also Esc), 4 abandon.
int _rzuc_menu(int co_najpierw, bool all);

}  // namespace sales
