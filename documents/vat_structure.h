// Changes of a document's VAT structure in place: the sign change of a correction (ZMIEN_ZNAK)
// and the conversion of the per-rate sums by an exchange rate (PRZEL_STAWKI).
#pragma once

#include "platform/core/value.h"

namespace documents {

// ZMIEN_ZNAK(mnoznik, @n_u, @v_u, @n_p, @v_p, @n_m, @v_m, @n_h, @v_h, @n_w, @v_w): items 1 and 2
// of every entry of the rate-sum table and the ten category totals multiplied by the factor
// (-1 when it is not a number); nothing is rounded. Always true.
bool zmien_znak(const platform::Value& mnoznik, platform::Value& n_u, platform::Value& v_u,
                platform::Value& n_p, platform::Value& v_p, platform::Value& n_m,
                platform::Value& v_m, platform::Value& n_h, platform::Value& v_h,
                platform::Value& n_w, platform::Value& v_w);

// PRZEL_STAWKI(mnoznik, operacja, lNetto, aSt): every entry converted ("/" divides, anything
// else multiplies) and rounded to whole grosze; net-based converts net and VAT, gross-based
// converts gross and VAT and lets the net take the difference. With an array aSt that array
// is changed and the rate-sum table left alone. Always true.
bool przel_stawki(double mnoznik, const platform::Value& operacja, bool lNetto,
                  platform::Value* aSt = nullptr);

}  // namespace documents
