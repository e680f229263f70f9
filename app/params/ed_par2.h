// Parameter screen 2: " Parametry magazyno`w 1 ".
#pragma once

#include "platform/core/value.h"

namespace app::params {

// ED_PAR2(): the screen; confirmed, it commits the rows and the snapshot schedule and saves
// the set. Returns true.
bool ed_par2();
// OK_CZ_OCZ(ss_cz_ocz): the reader's waiting time must lie in 0.01 .. 9.99.
bool ok_cz_ocz(const platform::Value& ss_cz_ocz);

}  // namespace app::params
