// The routines of the areas above that the customer register calls: each a hook under the
// routine's own name, installed by its area at start-up (platform/core/hook.h): the packaging
// balances of the highlighted customer (packaging/packaging.h), installed by packaging.
#pragma once

#include <string>

#include "platform/core/hook.h"
#include "platform/core/value.h"

namespace customers::above {

// INISHKOPAK(kontrahent), FRESHSHKOPAK(przeglad, kontrahent), SHKOPAK(przeglad, kontrahent,
// uwagi), CLSHKOPAK(przeglad): the pane of the customer's packaging balances: made, pointed at
// another customer, given the keyboard, closed.
extern platform::Hook<platform::Value(const std::string& kontrahent)> inishkopak;
extern platform::Hook<void(const platform::Value& przeglad, const std::string& kontrahent)>
    freshshkopak;
extern platform::Hook<void(const platform::Value& przeglad, const std::string& kontrahent,
                           bool uwagi)>
    shkopak;
extern platform::Hook<void(const platform::Value& przeglad)> clshkopak;
// GG_WER_KOP(): the printout of the customer's packaging balance.
extern platform::Hook<void()> gg_wer_kop;
// OPAKUKONTR(): the packaging turnover of the customer.
extern platform::Hook<void()> opakukontr;

}  // namespace customers::above
