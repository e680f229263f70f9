// The warehouse dictionary WYB_MAG("wybor" | "edycja"), registered while the suite library
// registers none: the warehouses of the current enterprise and branch in a pick list; the
// chosen warehouse's number, -1 on Esc or when none is defined. ID_MAGAZ is opened for the
// call when it is not open; its order and record are put back.
#include <string>
#include <vector>

#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace goods {

double wyb_mag() {
    const bool was_open = db::_test_open("ID_MAGAZ");
    if (!was_open && !db::_open_set("ID_MAGAZ", "S")) return -1;
    db::WorkArea* w = db::areas().find("id_magaz");
    if (!w) return -1;
    const int order = w->order_number();
    const uint32_t rec = w->recno();
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    const int fp = w->field_index("przeds"), fz = w->field_index("zaklad"),
              fm = w->field_index("magazyn"), fn = w->field_index("nazwa_mag");
    std::vector<std::string> rows;
    std::vector<double> numbers;
    if (fp >= 0 && fz >= 0 && fm >= 0) {
        w->set_order(1);
        for (w->seek(Value(przeds + zaklad), true);
             !w->eof() && w->get(fp).as_str() == przeds && w->get(fz).as_str() == zaklad;
             w->skip(1)) {
            const double m = w->get(fm).as_num();
            rows.push_back(str(m, 3, 0) + "  " +
                           (fn < 0 ? std::string() : rtrim(w->get(fn).as_str())));
            numbers.push_back(m);
        }
    }
    if (was_open) {
        w->set_order(order);
        w->go_to(rec);
    } else {
        db::_close_set("ID_MAGAZ");
    }
    if (rows.empty()) {
        tk::kom3(Value("Brak zdefiniowanych magazyno`w !"), 0, 0, 3);
        return -1;
    }
    tk::MenuOptions o;
    o.title = "Magazyny";
    const int k = tk::menu(rows, o);
    return k == 0 ? -1 : numbers[k - 1];
}

namespace {

const expr::Registrar reg_wyb_mag("WYB_MAG", [](expr::Args&) { return Value(wyb_mag(), 3, 0); });

}  // namespace
}  // namespace goods
