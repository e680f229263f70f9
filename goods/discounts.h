// Discounts of a sales line's goods by goods group; the customer's discount from price lists
// lives with the price lists.
#pragma once

#include "goods/groups/groups.h"
#include "goods/pricelists/pricelists.h"
#include "platform/core/value.h"

namespace goods {

// The group discount (UPUST_GRUPY, OK_UPUST) is declared with the goods groups.

// UPUST_INDYW(_kontrahent): the customer's discount from the price lists.
using pricelists::upust_indyw;

}  // namespace goods
