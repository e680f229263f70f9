// Routines of other parts of the sales and print subsystems that the register calls. Their
// bodies, until those parts come, are in documents/register/not_built.cpp.
#pragma once

#include "platform/core/seam.h"

namespace print {

// owner: print/picker
// DRUK(l1_kopii, l2_kopii): the batch print of the documents chosen by the caller's private
// emission variables on the open output device (l1_kopii copies in the first print form,
// l2_kopii in the second); clears NAGLOWEK's filter and scopes before it returns.
extern platform::Seam<void(int l1_kopii, int l2_kopii)> druk;

}  // namespace print
