#include "devices/vansales/device_run.h"

#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/suite/operators.h"
#include "platform/toolkit/messages.h"

namespace devices::vansales {

namespace db = platform::db;
namespace tk = platform::tk;
using platform::Value;

DeviceRun::~DeviceRun() {
    if (area_ < 0) return;
    db::AreaGuard g(area_);
    db::semaf_f();
}

bool DeviceRun::start(db::WorkArea* device, const char* question) {
    if (platform::suite::blokada(2)) return false;
    if (!device) return false;
    if (platform::alltrim(db::field_value(*device, "magazyn").as_str()).empty()) {
        tk::kom3(Value("Brak przypisania magazynu do SETa !"), 0, 0, 3);
        return false;
    }
    if (platform::memvar::num("p_query", 0) > 1 && !tk::decyzja(true, Value(question)))
        return false;
    saved_.save("setslo", 1);
    if (!db::semaf_t(true)) return false;
    area_ = device->number();
    return true;
}

}  // namespace devices::vansales
