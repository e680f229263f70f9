// What the saved return corrections of a sale gave back of its lot shares: a later return, a
// lowering of the sale saved again and its deletion give back only what the sale still holds.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "sales/sales.h"
#include "sales/services/internal.h"
#include "sales/services/services.h"
#include "stock/records/records.h"
#include "stock/stock.h"

using namespace platform;
using namespace sales::services_detail;

namespace sales {

namespace {

using LotKey = std::tuple<std::string, double, double>;

// By goods, warehouse and price, what the return corrections (not `except`) of the documents
// took back, each correction once: those naming one of them, or one of the documents without
// stock effect whose goods went with one of them (a receipt whose goods went with its invoice).
std::map<LotKey, double> returned_by_lot(const std::vector<std::string>& documents,
                                         const std::string& except) {
    std::map<LotKey, double> back;
    db::WorkArea& nag = open_area("naglowek");
    db::WorkArea& poz = open_area("pozycje");
    db::KeepArea keep_nag(&nag, db::KeepArea::kOrderRecord);
    db::KeepArea keep_poz(&poz, db::KeepArea::kOrderRecord);
    const std::string pz = branch_key();
    const std::string self = alltrim(except);
    std::vector<std::string> names;
    const auto add = [&](const std::string& odn) {
        const std::string named = padl(alltrim(odn), 15);
        if (!alltrim(odn).empty() && std::find(names.begin(), names.end(), named) == names.end())
            names.push_back(named);
    };
    for (const std::string& odn : documents) {
        add(odn);
        for (const std::string& paired : stock_taken_for(odn)) add(paired);
    }
    std::vector<std::string> returns;
    nag.set_order(6);
    for (const std::string& named : names)
        for (nag.seek(Value(pz + "   " + named));
             !nag.eof() && db::field_text(nag, "przeds") + db::field_text(nag, "zaklad") == pz &&
             alltrim(db::field_text(nag, "dok_obcego")).empty() &&
             db::field_text(nag, "nr_obcego") == named;
             nag.skip()) {
            const std::string ref = db::field_text(nag, "odnosnik");
            if (nag.table().deleted() || (!self.empty() && alltrim(ref) == self) ||
                db::field_value(nag, "czy_nic").as_log(false) ||
                std::find(returns.begin(), returns.end(), ref) != returns.end())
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

std::vector<double> returned_of_shares(const std::vector<std::string>& documents,
                                       const std::vector<SaleShare>& shares,
                                       const std::string& except) {
    std::vector<double> held(shares.size(), 0);
    if (shares.empty() || documents.empty()) return held;
    std::map<LotKey, double> back = returned_by_lot(documents, except);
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

std::vector<double> returned_of_shares(const std::string& odn, const std::vector<SaleShare>& shares,
                                       const std::string& except) {
    return returned_of_shares(std::vector<std::string>{odn}, shares, except);
}

}  // namespace sales
