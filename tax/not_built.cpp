// The bodies of the tax services not built yet (declared in tax/tax.h).
#include "platform/core/not_built.h"
#include "tax/tax.h"

namespace tax {}  // namespace tax
