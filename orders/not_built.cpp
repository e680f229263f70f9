// The bodies of the order services not built yet (declared in orders/orders.h).
#include "orders/orders.h"

namespace orders {

void dodat2dok(const platform::Value&) {}

void stczapzlec(const platform::Value&, const platform::Value&) {}

void ed_dod_tow() {
    throw platform::RuntimeError("ED_DOD_TOW", "the orders register is not built yet");
}
void ed_d_tow_pelu(bool) {
    throw platform::RuntimeError("ED_D_TOW_PELU", "the orders register is not built yet");
}
void ed_blok_zam() {
    throw platform::RuntimeError("ED_BLOK_ZAM", "the stock reservations are not built yet");
}
void shrezerw() {
    throw platform::RuntimeError("SHREZERW", "the stock reservations are not built yet");
}

bool errorplik(const std::string&, bool, bool) {
    throw platform::RuntimeError("ERRORPLIK", "the order reservations are not built yet");
}

}  // namespace orders
