// Routines of the neighbouring sales, register and print subsystems that these services call.
// Their bodies are in not_built.cpp until those subsystems are in place.
#pragma once

#include <string>

#include "platform/core/value.h"
#include "sales/rules/rules.h"
#include "print/engine/engine.h"
#include "documents/register/register.h"

namespace documents {

}  // namespace documents

namespace print {

}  // namespace print

namespace sales {

}  // namespace sales

namespace sales {

}  // namespace sales

namespace sales {

}  // namespace sales

namespace sales {

}  // namespace sales

namespace documents {

}  // namespace documents

namespace sales {

// owner: sales/items
// ED_POZ(przeglad, ten_klawisz, lKwPod): the edit of the current line of the item browse; with
// lKwPod the VAT-amount column is open for editing.
void ed_poz(const platform::Value& przeglad, const platform::Value& ten_klawisz, bool kw_pod);

// owner: sales/items
// GDZIE_(przeglad): the browse cursor moved to the column where editing goes on.
void gdzie_(const platform::Value& przeglad);

}  // namespace sales
