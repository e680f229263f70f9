// The fiscal devices of the branch: their count, and the cash drawer of the fiscal printer.
#pragma once

#include "platform/core/value.h"

namespace fiscal {

// ILE_FISKAL(klucz): the FISK_URZ records of the current enterprise and branch whose device
// kind begins with klucz (an empty or non-text klucz: every device). FISK_URZ is opened shared
// for the count when it is not open; otherwise its order and record are as before. 0 when the
// table cannot be opened.
int ile_fiskal(const platform::Value& klucz);

// _dfSzuflady(z_menu): opens the cash drawer of the fiscal printer after the operator agrees;
// from the menu (true) only when a fiscal printer is configured and its driver starts.
void _dfszuflady(bool z_menu);

}  // namespace fiscal
