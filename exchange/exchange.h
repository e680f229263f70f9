// The exchange services other areas use: the settings of the exchange files.
#pragma once

#include "exchange/settings_loaders.h"

namespace exchange {

// The settings of every exchange, loaded for the enterprise and branch of the run (XML_INI,
// PCM_INI, VAR_INI, FINI_XML, FINI_IMP in that order).
void load_settings();

}  // namespace exchange
