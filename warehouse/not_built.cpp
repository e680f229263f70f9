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

uint32_t jestpwdoww(std::string&) {
    return 0;
}

bool sprpozwew(uint32_t, uint32_t) {
    not_built("SPRPOZWEW");
}

bool ustawww(uint32_t) {
    not_built("USTAWWW");
}

bool _ok_dok(const platform::Value&, const platform::Value&, const platform::Value&,
             const platform::Value&, const platform::Value&, const platform::Value&) {
    throw platform::RuntimeError("_OK_DOK", "_OK_DOK is not built yet");
}

bool koppozpz(const platform::Value&, const platform::Value&, bool) {
    throw platform::RuntimeError("KOPPOZPZ", "the purchase documents are not built yet");
}

}  // namespace warehouse
