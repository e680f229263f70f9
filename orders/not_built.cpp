// The bodies of the order services not built yet (declared in orders/orders.h and
// orders/reservations/reservations.h).
#include "platform/core/not_built.h"
#include "orders/orders.h"
#include "orders/register/register.h"
#include "platform/toolkit/messages.h"

namespace orders {

// The ordered-goods statement is not built yet: the operator is told, nothing is printed.
void dr_tow_zam(const std::string&) {
    platform::tk::kom3(
        platform::Value("Zestawienie towaro`w zamo`wionych nie jest jeszcze doste`pne."), 0, 0, 3);
}

}  // namespace orders
