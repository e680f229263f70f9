// The bodies of the fiscal routines not built yet (declared in fiscal/fiscal.h).
#include "fiscal/fiscal.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace fiscal {

bool fiskopak(Value&) {
    tk::kom3(Value::array({Value("Paragon zwrotu opakowan` nie jest jeszcze doste`pny.")}), 0, 0,
             3);
    return false;
}

// The fiscal device's price list is not built yet: nothing is sent.
void fc_dok2cennik(const std::string&, const Value&) {}

}  // namespace fiscal
