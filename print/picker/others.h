// What the batch print needs of its neighbours: the customer picker, the document print and the
// register's duplicate window. One copy of a document goes through a seam, so that the batch
// run can be checked without printing.
#pragma once

#include <string>

#include "documents/register/register.h"
#include "platform/core/seam.h"
#include "platform/core/value.h"
#include "print/engine/engine.h"
#include "sales/services/services.h"

namespace print {

// One copy of a document through its first or second format on the open print device
// (DRUK_FAKT with _odnosnik, ktory_rodz, jaka_cena, egz, @byl_kom3, odn_przes, lCzyDpl,
// nSeryjny, @__plik_cfg).
extern platform::Seam<void(const platform::Value& _odnosnik, int ktory_rodz,
                           const std::string& jaka_cena, int egz, platform::Value& byl_kom3,
                           const std::string& odn_przes, const platform::Value& lCzyDpl,
                           const platform::Value& nSeryjny, platform::Value* __plik_cfg)>
    batch_copy_printer;

}  // namespace print
