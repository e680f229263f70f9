// DAJ_OPAK: the returnable packaging linked to a goods item (the current STAN_MAG card's
// purchase price completing the goods key), as a register's price list stores it with the item.
#include <string>

#include "packaging/links/links.h"
#include "packaging/packaging.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"

namespace packaging {

using platform::Value;
namespace db = platform::db;

bool daj_opak(const std::string& cmat, int nmag, std::string& copak, int& nmagopak,
              double* ncenopak) {
    copak.clear();
    nmagopak = 0;
    if (ncenopak) *ncenopak = 0;
    db::WorkArea* s = db::areas().find("stan_mag");
    if (!db::areas().find("opakow") || !s) return false;
    const double cena = s->eof() ? 0 : db::field_num(*s, "cena");
    Value saved;
    db::zap_obszar(saved, "OPAKOW", 1);
    db::zap_obszar(saved, "STAN_MAG", 2);
    db::WorkArea& o = *db::areas().find("opakow");
    // The first link of the goods key is its returnable packaging when it has one (kind " "
    // sorts before the linked goods and the cartons).
    const bool found = o.seek(Value(platform::text::_pl(
        platform::suite::zaklad() + platform::padr(cmat, 13) + platform::str(nmag, 3) +
        platform::str(cena, 13, 2)))) &&
                       platform::alltrim(db::field_text(o, "typ")).empty();
    if (found) {
        copak = db::field_text(o, "opakowanie");
        nmagopak = static_cast<int>(db::field_num(o, "mag_opak"));
        if (ncenopak) *ncenopak = db::field_num(o, "cen_opak");
    }
    db::odtw_obszar(saved);
    return found;
}

}  // namespace packaging
