// Routines of the stock area whose subsystems are not built yet. Each body says so by raising
// a runtime error that names the routine; the real body replaces it here when the subsystem
// comes. Nothing answers in place of a missing routine.
#include "platform/core/value.h"
#include "stock/stock.h"

using platform::RuntimeError;

namespace stock {

// (none at present)

}  // namespace stock
