// The batch print as the register hands it the chosen document: a seam, so that the register's
// printing can be checked without a print device.
#pragma once

#include "platform/core/seam.h"

namespace documents {

// DRUK(l1_kopii, l2_kopii) of the batch print: the documents chosen by the caller's private
// emission variables on the open output device, l1_kopii copies in the first print form and
// l2_kopii in the second.
extern platform::Seam<void(int l1_kopii, int l2_kopii)> register_batch_print;

}  // namespace documents
