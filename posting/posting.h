// The posting services other areas use. Services not built yet are declared at the end, with
// their bodies in posting/not_built.cpp.
#pragma once

#include <string>

#include "platform/core/value.h"
#include "posting/event_description.h"

namespace posting {

// PRZYGKTOW(cKier, @acKwoty): the amounts of the document per goods account for
// finance-accounting. Not built yet: an error.
bool przygktow(const std::string& kier, platform::Value& ackwoty);

}  // namespace posting
