// Removal of a goods card's or a group's price-list entry before the card or the group is
// deleted elsewhere. One call removes the entry of the lowest-numbered list holding it; a lock
// that cannot be had keeps the entry and tells the caller not to delete.
#include <functional>

#include "goods/pricelists/internal.h"
#include "platform/core/numfmt.h"
#include "platform/db/toolkit.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace goods::pricelists {
namespace {

// Opens CENNIK | CEN_TOW when CENNIK is closed, seeks the key in CEN_TOW's order and deletes the
// record found under its lock.
bool remove_entry(int order, const std::function<std::string(db::WorkArea&)>& key,
                  const char* refused) {
    SelectedAreaBack back;
    const bool was_open = db::_test_open("CENNIK");
    if (!was_open && !db::_open_set("CENNIK | CEN_TOW", "SS")) return false;
    db::WorkArea& ct = open_area("cen_tow");
    Value saved;
    db::zap_obszar(saved, "CEN_TOW", order);
    bool result = true;
    if (ct.seek(Value(key(ct)))) {
        if (db::_rec_lock()) {
            ct.delete_record();
            ct.table().flush_record();
            db::_db_unlock(1);
        } else {
            tk::kom3(Value(refused), 0, 0, 3);
            result = false;
        }
    }
    db::odtw_obszar(saved);
    if (!was_open) db::_close_set("CENNIK");
    return result;
}

}  // namespace

bool deltowcen(const std::string& material, double magazyn, double cena) {
    return remove_entry(
        2,
        [&](db::WorkArea& ct) {
            return text::_pl(suite::zaklad() + " " + padded_material(ct, material) +
                             str(magazyn, 3, 0) + str(cena, 13, 2));
        },
        "Towar nie zostal` usunie`ty z cennika!");
}

bool delgrcen(const std::string& grupa) {
    return remove_entry(
        3, [&](db::WorkArea&) { return text::_pl(suite::zaklad() + "G" + grupa); },
        "Grupa nie zostal`a usunie`ta z cennika!");
}

}  // namespace goods::pricelists
