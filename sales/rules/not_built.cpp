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
