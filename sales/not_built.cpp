// The bodies of the sales services not built yet (declared in sales/sales.h).
#include "platform/core/not_built.h"
#include "platform/expr/registry.h"
#include "sales/sales.h"

using namespace platform;

namespace sales {

namespace {
bool zamk_c_zal_not_built(bool) {
    return false;
}
}  // namespace
Seam<bool(bool)> zamk_c_zal{&zamk_c_zal_not_built};

bool poz_par_zal(const std::string&, const std::string&, double) {
    not_built("POZ_PAR_ZAL");
}

void f_poprzpoz(const Value&, const std::string&) {
    throw RuntimeError("F_POPRZPOZ", "the advance invoice chains are not built yet");
}


namespace {

const expr::Registrar reg_zamk_c_zal("ZAMK_C_ZAL", [](expr::Args& a) {
    return Value(zamk_c_zal(a[5].as_log()));
});

}  // namespace
bool spr_f_zalicz(bool, Value&, Value&, bool, Value&, Value&, Value&, Value&) {
    return true;
}
bool sa_pierw(const std::string&) {
    return false;
}
bool dr_f_zal(const std::string&, const std::string&, const std::vector<std::string>&, int, int&) {
    platform::not_built("DR_F_ZAL");
}
bool dr_f_zal_d(const std::string&, const std::string&, const std::vector<std::string>&, int,
                int&) {
    platform::not_built("DR_F_ZAL_D");
}
bool dr_d_pierw(const std::string&, const std::string&, const std::vector<std::string>&, int,
                int&) {
    platform::not_built("DR_D_PIERW");
}

bool fz_spr_str() {
    return true;
}
bool nagl_seryjny() {
    throw RuntimeError("NAGL_SERYJNY", "the serial documents' header step is not built yet");
}
bool dst_ok_data(Value&) {
    return true;
}
bool dst_when_data() {
    return true;
}
void data_biez(int) {}
bool ma_rejestr(const std::string&) {
    return false;
}
void wysw_d_dost(bool) {}

}  // namespace sales
