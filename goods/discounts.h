// Discounts of a sales line's goods: by goods group and by the customer's price lists.
#pragma once

#include "platform/core/value.h"

namespace goods {

// UPUST_GRUPY(): the group discount of the goods of the current TYMCZAS line: with sp_upust 4
// the goods' first group, with 2 its only group or the one the operator picks ("Wybierz
// grupe`"); 0 otherwise, for goods in no group, or after Esc. MATGRUPY and GRUPY are put back.
double upust_grupy();

// OK_UPUST(_upust): a group discount from 0 up to but not including 100 (else the message).
bool ok_upust(double upust);

// UPUST_INDYW(_kontrahent): the customer's discount on the price lists assigned to him that hold
// the goods card current in STAN_MAG (through one of its groups or directly); several lists are
// offered in "Wybierz cennik" unless sp_upust is 5 (the lowest list number then). CENKONTR is
// opened for the call when it is not open (a failure says so; 0).
double upust_indyw(const platform::Value& kontrahent);

}  // namespace goods
