// Whether fiscal work may go on: price history kept, the operator's right, a device configured.
#pragma once

#include "platform/core/value.h"

namespace fiscal {

// OK_FISKAL(nr_blokady, klucz): false with its message when the stock register keeps no price
// history (sp_ceny), false when BLOKADA(nr_blokady) bars the operator, false with a message
// naming the device family when klucz is a text and no device of that kind is configured for
// the enterprise and branch; true otherwise.
bool ok_fiskal(const platform::Value& nr_blokady, const platform::Value& klucz);

}  // namespace fiscal
