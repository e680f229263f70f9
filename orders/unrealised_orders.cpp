// The value of a customer's orders not yet realised, for the debt control of sales documents:
// the gross value of the branch's order headers of the customer with status 1 or 2.
#include <algorithm>

#include "documents/order_settings.h"
#include "orders/orders.h"
#include "platform/core/memvar.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace orders {

// Returns the gross value of a customer's open orders, or 0 when the settings switch the check off
// or naglowek is not open. lCzyZam picks which settings decide. The headers are read under a scope
// on the customer's key, and delivered, keyed by the order's odnosnik, lowers the value of orders
// already partly supplied.
double all_wart_zam(const std::string& kontr, const Value& lCzyZam,
                    const std::map<std::string, double>& delivered) {
    const bool from_orders = lCzyZam.as_log(true);
    if (from_orders ? !daj_par_zam(3).as_log(false)
                    : !(memvar::num("sp_dlug", 1) > 1 && memvar::log("sp_dlug_za")))
        return 0;
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) return 0;
    tk::WindowGuard note(tk::kom4(Value("obliczenie nalex`nos`ci wynikaja`cych z zamo`wien`...")));
    const int selected = db::areas().current_area();
    Value saved;
    db::zap_obszar(saved, "NAGLOWEK", 5);
    const std::string key =
        memvar::text("p_przds") + memvar::text("p_zkld") + kontr.substr(0, 6) + "Z";
    db::db_set_scope(*n, 255, Value(key));
    double sum = 0;
    for (n->go_top(); !n->eof(); n->skip()) {
        const double status = db::field_num(*n, "status");
        if (status != 1 && status != 2) continue;
        double value = db::field_num(*n, "wartosc") + db::field_num(*n, "kw_podatku");
        // An order never counts below zero: 100 ordered with 130 delivered gives 0, not -30, so a
        // surplus on one order does not hide what is due on another.
        if (const auto d = delivered.find(db::field_text(*n, "odnosnik")); d != delivered.end())
            value = std::max(0.0, value - d->second);
        sum += value;
    }
    // The scope is lifted before the area is restored, or later readers of naglowek could see this
    // customer's orders only.
    db::db_set_scope(*n, 255, Value());
    db::odtw_obszar(saved);
    db::areas().select_area(selected);
    return sum;
}

}  // namespace orders
