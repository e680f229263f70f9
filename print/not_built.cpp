// The bodies of the print services not built yet (declared in print/print.h).
#include <vector>

#include "platform/core/not_built.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/toolkit/messages.h"
#include "print/print.h"

using namespace platform;

namespace print {

// Lets the user pick one of the branch's rows of poz_fakt and passes the choice back as the area's
// record position; the result only says whether a choice was made. The menu opens on the row whose
// rodz_fa equals code. Without a choice the area stays where the scan ended.
bool form_dom(int which, const std::string& code) {
    db::WorkArea* w = db::areas().find("poz_fakt");
    if (!w) return false;
    auto text = [w](const char* name) { return db::record_field(*w, name).as_str(); };
    std::vector<std::string> rows;
    std::vector<uint32_t> recs;
    tk::MenuOptions o;
    const std::string key = suite::branch_key();
    for (w->seek(Value(key), true); !w->eof(); w->skip(1)) {
        if (text("przeds") + text("zaklad") != key) break;
        if (text("rodz_fa") == code) o.current = static_cast<int>(rows.size()) + 1;
        rows.push_back(" " + text("rodz_fa") + " " + text("nazwa_fa") + " ");
        // recs grows in step with rows, so the menu's answer c, counted from 1, belongs to recs[c
        // - 1].
        recs.push_back(w->recno());
    }
    if (rows.empty()) return false;
    o.title = which == 1 ? "Pierwszy format dokumentu" : "Drugi format dokumentu";
    int c = tk::menu(rows, o);
    if (c <= 0) return false;
    w->go_to(recs[static_cast<size_t>(c - 1)]);
    return true;
}

}  // namespace print
