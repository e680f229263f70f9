// The sales services other areas use. Services not built yet are declared at the end, with
// their bodies in sales/not_built.cpp.
#pragma once

#include "platform/core/seam.h"
#include "sales/document_chain.h"
#include "sales/driver.h"
#include "sales/item_services.h"
#include "sales/serial_reminder.h"

namespace sales {

// ZAMK_C_ZAL(x, x, x, x, lFlag, lKom) (registered): whether the chain of advance invoices of the
// current document is closed; false (not known to be closed).
extern platform::Seam<bool(bool komunikat)> zamk_c_zal;

}  // namespace sales
