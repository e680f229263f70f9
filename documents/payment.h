// Dates, payment form, bank accounts and correction reasons of the additional document data.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace documents {

// DAJ_D_OBOW(@d_obow, d_dost, d_wpl, kolor, aOpcje): the later of the delivery date and the
// date the foreign document came in; shown in the _DATA_OBOW row of aOpcje.
bool daj_d_obow(platform::Value& d_obow, const platform::Value& d_dost,
                const platform::Value& d_wpl, const platform::Value& aOpcje = {});
// OKDATOBOW(aOpcje): _data_obow from DAJDATOBOW("s", p_obowiaz, three dates).
bool okdatobow(const platform::Value& aOpcje = {});
// OK_D_OBOW(zmienna): refuses an empty tax-obligation date with a message.
bool ok_d_obow(const platform::Value& zmienna);
// OK_D_ZAPL(zmienna): _data_zapl := the date; an empty one refused while _no_empty.
bool ok_d_zapl(const platform::Value& zmienna);

// F_PL_Z_KNT(cKontr, @_form_pl): the customer's payment form (and term) when _form_pl is empty.
bool f_pl_z_knt(const platform::Value& cKontr, platform::Value& form_pl);
// DAJ_BANKI(@aBanki, @kolej_banki): the branch's accounts valid at _data_zakl, with slots.
bool daj_banki(platform::Value& aBanki, platform::Value& kolej_banki);

// DAJ_PRZ_KOR(xxx, yyy, @cPrzKor) / SPR_PRZ_KOR(...): the correction reason from the list.
bool daj_prz_kor(const platform::Value& xxx, const platform::Value& yyy, platform::Value& cPrzKor);
bool spr_prz_kor(const platform::Value& xxx, const platform::Value& yyy, platform::Value& cPrzKor);

}  // namespace documents
