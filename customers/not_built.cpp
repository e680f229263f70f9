// The body of the register's service not built yet (declared in customers/customers.h): the
// printed packaging settlement. It raises a runtime error that names the routine.
#include "customers/customers.h"

using platform::RuntimeError;

namespace customers {

void gg_kntopak(const std::string&) {
    throw RuntimeError("GG_KNTOPAK", "the packaging settlement printout is not built yet");
}

}  // namespace customers
