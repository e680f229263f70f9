// The goods type of a new goods item that came from a data collector.
#pragma once

#include <string>

namespace exchange {

// KL_GRUPA(cTowar, cKod, _gr): the goods type of a new goods item that came from a data
// collector: the window "Nowy towar" with its code and barcode, then the type menu (services
// allowed); the chosen letter, or the proposal _gr ("m" when not given) when the menu is left.
std::string kl_grupa(const std::string& cTowar, const std::string& cKod,
                     const std::string& _gr = "m");

}  // namespace exchange
