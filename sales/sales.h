// The sales services other areas use. Services not built yet are declared at the end, with
// their bodies in sales/not_built.cpp.
#pragma once

#include "platform/core/seam.h"
#include "sales/document_chain.h"
#include "sales/driver.h"
#include "sales/driver/driver.h"
#include "sales/item_services.h"
#include "sales/serial_errors.h"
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

// NAGL_SERYJNY(): the header of a document issued automatically by a serial task, filled from
// the task's model document and numbered; true when it is ready. Not built (raises).
bool nagl_seryjny();

}  // namespace sales
