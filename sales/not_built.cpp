// The bodies of the sales services not built yet (declared in sales/sales.h); none at present.
#include "sales/sales.h"

namespace sales {}  // namespace sales
