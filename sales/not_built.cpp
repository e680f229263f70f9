// The bodies of the sales services not built yet (declared in sales/sales.h).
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

namespace {

const expr::Registrar reg_zamk_c_zal("ZAMK_C_ZAL", [](expr::Args& a) {
    return Value(zamk_c_zal(a[5].as_log()));
});

}  // namespace
bool ust_dokakt(const Value&, Value&, Value&) {
    return false;
}
void pok_ciag_zal(const Value&, const Value&, double) {
    throw RuntimeError("POK_CIAG_ZAL", "the advance-invoice chains are not built yet");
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
