// The bodies of the order services not built yet (declared in orders/orders.h).
#include "platform/core/not_built.h"
#include "orders/orders.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/core/memvar.h"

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

bool ok_rezerwacja(double, double, double zdj_ile, bool, int, bool) {
    platform::db::WorkArea* m = platform::db::areas().find("stan_mag");
    if (zdj_ile >= 0 || !m || !platform::db::field_value(*m, "blokada").as_log() ||
        platform::db::field_num(*m, "rezerwacja") <= 0)
        return true;
    throw platform::RuntimeError("OK_REZERWACJA", "the stock reservations are not built yet");
}
std::string daj_rez_poz() {
    const int decimals = static_cast<int>(platform::memvar::num("sp_ilosc"));
    return std::string(8 + (decimals >= 1 ? 1 + decimals : 0), ' ');
}
bool jm_ilosci(const std::string&) {
    throw platform::RuntimeError("JM_ILOSCI", "the quantities per unit are not built yet");
}
bool errorplik(const std::string&, bool, bool) {
    throw platform::RuntimeError("ERRORPLIK", "the order reservations are not built yet");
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
