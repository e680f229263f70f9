// Parameter screen 1: "Parametry systemowe".
#pragma once

#include "platform/core/value.h"

namespace app::params {

// ED_PAR1(): the screen; a change of the stock-register mode rewrites STAN_MAG (PAR_MAG)
// before the new mode is committed and the set saved. Returns true.
bool ed_par1();
// OK_FORM_SKR(pp_pict): the check of the goods short-code picture; shows its own message.
bool ok_form_skr(const platform::Value& pp_pict);

}  // namespace app::params
