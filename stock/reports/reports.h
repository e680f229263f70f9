// The stock reports and maintenance runs of the goods register that other routines of the
// stock area share (the entries called from outside are declared in stock/stock.h).
#pragma once

#include <string>

#include "platform/core/value.h"

namespace stock {

// WYDR_NDB([porzadek]): writes the shortage printout to the open print device, walking the
// goods cards of the branch in STAN_MAG's order porzadek (4 when not a number). True.
bool wydr_ndb(const platform::Value& porzadek);

}  // namespace stock
