// The posting services other areas use. Services not built yet are declared at the end, with
// their bodies in posting/not_built.cpp.
#pragma once

#include <string>

#include "platform/core/value.h"
#include "posting/event_description.h"

namespace posting {

// JAKI_OPIS(@cOpis): the choice of an event description: the descriptions of the table OPIS
// in a pick list, starting on the current one; Esc keeps it.
platform::Value jaki_opis(const platform::Value& current);
// DAJ_SZCZ(): the detailed description that goes with it: osp_szcz, "" when it is no text.
platform::Value daj_szcz();

// PRZYGKTOW(cKier, @acKwoty): the amounts of the document per goods account for
// finance-accounting. Not built yet: an error.
bool przygktow(const std::string& kier, platform::Value& ackwoty);

}  // namespace posting
