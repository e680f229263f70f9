// The bodies of the tax services not built yet (declared in tax/tax.h).
#include "platform/core/not_built.h"
#include "platform/core/numfmt.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "tax/tax.h"

using namespace platform;

namespace tax {

bool tpozyksef_shpozy(const Value&) {
    not_built("TPOZYKSEF");
}

}  // namespace tax
