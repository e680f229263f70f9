// The last document of an advance-invoice chain, found by following the next-document links
// of the headers from one of its documents. The save links a new advance invoice to it.
#include <set>
#include <string>

#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/toolkit/messages.h"
#include "sales/sales.h"

namespace sales {

using platform::Value;
namespace db = platform::db;

std::string ost_odn_zal(double nr_rek, bool zm_ord) {
    db::WorkArea* np = db::areas().find("naglowek");
    const std::string none = platform::str(-1, 6);
    if (!np || nr_rek <= 0) return none;
    db::WorkArea& n = *np;
    db::KeepArea keep(&n, db::KeepArea::kOrderRecord);
    if (zm_ord) n.set_order(3);
    n.go_to(static_cast<uint32_t>(nr_rek));
    if (n.eof()) return none;
    // A link seen twice ends the walk: a damaged chain must not loop.
    std::set<std::string> seen;
    for (;;) {
        const std::string odn = db::field_text(n, "odnosnik");
        const std::string next = platform::alltrim(db::field_text(n, "odn_nast"));
        if (next.empty() || next == "ZAMK" || !seen.insert(odn).second) return odn;
        n.set_order(3);
        if (!n.seek(Value(platform::suite::branch_key() + platform::padl(next, 6)))) {
            platform::tk::kom3(Value::array({Value("W cia`gu faktur zaliczkowych brak dokumentu"),
                                             Value("o odnos`niku: \"" + next + "\"!")}),
                               0, 0, 3);
            return none;
        }
    }
}

}  // namespace sales
