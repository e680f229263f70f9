// The bodies of the order services not built yet (declared in orders/orders.h).
#include "orders/orders.h"

namespace orders {

void dodat2dok(const platform::Value&) {}

void stczapzlec(const platform::Value&, const platform::Value&) {}

}  // namespace orders
