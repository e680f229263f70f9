// The register of the fiscal devices of the branch and its screens (internal to fiscal/).
#pragma once

#include <string>

#include "platform/core/value.h"

namespace fiscal {

// _UFKONFIG(): the device register of the enterprise and branch.
void _ufkonfig();
// F_EDYTUJ(ckodUrz): the settings screen of a device (nil: a new one); F_EDYTUJ_P(ckodUrz): the
// settings of a fiscal printer; true when the record was written.
bool f_edytuj(const platform::Value& ckodUrz);
bool f_edytuj_p(const platform::Value& ckodUrz);
// OBS_FISK(): the device kind chosen from FISK_SLO ("" when the operator gave up).
std::string obs_fisk();
// GETTEXT(kodslo): the display name of a device kind, 19 characters.
std::string gettext(const std::string& kodslo);

}  // namespace fiscal

namespace fiscal {

// _UFSTAWKI(): the fiscal rate of each active VAT rate for a device kind, edited and saved.
void _ufstawki();

}  // namespace fiscal
