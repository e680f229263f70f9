// What the saved return corrections of a sale gave back of its lot shares: a later return, a
// lowering of the sale saved again and its deletion give back only what the sale still holds.
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "sales/services/internal.h"
#include "sales/services/services.h"
#include "stock/records/records.h"
#include "stock/stock.h"

using namespace platform;
using namespace sales::services_detail;

namespace sales {

namespace {

using LotKey = std::tuple<std::string, double, double>;

// By goods, warehouse and price, what the return corrections of odn (not `except`) took back.
std::map<LotKey, double> returned_by_lot(const std::string& odn, const std::string& except) {
    std::map<LotKey, double> back;
    db::WorkArea& nag = open_area("naglowek");
    db::WorkArea& poz = open_area("pozycje");
    db::KeepArea keep_nag(&nag, db::KeepArea::kOrderRecord);
    db::KeepArea keep_poz(&poz, db::KeepArea::kOrderRecord);
    const std::string pz = branch_key();
    const std::string self = alltrim(except);
    const std::string names = padl(alltrim(odn), 15);
    std::vector<std::string> returns;
    nag.set_order(6);
    for (nag.seek(Value(pz + "   " + names));
         !nag.eof() && db::field_text(nag, "przeds") + db::field_text(nag, "zaklad") == pz &&
         alltrim(db::field_text(nag, "dok_obcego")).empty() &&
         db::field_text(nag, "nr_obcego") == names;
         nag.skip()) {
        const std::string ref = db::field_text(nag, "odnosnik");
        if (nag.table().deleted() || (!self.empty() && alltrim(ref) == self) ||
            db::field_value(nag, "czy_nic").as_log(false))
            continue;
        stock::KindClass kc;
        (void)stock::znak_ilosc(db::field_text(nag, "dokument"), {}, &kc);
        if (kc.czy_zwrot) returns.push_back(ref);
    }
    // Without lots a line's quantity is what it moved.
    const bool lots = stock::price_history();
    poz.set_order(1);
    for (const std::string& ref : returns) {
        const std::string key = pz + ref;
        for (poz.seek(Value(key));
             !poz.eof() && db::field_text(poz, "przeds") + db::field_text(poz, "zaklad") +
                                   db::field_text(poz, "odnosnik") ==
                               key;
             poz.skip())
            if (!poz.table().deleted())
                back[{db::field_text(poz, "material"), db::field_num(poz, "magazyn"),
                      stock::po_den(db::field_num(poz, "cena"))}] +=
                    std::fabs(db::field_num(poz, lots ? "il_analit" : "ilosc"));
    }
    return back;
}

}  // namespace

std::vector<double> returned_of_shares(const std::string& odn, const std::vector<SaleShare>& shares,
                                       const std::string& except) {
    std::vector<double> held(shares.size(), 0);
    if (shares.empty() || alltrim(odn).empty()) return held;
    std::map<LotKey, double> back = returned_by_lot(odn, except);
    for (size_t i = shares.size(); i-- > 0 && !back.empty();) {
        const SaleShare& sh = shares[i];
        const auto b = back.find({sh.material, sh.magazyn, stock::po_den(sh.cena)});
        if (b == back.end()) continue;
        held[i] = std::max(0.0, std::min(sh.ilosc, b->second));
        b->second -= held[i];
        if (b->second <= 0) back.erase(b);
    }
    return held;
}

}  // namespace sales
