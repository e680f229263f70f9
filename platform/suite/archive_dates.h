// The date of the archived customer or branch data a document refers to. A document keeps the
// day whose data it prints (the customer's and the branch's, which the archive of earlier
// versions gives for any day); normally that day follows the document's date, and the operator
// may instead tie the document to one of the earlier versions.
#pragma once

#include "platform/core/value.h"

namespace platform::suite {

// ARCH_DAT_K(cKontr, dData, @dDataKont, lZm): a list of the customer's versions: "the data on
// the document's date" and each archived version with the last day it was valid. The choice
// sets dDataKont (the document's date, or the last day of that version) and gives whether the
// day follows the document's date from now on (true for the first row, false for a version);
// Esc, a document without a customer or a customer without archived versions keep both.
Value arch_dat_k(const Value& kontrahent, const Value& data, Value& data_kont, const Value& zm);
// ARCH_DAT_Z(dData, @dDataZakl, lZm): the same over the versions of the current branch.
Value arch_dat_z(const Value& data, Value& data_zakl, const Value& zm);

}  // namespace platform::suite
