// Discounts of a sales line's goods by goods group; the customer's discount from price lists
// lives with the price lists.
#pragma once

#include "goods/pricelists/pricelists.h"
#include "platform/core/value.h"

namespace goods {

// UPUST_GRUPY(): the group discount of the goods of the current TYMCZAS line: with sp_upust 4
// the goods' first group, with 2 its only group or the one the operator picks ("Wybierz
// grupe`"); 0 otherwise, for goods in no group, or after Esc. MATGRUPY and GRUPY are put back.
double upust_grupy();

// OK_UPUST(_upust): a group discount from 0 up to but not including 100 (else the message).
bool ok_upust(double upust);

// UPUST_INDYW(_kontrahent): the customer's discount from the price lists.
using pricelists::upust_indyw;

}  // namespace goods
