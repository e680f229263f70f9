// The register of VAT-exemption reasons (the table PRZ_ZWOL, alias prz_zwol): the display texts
// of a reason, its record editor and the deletion check. The register window and the reason of
// a stored document are declared in tax/tax.h.
//
// A reason has exactly one legal basis: a statutory one (przepis 1 to 3, both texts blank), or
// a provision of the directive, or another basis (przepis 0 and exactly one text filled). The
// reason with the key of six blanks stands for no reason and has none. Keys are numbers right-
// aligned in six characters, made under a lock of the whole table, never reused.
#pragma once

#include <string>
#include <vector>

namespace tax {

// The option list of the statutory basis: element 1 (index 0) is 67 blanks, elements 2 to 4
// the three statutory texts in screen form, each padded to 67 characters.
const std::vector<std::string>& przepis_options();

// WYSW_PRZEPIS(): the display text of the current reason's basis, trimmed; empty for the
// blank reason.
std::string wysw_przepis();
// WYSW_OPISY(): the labels of the details window (rows 15, 17, 19).
bool wysw_opisy();
// WYSW_DANE(): the current reason's values under the labels (rows 16, 18, 20).
bool wysw_dane();
// ED_PRZ_ZWOL(lNowy): edits a new reason or the current one in the details window; true when
// it was saved (after a new one the table stands on it).
bool ed_prz_zwol(bool nowy);
// OK_DEL_PRZ(): whether the current reason may be deleted (asks the operator).
bool ok_del_prz();

// The key a new reason gets: one more than the highest key in the table, deleted records
// included, so that a key a document may still hold is never given again.
std::string next_reason_key();

}  // namespace tax
