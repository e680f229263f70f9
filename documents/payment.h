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

// The payment date a new document's header is written with: `_data_zpl`, the date the operator
// typed or an imported file gave. The date the program put there by itself, a proposal for a
// payment made at the save (today, or a corrected document's date), is kept in kProposedPayment
// when proposed; while `_data_zpl` still holds it, or where no proposal was kept, nobody gave a
// date and the header gets none (a payment its save records dates it then).
inline constexpr const char* kProposedPayment = "_zpl_prop";
platform::Date given_payment_date();
// Records in kProposedPayment (a private variable of the caller's) that `_data_zpl` holds the
// program's own proposal.
void propose_payment_date(const platform::Date& d);
// Records in kProposedPayment that the header's dates now stand as read from a file: its
// `_data_zpl` counts as given (an empty one is none).
void payment_date_given();

// F_PL_Z_KNT(cKontr, @_form_pl): the customer's payment form (and term) when _form_pl is empty.
bool f_pl_z_knt(const platform::Value& cKontr, platform::Value& form_pl);
// DAJ_BANKI(@aBanki, @kolej_banki): the branch's accounts valid at _data_zakl, with slots.
bool daj_banki(platform::Value& aBanki, platform::Value& kolej_banki);

// DAJ_PRZ_KOR(xxx, yyy, @cPrzKor) / SPR_PRZ_KOR(...): the correction reason from the list.
bool daj_prz_kor(const platform::Value& xxx, const platform::Value& yyy, platform::Value& cPrzKor);
bool spr_prz_kor(const platform::Value& xxx, const platform::Value& yyy, platform::Value& cPrzKor);

}  // namespace documents
