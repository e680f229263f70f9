// The fiscal-printer services other areas use. Routines of the fiscal-printer driver, which is
// not built yet, are declared at the end, with their bodies in fiscal/not_built.cpp.
#pragma once

#include "platform/core/seam.h"

#include "fiscal/devices.h"
#include "fiscal/fiscal_check.h"
#include "fiscal/fiscal_names.h"

#include <string>

namespace fiscal {

// _DFINIT(lFlag) (registered): opens the link to the fiscal printer; false (no driver).
bool _dfinit(bool flag);
// FDDRAWEROP(nDrawer, cText): opens the cash drawer; nothing without the driver.
void fddrawerop(int drawer);
// _DFSYMBOL(): the type symbol of the configured fiscal printer; "" (none configured).
std::string _dfsymbol();
// _DFPARAG(): the fiscal receipt: the sales editor in receipt mode and the printout. Not built:
// raise.
extern platform::Seam<void()> _dfparag;

}  // namespace fiscal
