// The exchange services other areas use: the settings of the exchange files.
#pragma once

#include "exchange/settings_loaders.h"

#include <string>

namespace exchange {

// The settings of every exchange, loaded for the enterprise and branch of the run (XML_INI,
// PCM_INI, VAR_INI, FINI_XML, FINI_IMP in that order).
void load_settings();

// KL_GRUPA(cTowar, cKod, _gr): the goods type of a new goods item that came from a data
// collector: the window "Nowy towar" with its code and barcode, then the type menu (services
// allowed); the chosen letter, or the proposal _gr ("m" when not given) when the menu is left.
std::string kl_grupa(const std::string& cTowar, const std::string& cKod,
                     const std::string& _gr = "m");

}  // namespace exchange
