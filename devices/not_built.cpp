// Routines of the devices area whose subsystems are not built yet: each gives the neutral answer
// its callers rely on or raises not_built, so no caller takes it for a result.
#include "platform/core/not_built.h"
#include "devices/vansales/vansales.h"

namespace devices::vansales {}  // namespace devices::vansales
