// The bodies of the fiscal routines not built yet (declared in fiscal/fiscal.h).
#include "fiscal/fiscal.h"

using namespace platform;

namespace fiscal {

// The fiscal device's price list is not built yet: nothing is sent.
void fc_dok2cennik(const std::string&, const Value&) {}

}  // namespace fiscal
