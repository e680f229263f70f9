// SUMY_ST([lOss]): the per-rate VAT summary of the rate-sum table as printed lines: one line per
// rate whose sums are not all 0, in rate order, with the rate's description and its net, VAT
// and gross amounts (each right-aligned in 17 characters by the value picture), then a line of
// the totals. With lOss the lines carry the one-stop-shop country in force.
#pragma once

#include "platform/core/value.h"

namespace platform::suite {

Value sumy_st(bool oss = false);

}  // namespace platform::suite
