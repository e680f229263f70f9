// The posting services other areas use. Services not built yet are declared at the end, with
// their bodies in posting/not_built.cpp.
#pragma once

#include <string>

#include "platform/core/value.h"
#include "documents/event_description.h"
#include "posting/runs/runs.h"
#include "posting/statements/statements.h"

namespace posting {

// The choice of an event description (JAKI_OPIS) and its detailed text (DAJ_SZCZ) are the
// suite library's: see platform/suite/dict/dict.h.

// PRZYGKTOW(cKier, @acKwoty): the amounts of the document NAGLOWEK stands on per goods account
// (MATKONTA) added to the list for finance-accounting; cKier is not read (the document's kind
// gives the operation). False when the kind or the line numbered 1 is missing, or when a
// line's accounts are missing.
bool przygktow(const std::string& kier, platform::Value& ackwoty);

}  // namespace posting
