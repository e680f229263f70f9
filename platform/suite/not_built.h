// Suite services the program calls whose part of the suite is not built yet. Each is declared
// here with the least body that keeps the callers working (platform/suite/not_built.cpp, all in
// one place); the real body replaces it when its part comes.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/value.h"
#include "platform/suite/hidden_codes.h"

namespace platform::suite {

// DAJ_KONTRAH(cKind, x, y, lFlag): the customers picker behind a payer field; nil (nothing
// picked).
Value daj_kontrah(const Value& kind);

}  // namespace platform::suite
