// The frame characters of an export run's report (zn_poz, zn_pion, the corners, the junctions
// and the column separator zn_dz), declared as privates of the run: the single-line frame bytes
// of the DOS code pages when p_graf is on, plain ASCII otherwise.
#pragma once

#include "platform/core/memvar.h"

namespace exchange {

void declare_frame_characters(platform::memvar::PrivateScope& scope);

}  // namespace exchange
