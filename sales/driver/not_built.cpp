// The bodies of the routines of other sales subsystems the driver calls (declared in
// sales/driver/others.h), until their own subsystems replace them.
#include <string>

#include "documents/numbering.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/core/value.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/numbering/numbering.h"
#include "sales/driver/others.h"

using platform::RuntimeError;
using platform::Value;

namespace sales {}  // namespace sales
