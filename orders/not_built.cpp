// The bodies of the order services not built yet (declared in orders/orders.h and
// orders/reservations/reservations.h).
#include "platform/core/not_built.h"
#include "orders/orders.h"

namespace orders {

bool tow_kontr0(const std::string&) {
    platform::not_built("TOW_KONTR0");
}
// The supplier platform's order file is not built yet: no file is offered.
void zamow2plik(const std::string&) {}

}  // namespace orders
