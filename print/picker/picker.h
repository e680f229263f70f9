// The document picker and batch printing: the selection of stored documents by kind, period,
// customer and state, for the editors, the registers and the batch print.
#pragma once

#include "print/picker/selection_filter.h"
