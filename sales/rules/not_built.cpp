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


}  // namespace sales
