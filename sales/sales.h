// The sales services other areas use. Services not built yet are declared at the end, with
// their bodies in sales/not_built.cpp.
#pragma once

#include "platform/core/seam.h"
#include "sales/document_chain.h"
#include "sales/driver.h"
#include "sales/item_services.h"
#include "sales/items/items.h"
#include "sales/serial_reminder.h"

namespace sales {

// S_OK_ZWROT(ile_dod): on a correction document (_faktura 11) the quantity of the goods of the
// current TYMCZAS line (plus *ile_dod) does not exceed that of the corrected document; else
// the operator lowers it to the maximum or the check fails. True on any other document.
bool s_ok_zwrot(double* ile_dod = nullptr);

// ZAMK_C_ZAL(x, x, x, x, lFlag, lKom) (registered): whether the chain of advance invoices of the
// current document is closed; false (not known to be closed).
extern platform::Seam<bool(bool komunikat)> zamk_c_zal;

// _OBLICZ(_pole, czy_nowe_bon, czy_wyswietlac, ZnanaCena): the values of the current item of
// TYMCZAS worked out again after its field _pole changed; for now only the change of its rate
// (6): the VAT at the item's rate or OSS rate from its net value (net prices) or split off its
// gross value (gross prices), then the document's running VAT summary with the item's previous
// contribution in tab_fast. Always true.
bool _oblicz(const platform::Value& pole, const platform::Value& czy_nowe_bon = {},
             const platform::Value& czy_wyswietlac = {}, const platform::Value& znana_cena = {});

// Advance-invoice chains. UST_DOKAKT(cOdnZal, @cOdnList, @nKwZwrotu): which chain document
// updates stock and the advance to return on a correction; false meanwhile. POK_CIAG_ZAL(cOdn,
// aDok, nWart): the chain of advance invoices with the edited document; raises meanwhile.
bool ust_dokakt(const platform::Value& f_odn_zal, platform::Value& odn_list,
                platform::Value& f_kw_zwrotu);
void pok_ciag_zal(const platform::Value& odnosnik, const platform::Value& dokument, double wartosc);

// Delivery documents from dated items. DST_OK_DATA(@dData) / DST_WHEN_DATA(): the check and the
// permission of a line's delivery date (accepted meanwhile); DATA_BIEZ(nCol): today's date into
// the delivery-date field; MA_REJESTR(cDok): the kind keeps a VAT register (false meanwhile);
// WYSW_D_DOST(lParagon): the header's delivery date shown again (nothing meanwhile).
bool dst_ok_data(platform::Value& data);
bool dst_when_data();
void data_biez(int kolumna);
bool ma_rejestr(const std::string& dokument);
void wysw_d_dost(bool czy_parag);

}  // namespace sales
