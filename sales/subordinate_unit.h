// The parent of a subordinate unit's customer made the document's main customer.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace exchange {

// KNT4PODM3(cChosen, @cMain, @cMainShort, @cThird, @cThirdShort, @cRole, nRow, nCol): the
// chosen customer's parent made the document's main customer, the chosen one its payer with the
// chosen one's role (KONTRAHE podrzedny 2: always; 1: the operator is asked). Always true.
bool knt4podm3(const platform::Value& wybrany, platform::Value& kontrahent, platform::Value& skrot,
               platform::Value& platnik, platform::Value& skr_plat, platform::Value& rola_plat,
               const platform::Value& row = {}, const platform::Value& col = {});

// The payer a subordinate unit's choice made of a unit of the customer `previous`, dropped (no
// payer, no role) once the document's customer is another than that unit's parent: the unit of
// an earlier customer is no third party of this customer's document.
void drop_unit_of_earlier_customer(const std::string& previous, const platform::Value& kontrahent,
                                   platform::Value& platnik, platform::Value& skr_plat,
                                   platform::Value& rola_plat);

}  // namespace exchange
