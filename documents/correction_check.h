// The quantity check of a correction line: a correction cannot give back more of a goods item
// than the corrected document holds.
#pragma once

namespace sales {

// S_OK_ZWROT(@ile_dod): for a correction (_faktura 11), whether the work table's lines of the
// current line's goods (with ile_dod, the quantity about to be added) stay within the corrected
// document's items; when they do not, the operator may take the largest quantity instead (the
// line's quantity, or ile_dod, lowered by the excess). True for any other document.
bool s_ok_zwrot(double* ile_dod = nullptr);

}  // namespace sales
