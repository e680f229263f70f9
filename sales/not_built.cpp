// The bodies of the sales services not built yet (declared in sales/sales.h).
#include "platform/core/not_built.h"
#include "platform/expr/registry.h"
#include "sales/sales.h"

using namespace platform;

namespace sales {

bool poz_par_zal(const std::string&, const std::string&, double) {
    not_built("POZ_PAR_ZAL");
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

}  // namespace sales
