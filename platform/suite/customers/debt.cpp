// The customer's debt from the settlements (ROZRACH): what remains to pay of its sale
// settlements (direction "s") in every branch of the enterprise, found through order 2
// (przeds + zaklad + kontrahent + oper_kier ...), one seek per branch.
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/table_visit.h"

namespace platform::suite::customers {

bool obl_zadluzenie(std::string_view kod, double& dlug, bool* po_terminie) {
    TableVisit visit("ROZRACH");
    db::WorkArea* w = visit.get();
    if (!w) return false;
    db::KeepArea keep(w, db::KeepArea::kOrderRecord);
    double sum = 0;
    bool overdue = false;
    const std::string przeds = suite::przeds();
    const int code_width = db::field_width(*w, "kontrahent");
    const std::string code = padl(alltrim(kod), code_width);
    const Date now = today();
    w->set_order(2);
    // Branch by branch: the first record at or after the branch code names the next branch.
    for (w->seek(Value(przeds), true); !w->eof();) {
        if (db::field_text(*w, "przeds") != przeds) break;
        const std::string zaklad = db::field_text(*w, "zaklad");
        const std::string prefix = przeds + zaklad + code;
        for (w->seek(Value(prefix), true); !w->eof(); w->skip(1)) {
            if (db::field_text(*w, "przeds") + db::field_text(*w, "zaklad") +
                    db::field_text(*w, "kontrahent") !=
                prefix)
                break;
            if (lower_ascii(db::field_text(*w, "oper_kier")) != "s") continue;
            const double rest = db::field_num(*w, "do_zaplaty");
            sum += rest;
            const int di = w->field_index("data_plat");
            if (rest > 0 && di >= 0) {
                const Date due = w->get(di).date();
                if (!due.empty() && due < now) overdue = true;
            }
        }
        const unsigned char b = zaklad.empty() ? 255 : static_cast<unsigned char>(zaklad[0]);
        if (b == 255) break;
        w->seek(Value(przeds + std::string(1, static_cast<char>(b + 1))), true);
    }
    dlug = e_round(sum, 2);
    if (po_terminie) *po_terminie = overdue;
    return true;
}

namespace {

const expr::Registrar reg_obl_zadluzenie("OBL_ZADLUZENIE", [](expr::Args& a) -> Value {
    double dlug = 0;
    bool overdue = false;
    const bool ok = obl_zadluzenie(a[0].as_str(), dlug, &overdue);
    if (ok) {
        a[1] = Value(dlug, 15, 2);
        a[3] = Value(overdue);
    }
    return Value(ok);
});

}  // namespace

}  // namespace platform::suite::customers
