// The recipe decisions of warehouse documents: whether the goods card STAN_MAG stands on is a
// recipe product whose components are booked on an operation. Recipes exist only in the stock
// register kept with price history.
#include "platform/core/strings.h"
#include "warehouse/save/save_state.h"
#include "warehouse/warehouse.h"

namespace warehouse {

namespace db = platform::db;
using namespace save_detail;

bool ok_recepta(const std::string& rodzaj_rec, const std::string& operacja) {
    if (L("sp_ceny")) return false;
    db::WorkArea* s = db::areas().find("stan_mag");
    if (!s || s->eof()) return false;
    const int typ = static_cast<int>(db::field_num(*s, "typ_rec"));
    if (platform::alltrim(db::field_text(*s, "skladniki")).empty()) return false;
    const bool pw = operacja == "3" && (typ == 1 || typ == 3);
    const bool ww = operacja == "1" && typ == 3;
    if (rodzaj_rec == "Pw") return pw;
    if (rodzaj_rec == "Ww") return ww;
    if (rodzaj_rec == "RecWew") return pw || ww;
    return false;
}

}  // namespace warehouse
