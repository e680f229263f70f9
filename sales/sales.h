// The sales services other areas use. Services not built yet are declared at the end, with
// their bodies in sales/not_built.cpp.
#pragma once

#include "platform/core/seam.h"
#include "sales/document_chain.h"
#include "sales/driver.h"
#include "sales/item_services.h"
#include "sales/serial_reminder.h"
#include "sales/services/services.h"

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

// ADD_BLAD(task, place, description, number, lOk): an entry of the serial run's error log
// (baz_bledy): the task's line ("Ok", or "Nie wykonane" unless lOk), then the place and the
// description; true when recorded. Sets blad_byl_kom and blad_ok (0 recorded, 2 not).
bool add_blad(const platform::Value& zadanie, const platform::Value& miejsce,
              const platform::Value& opis, const platform::Value& numer = {},
              const platform::Value& ok = {});

// F_ZAL_ZAPL(cOdn, lZaplWart, cWykluczenia, lWczesniejsze, lZwroty): the paid amounts (or gross
// values) of the documents of the advance-invoice chain of cOdn. Not built yet: 0 (no earlier
// advances known).
double f_zal_zapl(const platform::Value& odn, const platform::Value& zapl_wart = {},
                  const platform::Value& wykluczenia = {}, const platform::Value& wczesniejsze = {},
                  const platform::Value& zwroty = {});
// FZ_SPR_STR(): false when the operator declines an advance invoice whose value does not exceed
// the earlier advances of its chain. Not built yet: true (no earlier advances known).
bool fz_spr_str();

}  // namespace sales
