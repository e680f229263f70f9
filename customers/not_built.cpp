// The bodies of the customer-register services not built yet (declared in customers.h).
#include "customers/customers.h"

namespace customers {

bool f_spkontr(const std::string&, const std::string&, const platform::Value&, bool, bool) {
    throw platform::RuntimeError("F_SPKONTR", "the customer register is not built yet");
}

}  // namespace customers
