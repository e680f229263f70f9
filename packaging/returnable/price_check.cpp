// The price check of the edited document's packaging (OP_SPR_CENY): before the document is
// saved every live line of the packaging work table must carry its price (the sale price; on a
// purchase the price the crates cost).
#include <string>

#include "packaging/balances/knt_journal.h"
#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"

namespace packaging {

using platform::Value;
namespace db = platform::db;

bool op_spr_ceny(bool oper_zak) {
    DeletedRowsHidden hidden;
    if (!db::areas().find("tymopak"))
        throw platform::RuntimeError("OP_SPR_CENY", "the packaging work table is not open");
    db::SavedAreas saved;
    saved.save("TYMOPAK", 1);
    db::WorkArea& t = *db::areas().find("tymopak");
    if (!t.seek(Value(platform::text::_pl(" ")))) return true;
    for (; !t.eof() && db::field_text(t, "stary") == " "; t.skip(1)) {
        if (db::field_num(t, "cena_sp") != 0) continue;
        std::string first =
            "Opakowanie: \"" +
            platform::text::_p(platform::alltrim(db::field_text(t, "opakowanie"))) + "\", mag: \"" +
            platform::alltrim(platform::str(db::field_num(t, "mag_opak"), 3)) + "\"";
        if (platform::memvar::log("sp_ceny"))
            first += ", cena: \"" +
                     platform::alltrim(platform::str(db::field_num(t, "cen_opak"), 13, 2)) + "\"";
        Value lines = Value::array();
        lines.arr().push_back(Value(first + "."));
        // A purchase's line carries what the crates cost.
        lines.arr().push_back(
            Value(oper_zak ? "Cena zakupu wynosi ZERO !" : "Cena sprzedax`y wynosi ZERO !"));
        platform::tk::kom3(lines, 0, 0, 3);
        return false;
    }
    return true;
}

}  // namespace packaging
