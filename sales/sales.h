// The sales services other areas use. Services not built yet are declared at the end, with
// their bodies in sales/not_built.cpp.
#pragma once

#include "platform/core/seam.h"
#include "sales/document_chain.h"
#include "sales/driver.h"
#include "sales/item_services.h"
#include "sales/serial_reminder.h"

namespace sales {

// S_OK_ZWROT(ile_dod): on a correction document (_faktura 11) the quantity of the goods of the
// current TYMCZAS line (plus *ile_dod) does not exceed that of the corrected document; else
// the operator lowers it to the maximum or the check fails. True on any other document.
bool s_ok_zwrot(double* ile_dod = nullptr);

// ZAMK_C_ZAL(x, x, x, x, lFlag, lKom) (registered): whether the chain of advance invoices of the
// current document is closed; false (not known to be closed).
extern platform::Seam<bool(bool komunikat)> zamk_c_zal;

}  // namespace sales
