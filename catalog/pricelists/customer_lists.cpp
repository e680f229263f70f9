// The customer price lists from the menu: the customer register opened in its price-list mode,
// with the tables its price-list window uses (goods/pricelists/customer_lists.cpp) opened for
// the time of the run and closed on every way out.
#include "catalog/catalog.h"
#include "customers/customers.h"
#include "goods/pricelists/internal.h"
#include "platform/core/memvar.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace goods::pricelists {

bool kontrcenniki() {
    Value note = tk::kom4(Value("przygotowanie danych ..."));
    db::KeepArea keep(db::areas().current(), db::KeepArea::kSelection | db::KeepArea::kOrder);
    const bool fk = memvar::log("_wrk_fk") && memvar::log("p_fk");
    const std::string set =
        std::string("WALUTY | KONTRAHE | SKLADNIK") +
        (fk ? " | GRUPY | GRKONTA | MATGRUPY | MATKONTA" : " | GRUPY | MATGRUPY") +
        " | CENNIK | CEN_TOW | CENKONTR";
    if (!db::_open_set(set, fk ? "SSSSSSSSSS" : "SSSSSSSS")) {
        tk::zwin(note);
        return false;
    }
    tk::zwin(note);
    struct CloseSet {
        ~CloseSet() { db::_close_set("WALUTY"); }
    } close_set;
    Value skrot(""), kod;
    customers::RegisterOptions options;
    options.lCzyCenniki = true;
    customers::f_spkontr("", skrot, kod, options);
    return true;
}

namespace {

const expr::Registrar reg_kontrcenniki("KONTRCENNIKI",
                                       [](expr::Args&) { return Value(kontrcenniki()); });

}  // namespace
}  // namespace goods::pricelists
