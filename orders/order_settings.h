// The order-processing settings of the current enterprise and branch (tab_par_zam).
#pragma once

#include <string>

#include "platform/core/value.h"

namespace orders {

// INI_TAB_PAR(): loads the ten settings from the ".MEN" array file of the enterprise and
// branch when it exists and can be read, completes and repairs them, else takes the defaults.
// True.
bool ini_tab_par();
// The settings as loaded (an array of ten values; empty before the first load).
const platform::Value& tab_par_zam();
// The file: PRZEDS_PATH(p_przds, .F.) + _KAT_MEM() + "\SP" + enterprise (blanks as "_") +
// branch + ".MEN".
std::string order_settings_file();

}  // namespace orders
