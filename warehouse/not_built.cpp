// The bodies of the warehouse routines not built yet (declared in warehouse/warehouse.h).
#include "platform/core/not_built.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/toolkit/messages.h"
#include "warehouse/warehouse.h"

using namespace platform;

namespace warehouse {

namespace {
void dst_szuk_dost_not_built(const std::string&) {
    not_built("DST_SZUK_DOST");
}
}  // namespace
Seam<void(const std::string&)> dst_szuk_dost{&dst_szuk_dost_not_built};

}  // namespace warehouse
