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

void zap_dop_zam(const std::string&) {
    throw platform::RuntimeError("ZAP_DOP_ZAM", "the order processing is not built yet");
}
bool zrobzamwtorne(const std::string&, bool) {
    return false;
}

}  // namespace orders
