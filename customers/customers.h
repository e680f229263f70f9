// The customer register: the services other areas use. Services not built yet are declared
// here with their bodies in customers/not_built.cpp; each says it is not built.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace customers {

// F_SPKONTR(_ktora_grupa, skrot_kontrah, kod_kontrah, czy_dopuscic_pustego, ..., lCzyCenniki):
// the customer register over KONTRAHE; with the price-list flag its lower part switches
// (Ctrl+F7) between the customer's data and the window of the customer's price lists.
bool f_spkontr(const std::string& ktora_grupa, const std::string& skrot, const platform::Value& kod,
               bool czy_dopuscic_pustego, bool czy_cenniki);

}  // namespace customers
