// Stand-ins for the routines of the other sales editors the rules call (declared in
// sales/rules/others.h). The document totals stand here in their least form: the totals from
// the VAT structure of TYMCZAS.
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/vat_rates.h"
#include "platform/toolkit/messages.h"
#include "sales/rules/others.h"
#include "sales/rules/rules.h"
#include "stock/stock.h"
#include "tax/tax.h"

using namespace platform;

namespace sales {


// owner: sales/services
// The least form: the structure of TYMCZAS into the rate-sum table and the two totals from it
// (the totals line is not drawn).
void daj_wart_vat(const std::string& rodzaj, bool) {
    tax::vat::Structure out;
    tax::vat::strstawkowa("TYMCZAS", rodzaj, Value(), "", out);
    memvar::assign("global_wart", Value(suite::getsetptu_get(Value("ALL"), 1).value_or(0), 15, 2));
    memvar::assign("global_podat", Value(suite::getsetptu_get(Value("ALL"), 2).value_or(0), 15, 2));
}

// owner: sales/services
bool pozy_pierw(const std::string&, std::string&, double&, Value&, double&, Value*) {
    throw RuntimeError("POZY_PIERW", "the sales editor services are not built yet");
}
bool par_kontrah(Value&, Value&, bool) {
    throw RuntimeError("PAR_KONTRAH", "the sales editor services are not built yet");
}
bool czy_w_poz() {
    throw RuntimeError("CZY_W_POZ", "the sales editor services are not built yet");
}
// The least form: lot records of the goods in the warehouse exist (always, without price
// history, where the card itself holds the stock).
bool czy_analit(const std::string& mat, double mag, int) {
    if (memvar::log("sp_ceny")) return true;
    db::WorkArea* m = db::areas().find("stan_mag");
    if (!m) return false;
    db::KeepArea keep(m, db::KeepArea::kOrderRecord);
    m->set_order(stock::kOrderGoodsWh);
    return m->seek(Value(stock::goods_wh_key("0 ", mat, static_cast<int>(mag))));
}

// owner: sales/items
bool szuk_kas(const std::string& mat, const std::string& cena, const std::string& mag) {
    // Nothing deleted while the list of deleted lines is empty.
    const std::string key = mat + cena + mag;
    const std::string kasowane = memvar::text("kasowane");
    for (size_t i = 0; i + 29 <= kasowane.size(); i += 29)
        if (kasowane.compare(i, 29, key) == 0)
            throw RuntimeError("SZUK_KAS", "the item browse services are not built yet");
    return true;
}

}  // namespace sales
