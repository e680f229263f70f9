// The VAT-rate description of a document item for print, with the check of an item of an
// advance-invoice chain priced from gross: its VAT must agree with the VAT split off its gross
// value, or the description is replaced by stars so the difference is seen on paper.
#include <cmath>

#include "documents/prices_conversions.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/rate_services.h"
#include "platform/suite/vat_rates.h"
#include "sales/sales.h"

using namespace platform;

namespace sales {

std::string zalopsptu() {
    db::WorkArea* p = db::areas().find("pozycje");
    if (!p || p->eof()) return {};
    const bool oss =
        memvar::type_of("os_panstwo") == 'C' && !alltrim(memvar::text("os_panstwo")).empty();
    const std::string symbol = db::field_text(*p, "vat_symbol");
    std::string opis = oss ? suite::getopsptu(suite::oss_rate_key(Value(db::field_num(*p, "id_st_oss"))))
                           : suite::getopsptu(Value(symbol));
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n || n->eof()) return opis;
    if (alltrim(db::field_text(*n, "odn_poprz")).empty() ||
        !db::field_value(*n, "od_brutta").as_log())
        return opis;
    const std::string waluta = alltrim(db::field_text(*n, "waluta"));
    const bool home = waluta.empty() || waluta == "PLN" || waluta == "PLZ";
    const double net = db::field_num(*p, home ? "wartosc_p" : "wwartosc_p");
    const double vat = db::field_num(*p, home ? "kw_podatku" : "wkw_podatk");
    const double gross = net + vat;
    const double again = e_round(gross * documents::stbr_by_setting(symbol) / 100, 2);
    if (std::fabs(again - vat) > 0.01 + 1e-9) return replicate("*", 10);
    return opis;
}

}  // namespace sales
