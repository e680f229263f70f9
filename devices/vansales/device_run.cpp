/*
 * Admits a run through a chain of refusals, cheapest first, and ties what it acquired to the
 * object's lifetime. A successful start leaves device_ and area_ set, and the window and the
 * destructor work from those.
 */
#include "devices/vansales/device_run.h"

#include <algorithm>

#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/suite/operators.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

namespace devices::vansales {

namespace db = platform::db;
namespace tk = platform::tk;
using platform::Value;

// The body runs before saved_ is destroyed, so the semaphore is released first and the table state
// restored after it.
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
    // With p_query unset or at most 1 the question is skipped and the run goes on.
    if (platform::memvar::num("p_query", 0) > 1 && !tk::decyzja(true, Value(question)))
        return false;
    saved_.save("setslo", 1);
    if (!db::semaf_t(true)) return false;
    // Set only once the semaphore is held, so after a refused start area_ stays -1 and the
    // destructor releases nothing.
    area_ = device->number();
    device_ = device;
    return true;
}

// Needs a successful start, since device_ is dereferenced unchecked.
Value DeviceRun::open_window(const std::string& caption) const {
    namespace mv = platform::memvar;
    const int rows = static_cast<int>(mv::num("_DefRows", platform::term::maxrow() + 1));
    const int cols = static_cast<int>(mv::num("_DefCols", platform::term::maxcol() + 1));
    const std::string name =
        platform::text::_p(platform::alltrim(db::field_value(*device_, "nazwa").as_str()));
    // With 25 rows the bottom is row 22; the floor of 3 keeps the window open on a tiny screen.
    Value saved = tk::_rozwin(2, 0, 0, std::max(3, rows - 3), cols - 1,
                              caption + " (SET: " + name + ")", Value(32));
    const std::string line = "Magazyn nr: " + db::field_value(*device_, "magazyn").as_str();
    platform::term::devpos(1, 2);
    platform::term::devout(line);
    tk::daj_wzorzec(Value(), Value(line));
    return saved;
}

}  // namespace devices::vansales
