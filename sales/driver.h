// The sales document driver's entry FAKTURA, behind a seam so that tests of its callers can
// stand in for the run (sales/driver/driver.h holds the run and the save).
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
