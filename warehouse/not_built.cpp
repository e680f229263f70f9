// The bodies of the warehouse routines not built yet (declared in warehouse/warehouse.h).
#include "platform/core/not_built.h"
#include "warehouse/warehouse.h"

using namespace platform;

namespace warehouse {

namespace {
void obroty_not_built(const std::string&, const std::string&) {
    not_built("OBROTY");
}
void inwentar_not_built(int) {
    not_built("INWENTAR");
}
void dst_szuk_dost_not_built(const std::string&) {
    not_built("DST_SZUK_DOST");
}
}  // namespace
Seam<void(const std::string&, const std::string&)> obroty{&obroty_not_built};
Seam<void(int)> inwentar{&inwentar_not_built};
Seam<void(const std::string&)> dst_szuk_dost{&dst_szuk_dost_not_built};

}  // namespace warehouse
