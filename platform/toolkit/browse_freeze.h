// The highlight of the frozen columns of a browse's current row: the cells of the columns that
// stay in view when the operator pans take a colour of the browse's colour list, so the row
// stays marked by its leading columns whichever column the cursor is on. The mark lives on the
// screen only: the next drawing of the row (a move, a refresh) takes it away.
#pragma once

#include "platform/core/value.h"
#include "platform/toolkit/tbrowse.h"

namespace platform::tk {

// PODSWIETLPOZYCJEFREEZE(oBrowse, n): paints the frozen columns of the current row, as last
// drawn, in colour n of the browse's colour list (the separators between them keep theirs).
// Nothing for a browse without frozen columns or without a row.
void podswietlpozycjefreeze(TBrowse& b, int colour);
// ZGASPOZYCJEFREEZE(oBrowse[, n]): paints them back in colour n (the normal colour 1 when not
// given).
void zgaspozycjefreeze(TBrowse& b, int colour = 1);

}  // namespace platform::tk
