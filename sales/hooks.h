// The routines of the areas above sales that sales calls: each a hook under the routine's own
// name, installed by the routine's area at start-up (platform/core/hook.h): the number entry of a
// document to choose (print/picker/picker.h), installed by print; the order files read into a
// sales document (exchange/exchange.h), installed by exchange; the goods accounts of a posting
// (posting/posting.h), installed by posting.
#pragma once

#include <string>

#include "platform/core/hook.h"
#include "platform/core/value.h"
#include "platform/expr/registry.h"

namespace sales::above {

// SPR_NR(...): the number of a document entered and checked, the document chosen.
extern platform::Hook<bool(platform::expr::Args& args)> spr_nr;
// WH_POZZAM(@opisbledu, plik): the lines of a window order file; STC_POZZAM(@opisbledu,
// nr_zlec): the lines of a joinery order; both read into TYMCZAS.
extern platform::Hook<bool(platform::Value& opisbledu, const platform::Value& plik)> wh_pozzam;
extern platform::Hook<bool(platform::Value& opisbledu, const platform::Value& nr_zlec)> stc_pozzam;
// PRZYGKTOW(kier, @ackwoty): the amounts of a document by the accounts of its goods.
extern platform::Hook<bool(const std::string& kier, platform::Value& ackwoty)> przygktow;

}  // namespace sales::above
