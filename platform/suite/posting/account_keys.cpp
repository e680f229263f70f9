// The removal of the account assignments of one key (DELKTOW): every year's rows of the
// branch whose klucz is the key, each deleted under its record lock. The table is opened
// shared for the time of the call when it is not open.
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/posting/posting.h"
#include "platform/toolkit/messages.h"

namespace platform::suite {

bool delktow(std::string_view table, std::string_view key, std::string_view description) {
    const int selected = db::areas().current_area();
    const std::string name(table);
    const bool opened = !db::_test_open(name);
    if (opened && !db::_open_set(name, "S")) return false;
    bool all = true;
    {
        db::WorkArea& w = *db::areas().find(lower_ascii(name));
        db::KeepArea keep(&w, db::KeepArea::kAll);
        db::areas().select_area(w.number());
        const std::string k = padr(key, db::field_width(w, "klucz"));
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (w.table().deleted() || db::field_text(w, "przeds") != przeds() ||
                db::field_text(w, "zaklad") != zaklad() || db::field_text(w, "klucz") != k)
                continue;
            if (db::_rec_lock()) {
                w.delete_record();
                w.table().flush_record();
                db::_db_unlock(1);
            } else {
                all = false;
            }
        }
    }
    if (opened) db::_close_only(name);
    db::areas().select_area(selected);
    if (!all)
        tk::kom3(Value::array(Array{Value("Nie usunie`to przypisan` kont:"),
                                    Value(std::string(description))}),
                 0, 0, 3);
    return all;
}

}  // namespace platform::suite
