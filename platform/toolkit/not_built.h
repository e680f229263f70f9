// Toolkit services the program calls whose part of the toolkit is not built yet, with the least
// body that keeps the callers working (platform/toolkit/not_built.cpp, all in one place); the
// real body replaces each when its part comes.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace platform::tk {

// ARYREAD(cFile, @aArray) (registered): an array saved to a file; false (nothing read).
bool aryread(const std::string& file, Value& out);

}  // namespace platform::tk
