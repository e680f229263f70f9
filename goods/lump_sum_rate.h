// The lump-sum rate field of a goods item: its check and its pick list.
#pragma once

#include "platform/core/value.h"

namespace goods {

// OK_RYCZ(@nr_rycz, zchangemat, czy_valid): works on the field being edited (the rate in
// percent). As a check (czy_valid) a rate of the list of rates valid in the year of pik_data
// is accepted and nr_rycz gets its code (0 no rate, 0.1 the library's code 0, else the code);
// before 2021 a rate outside the list is accepted from the goods card (zchangemat) with code 0.
// Otherwise the list " Wybierz stawke` " opens below the field; a choice writes the rate into
// the field. Esc refuses; from 2021 on without the lump-sum register every value is refused.
bool ok_rycz(platform::Value& nr_rycz, bool zchangemat, bool czy_valid);

}  // namespace goods
