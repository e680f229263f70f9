// The device warehouse folder of a warehouse: named by the warehouse number alone, so it never
// leaves the enterprise's data folder whatever the device record holds.
#include "platform/suite/vansales_folders.h"

#include "platform/core/numfmt.h"
#include "platform/expr/registry.h"
#include "platform/suite/folders.h"

namespace platform::suite {

std::string set_katalog(int nMag) {
    return przeds_path() + "SET" + strzero(nMag < 0 ? 0 : nMag, 3);
}

namespace {
const expr::Registrar reg_set_katalog("SET_KATALOG", [](expr::Args& a) {
    return Value(set_katalog(static_cast<int>(a[0].as_num())));
});
}  // namespace

}  // namespace platform::suite
