// TOWWTYM: whether the work table of the edited document already holds a line of a goods item
// in a warehouse (and at a price), found through its order "dwa" (goods, warehouse, price).
#include "documents/documents.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/text/polish.h"

namespace documents {

using platform::Value;
namespace db = platform::db;

bool towwtym(const Value& mat, const Value& mag, const Value& cena) {
    db::WorkArea* t = db::areas().find("tymczas");
    if (!t) return false;
    std::string key =
        platform::text::_pl(platform::padr(mat.as_str(), 13)) + platform::str(mag.as_num(), 3);
    if (cena.is_num()) key += platform::str(cena.num(), 13, 2);
    uint32_t found = 0;
    {
        db::KeepArea keep(t, db::KeepArea::kOrder | db::KeepArea::kRecord);
        t->set_order("dwa");
        if (t->seek(Value(key))) found = t->recno();
    }
    if (found) t->go_to(found);
    return found != 0;
}

}  // namespace documents
