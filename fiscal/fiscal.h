// The fiscal-printer services other areas use. Routines of the fiscal-printer driver, which is
// not built yet, are declared at the end, with their bodies in fiscal/not_built.cpp.
#pragma once

#include "platform/core/value.h"

#include "fiscal/devices.h"
#include "fiscal/fiscal_check.h"
#include "fiscal/fiscal_names.h"

namespace fiscal {

// _DFINIT(lFlag) (registered): opens the link to the fiscal printer; false (no driver).
bool _dfinit(bool flag);
// FDDRAWEROP(nDrawer, cText): opens the cash drawer; nothing without the driver.
void fddrawerop(int drawer);

// MULTISAY(nRow, nCol, aPieces): each piece {text, colour} written after the previous one on the
// row, converted with _P, in its colour (the current one when empty). Returns nil.
void multisay(int row, int col, const platform::Value& pieces);

// OK_NIP_PAR(): whether the active fiscal printer prints the buyer's NIP on a receipt; false
// (no driver).
bool ok_nip_par();

}  // namespace fiscal
