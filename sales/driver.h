// The sales document driver. Until the driver's editors are in place this entry keeps the
// driver's call (its parameters declared as privates under their names, as the callers and
// the routines they reach expect) and tells the operator that the work is not available yet.
#pragma once

#include "platform/core/seam.h"
#include "platform/expr/registry.h"

namespace sales {

// FAKTURA(_faktura, @odn_fisk, czy_kasa, @kontr, nSeryjny, cOdnSer, lWydrSer, cStcNrZlec,
// dStcData, opisbledu, aLustrzane, jeszcze_raz, cPlikWHOKNA, GTU_z_OK, nKolektor): byl_zapis,
// true when the document was saved. Arguments passed by reference get back what the driver
// puts into its parameters of the same name.
extern platform::Seam<bool(platform::expr::Args& args)> faktura;

}  // namespace sales
