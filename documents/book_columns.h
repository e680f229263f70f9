// Book columns of the items of a purchase document (columns 10, 11, 12 and 14 of the book of
// revenue and expenses): the item's column, the document's default column, the values per
// column for the posting, and the window that shows them.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace documents {

// KOL_KS_POZ(xxx, yyy, @kol_ks, kol_dom, lPrzeglad): the item's column from the menu; the
// document's default column is stored as 0. Always true.
bool kol_ks_poz(int xxx, int yyy, platform::Value& kol_ks, const platform::Value& kol_dom,
                bool lPrzeglad);
// ZROB_KOL_DOM(@kol_, wybor): the default-column code (9, 10, 13, 16 for choices 1-4); the items'
// own columns are reset to 0 when sp_kkol is 1 or the operator agrees. Always true.
bool zrob_kol_dom(platform::Value& kol_, const platform::Value& wybor);
// DAJ_WART_KOL(cOperacja, nKol_dom, @aWartosc, @aKolumna): the sums of the items per column
// (10, 11, 12, 14; those not 0). False after the message when an item has another column.
bool daj_wart_kol(const std::string& operacja, const platform::Value& kol_dom,
                  platform::Value& wartosci, platform::Value& kolumny);
// POK_WART_KOL(cOperacja, nKol): the window of the values sent to the book. Always true.
bool pok_wart_kol(const std::string& operacja, const platform::Value& kol_dom);
// ZM_KOL_POZ(nKol): the second form of the item-column menu; writes tymczas->kol_ks.
bool zm_kol_poz(const platform::Value& nKol);

}  // namespace documents
