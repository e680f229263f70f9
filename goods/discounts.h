// Discounts of a sales line's goods: by goods group and by the customer's price lists.
#pragma once

#include "goods/groups/groups.h"
#include "platform/core/value.h"

namespace goods {

// The group discount (UPUST_GRUPY, OK_UPUST) is declared with the goods groups.

// UPUST_INDYW(_kontrahent): the customer's discount on the price lists assigned to him that hold
// the goods card current in STAN_MAG (through one of its groups or directly); several lists are
// offered in "Wybierz cennik" unless sp_upust is 5 (the lowest list number then). CENKONTR is
// opened for the call when it is not open (a failure says so; 0).
double upust_indyw(const platform::Value& kontrahent);

}  // namespace goods
