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
}  // namespace
Seam<void(const std::string&, const std::string&)> obroty{&obroty_not_built};
Seam<void(int)> inwentar{&inwentar_not_built};

}  // namespace warehouse
