// What the export runs over a selection share: the frame characters of their report and the
// check that asks before a run goes over every document.
#pragma once

#include "platform/core/memvar.h"
#include "platform/core/value.h"

namespace exchange {

// The frame characters of an export run's report (zn_poz, zn_pion, the corners, the junctions
// and the column separator zn_dz), declared as privates of the run: the single-line frame bytes
// of the DOS code pages when p_graf is on, plain ASCII otherwise.
void declare_frame_characters(platform::memvar::PrivateScope& scope);

// Neither a range (r_zakr_od and r_zakr_do) nor a mark (g_tab_ozn) limits the selection run.
bool run_unlimited();
// The opening lines of the question such a run asks before it goes over every document.
platform::Array unlimited_run_lines();

}  // namespace exchange
