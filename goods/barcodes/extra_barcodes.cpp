// The additional barcodes of goods as the goods deletion needs them (extra_barcodes.h).
//
// The goods deletion removes a goods item's codes through the barcode window's own routine
// (codes.h): all or none, the registers that keep codes told first.
#include "goods/barcodes/extra_barcodes.h"

#include <optional>

#include "goods/barcodes/codes.h"

#include <vector>

#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace goods {
namespace {

constexpr const char* kDeltaModels = "DEL99|DEL20|2DE10|2DE20|2DEL1|2DEL2|2DEMA";

// Opens a table shared for a scope when it is not open; closes what it opened.
struct Opened {
    const char* name;
    bool opened = false;
    bool ok = true;
    int selected;
    explicit Opened(const char* n) : name(n), selected(db::areas().current_area()) {
        if (!db::_test_open(n)) {
            ok = db::_open_set(n, "S");
            opened = ok;
        }
    }
    ~Opened() {
        if (opened) db::_close_only(name);
        db::areas().select_area(selected);
    }
};

}  // namespace

bool jest_delta() {
    Opened urz("FISK_URZ");
    if (!urz.ok) return false;
    db::WorkArea& u = *db::areas().find("fisk_urz");
    db::KeepArea keep(&u, db::KeepArea::kAll);
    u.set_order(2);
    const std::string prefix = suite::branch_key() + "  2  4";
    for (bool f = u.seek(Value(prefix)); f && !u.eof(); u.skip(1)) {
        if (db::field_text(u, "przeds") + db::field_text(u, "zaklad") +
                db::field_text(u, "kodslo") !=
            prefix)
            break;
        const std::string model = upper_ascii(alltrim(db::field_text(u, "eprom")));
        if (!model.empty() && contains(model, kDeltaModels)) return true;
    }
    return false;
}

bool del_tow_kody(std::string_view cMat, int nMag, bool lDelta, bool lRevo) {
    Opened k("KODYKRES");
    if (!k.ok) return false;
    return del_tow_kody(cMat, std::optional<int>(nMag), nullptr, lDelta, lRevo);
}

}  // namespace goods
