// The VAT month of the suite's monthly VAT sums: whether an edited document may be written to
// the register again (OK_VV_ZAMK), and the split-payment mark of a period (SPLPAY2VAT).
#pragma once

#include "platform/core/value.h"

namespace platform::suite {
class PostingUndo;
}

namespace documents {

// OK_VV_ZAMK(_odnosnik, _old_d_dok): false after the message when the month of the document's
// date before the edit is closed (status 2), the operator's answer when it was computed
// (status 1), else true. Looks at nothing unless the header and its register entry exist.
bool ok_vv_zamk(const platform::Value& odnosnik, const platform::Value& old_d_dok);

// SPLPAY2VAT(_odnosnik, odblokowac): marks the VAT period (the quarter's last month for a
// quarterly settling enterprise) of a sales document as holding a split-payment document.
// True when the period's record carries the mark afterwards. A posting passes its undo log so
// that the mark goes back with it when the posting fails.
bool splpay2vat(const platform::Value& odnosnik, bool odblokowac = false,
                platform::suite::PostingUndo* undo = nullptr);

}  // namespace documents
