// The fiscal-printer services other areas use. Routines of the fiscal-printer driver, which is
// not built yet, are declared at the end, with their bodies in fiscal/not_built.cpp.
#pragma once

#include "fiscal/devices.h"
#include "fiscal/fiscal_check.h"
#include "fiscal/fiscal_names.h"

namespace fiscal {

// _DFINIT(lFlag) (registered): opens the link to the fiscal printer; false (no driver).
bool _dfinit(bool flag);
// FDDRAWEROP(nDrawer, cText): opens the cash drawer; nothing without the driver.
void fddrawerop(int drawer);

// OK_NIP_PAR(): whether the active fiscal printer prints the buyer's NIP on a receipt; false.
bool ok_nip_par();
// MULTISAY(row, col, aPieces): texts written one after another, each {text, colour}.
void multisay(int row, int col, const platform::Value& pieces);
// SHOW_Z_KASY(): the values read from the cash register for the lines of TYMCZAS; raises.
void show_z_kasy();

}  // namespace fiscal
