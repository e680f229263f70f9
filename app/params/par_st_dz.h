// The stock-snapshot schedule: the row action of the snapshot row of warehouse parameters
// screen 1 and the schedule window.
#pragma once

#include "platform/core/value.h"

namespace app::params {

// PAR_STDZ_1(): after an edit of the snapshot row (zmienna: 1 none, 2 after a question, 3
// automatic) opens the schedule window on p_st_2 / p_st_3, or resets them for "none". Does
// nothing while fields are only drawn. Returns true.
bool par_stdz_1();
// PAR_ST_DZ(@ss_st_2, @ss_st_3): the period (1 daily, 2 weekly, 3 monthly) and the day; on
// any exit but Esc the arguments take the edited values. Returns true.
bool par_st_dz(platform::Value& ss_st_2, platform::Value& ss_st_3);

}  // namespace app::params
