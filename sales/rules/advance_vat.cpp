// The VAT of a line of an advance invoice (WYL_VATPOZ): the VAT of the gross value that remains
// after what the chain's earlier advances invoiced for the line (poprz_net, poprz_vat), plus
// the VAT those advances carried.
#include "platform/core/numfmt.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "sales/rules/rules.h"

using namespace platform;

namespace sales {

double wyl_vatpoz(const Value& n) {
    db::WorkArea* t = db::areas().find("tymczas");
    if (!t) throw RuntimeError("WYL_VATPOZ", "the work table TYMCZAS is not open");
    const double gross =
        n.is_num() ? n.num() : db::field_num(*t, "ilosc") * db::field_num(*t, "cena_sp");
    const double poprz_vat = db::field_num(*t, "poprz_vat");
    const double g = e_round(gross, 2) - db::field_num(*t, "poprz_net") - poprz_vat;
    return poprz_vat + e_round(g * gross_share(db::field_value(*t, "vat_symbol")) / 100, 2);
}

namespace {
const expr::Registrar reg_wyl_vatpoz("WYL_VATPOZ",
                                     [](expr::Args& a) { return Value(wyl_vatpoz(a[0]), 15, 2); });
}  // namespace

}  // namespace sales
