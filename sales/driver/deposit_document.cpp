// The deposit document linked to a sales document (the header's odn_kauc): its one-line
// description for the printout of the main document.
#include <string>

#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "print/engine/others.h"

namespace sales {

using platform::Value;
namespace db = platform::db;

std::string dajdkauc() {
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n || n->eof() || !db::has_field(*n, "odn_kauc")) return "";
    const std::string odn = db::field_text(*n, "odn_kauc");
    if (platform::alltrim(odn).empty()) return "";
    db::KeepArea keep(n, db::KeepArea::kOrderRecord);
    n->set_order(3);
    if (!n->seek(Value(platform::suite::branch_key() + odn))) return "";
    return platform::alltrim(db::field_text(*n, "dokument")) + " " +
           platform::alltrim(db::field_text(*n, "nr_dowodu")) + " " +
           platform::dtoc(db::field_value(*n, "data_dok").date());
}

}  // namespace sales
