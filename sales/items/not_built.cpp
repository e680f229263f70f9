// The bodies of the routines of the other sales subsystems that the item editor calls
// (declared in sales/items/others.h). Each gives the neutral answer its caller allows, or says
// that it is not built yet.
#include "platform/core/not_built.h"
#include "platform/core/memvar.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/toolkit/browse_db.h"
#include "sales/items/others.h"

using namespace platform;

namespace sales {

}  // namespace sales
