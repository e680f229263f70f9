// The bodies of the warehouse routines not built yet (declared in warehouse/warehouse.h). None at
// present.
#include "warehouse/warehouse.h"
