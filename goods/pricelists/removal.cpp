// Removal of a goods card's or a group's price-list entries before the card or the group is
// deleted elsewhere. Every list's entry of the card (group) goes, so that no list keeps a price
// for a card or group that is gone, which a later card of the same code or a group given the
// freed number would otherwise take over. All of them are locked before the first is deleted:
// a lock that cannot be had keeps every entry and tells the caller not to delete.
#include <functional>
#include <vector>

#include "goods/pricelists/internal.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace goods::pricelists {
namespace {

// Opens CENNIK | CEN_TOW when CENNIK is closed, seeks the key in CEN_TOW's order, takes every
// record from there on that `same` accepts (one per price list) and deletes them all once each
// is locked.
bool remove_entry(int order, const std::function<std::string(db::WorkArea&)>& key,
                  const std::function<bool(db::WorkArea&)>& same, const char* refused) {
    SelectedAreaBack back;
    const bool was_open = db::_test_open("CENNIK");
    if (!was_open && !db::_open_set("CENNIK | CEN_TOW", "SS")) return false;
    db::WorkArea& ct = open_area("cen_tow");
    Value saved;
    db::zap_obszar(saved, "CEN_TOW", order);
    std::vector<uint32_t> found;
    for (bool f = ct.seek(Value(key(ct))); f && !ct.eof() && same(ct); ct.skip(1))
        found.push_back(ct.recno());
    bool result = true;
    for (uint32_t rec : found) {
        ct.go_to(rec);
        if (!db::_rec_lock(rec)) {
            result = false;
            break;
        }
    }
    if (result) {
        for (uint32_t rec : found) {
            ct.go_to(rec);
            ct.delete_record();
            ct.table().flush_record();
        }
    } else {
        tk::kom3(Value(refused), 0, 0, 3);
    }
    if (!found.empty()) db::_db_unlock(0);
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
        [&](db::WorkArea& ct) {
            return db::field_text(ct, "zaklad") == suite::zaklad() &&
                   db::field_text(ct, "czy_grupa") == " " &&
                   db::field_text(ct, "material") == padded_material(ct, material) &&
                   str(db::field_num(ct, "magazyn"), 3, 0) == str(magazyn, 3, 0) &&
                   str(db::field_num(ct, "cena"), 13, 2) == str(cena, 13, 2);
        },
        "Towar nie zostal` usunie`ty z cennika!");
}

bool delgrcen(const std::string& grupa) {
    return remove_entry(
        3, [&](db::WorkArea&) { return text::_pl(suite::zaklad() + "G" + grupa); },
        [&](db::WorkArea& ct) {
            return db::field_text(ct, "zaklad") == suite::zaklad() &&
                   db::field_text(ct, "czy_grupa") == "G" &&
                   alltrim(db::field_text(ct, "grupa")) == alltrim(grupa);
        },
        "Grupa nie zostal`a usunie`ta z cennika!");
}

}  // namespace goods::pricelists
