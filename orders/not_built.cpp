// The bodies of the order services not built yet (declared in orders/orders.h).
#include "platform/core/not_built.h"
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
void shrezerw() {
    throw platform::RuntimeError("SHREZERW", "the stock reservations are not built yet");
}

bool jm_ilosci(const std::string&) {
    throw platform::RuntimeError("JM_ILOSCI", "the quantities per unit are not built yet");
}
// The reservation editor is not built yet: the reservations stand as the order's save or the
// goods item's records give them, as for an operator not entitled to change them.
bool rezerwacja(int, const platform::Value&, const platform::Value&) {
    return true;
}
void zap_dop_zam(const std::string&) {
    throw platform::RuntimeError("ZAP_DOP_ZAM", "the order processing is not built yet");
}
bool zrobzamwtorne(const std::string&, bool) {
    return false;
}

bool wpisz_zlecenie() {
    platform::not_built("WPISZ_ZLECENIE");
}

}  // namespace orders
