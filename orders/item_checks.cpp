// SPR_CEN_ALL: the check before a document of the item work table is saved that every item has a
// quantity and a price above zero.
#include <string>

#include "orders/orders.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

namespace orders {

using platform::Value;
namespace db = platform::db;
namespace tk = platform::tk;

bool spr_cen_all() {
    db::WorkArea* t = db::areas().find("tymczas");
    if (!t) return true;
    db::KeepArea keep(t);
    tk::WindowGuard work;
    double count = 0;
    for (t->go_top(); !t->eof(); t->skip(1)) ++count;
    if (count > 5) work.reset(tk::kom4(Value("sprawdzanie poprawnos`ci zapiso`w ...")));
    long nr = 0;
    for (t->go_top(); !t->eof(); t->skip(1)) {
        ++nr;
        const char* what = nullptr;
        if (db::field_num(*t, "ilosc") <= 0)
            what = "Ilos`c` w pozycji ro`wna ZERO !";
        else if (db::field_num(*t, "cena") <= 0)
            what = "Cena w pozycji ro`wna ZERO !";
        if (!what) continue;
        const uint32_t rec = t->recno();
        work.close();
        tk::kom3(
            Value::array(
                {Value("Pozycja: " + alltrim(platform::str(static_cast<double>(nr), 5)) +
                       ", Towar \"" + platform::text::_p(alltrim(db::field_text(*t, "material"))) +
                       "\", mag. \"" + alltrim(platform::str(db::field_num(*t, "magazyn"), 3, 0)) +
                       "\"."),
                 Value(what)}),
            0, 0, 5);
        keep.restore();
        t->go_to(rec);
        return false;
    }
    return true;
}

namespace {
const platform::expr::Registrar reg_spr_cen_all("SPR_CEN_ALL", [](platform::expr::Args&) {
    return Value(spr_cen_all());
});
}  // namespace

}  // namespace orders
