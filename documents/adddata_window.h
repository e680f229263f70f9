// The window of additional document data "Informacje dodatkowe" (ADD_INFO) and its continued
// page "Dane dodatkowe (cd.)" (DANE_DOD2).
//
// ADD_INFO works on the document editor's memory variables (_forma_plat, _data_plat, _uwagi,
// _skr_plat, _rola_plat, _bank, _data_obow ... and the user-defined fields w_fx<n>): it gives
// missing ones their defaults, shows the document's print formats, offers the fields whose codes
// occur in the formats' text files, lets the operator edit them in the list editor, and takes
// the values back (Ctrl+W or Enter on the last row) or puts the snapshot back (Esc).
#pragma once

#include "platform/core/hook.h"
#include "platform/core/seam.h"
#include "platform/core/value.h"

namespace documents {

// ADD_INFO(no_empty, _rodzaj, status_dok, s_doki): returns nil; all effects are on the caller's
// memory variables.
void add_info(const platform::Value& no_empty = {}, const platform::Value& rodzaj = {},
              const platform::Value& status_dok = {}, const platform::Value& s_doki = {});

// DANE_DOD2(@dsprz, @dzpl, @dpotw, @stat_dok, lCzySprz, lCzyDataSp): the continued page: sale,
// payment and correction-acknowledgement dates and, for a purchase, the MP and special-invoice
// flags; the dates and the 4-character status go back however the page is left. Always true.
bool dane_dod2(platform::Value& dsprz, platform::Value& dzpl, platform::Value& dpotw,
               platform::Value& stat_dok, bool lCzySprz, bool lCzyDataSp);

// The list editor of the window's rows (ROLL_DANE at the window's place): the row accepted, or
// 0 when given up. A test may stand in for it to see the rows the window offers.
extern platform::Seam<int(const platform::Value& opcje)> add_info_rows;

namespace above {
// DODAT2DOK(s_doki) and STCZAPZLEC(number, date) of orders/orders.h: the additional data of the
// document's order, and the joinery order's number and date, copied into the window's data.
// Installed by orders.
extern platform::Hook<bool(const platform::Value& docs)> dodat2dok;
extern platform::Hook<bool(const platform::Value& number, const platform::Value& date)> stczapzlec;
// ED_KOR_PAR(@_kor_param) of tax/tax.h: the correction parameters screen of a general sales
// correction. Installed by tax.
extern platform::Hook<void(platform::Value& kor_param)> ed_kor_par;
}  // namespace above

}  // namespace documents
