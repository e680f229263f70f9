// The fiscal printer's state of this process (internal to the printer routines).
#pragma once

#include <string>

namespace fiscal::printer_state {

// 0 not initialised, 1 initialised, 2 the last initialisation failed.
int& ok();
// The code of the printer chosen at the last initialisation.
std::string& kodurz();

}  // namespace fiscal::printer_state
