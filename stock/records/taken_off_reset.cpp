// Giving back the quantities taken off stock by editing runs that ended without giving them
// back themselves: a station killed (or switched off) while it edited a document leaves the
// zdjety of the cards and lots it booked. While the register is in use another station's
// bookings cannot be told from the dead one's, so the quantities are given back only when the
// stock table can be taken exclusively: no station has it open, so no document is being edited
// anywhere and every taken-off quantity left is a leftover. Whether anything is left at all is
// first looked at in shared use, so that the table is taken alone only when there is work.
#include "platform/core/numfmt.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/raport.h"
#include "stock/stock.h"

namespace stock {

namespace db = platform::db;
using platform::Value;

namespace {

constexpr const char* kAlias = "ZDJ_ZERO";

// Whether any record of the register opened as kAlias has something taken off.
bool any_taken_off() {
    db::WorkArea& s = *db::areas().find(kAlias);
    const int field = s.field_index("zdjety");
    if (field < 0) return false;
    s.set_order(0);
    for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
        s.go_to(r);
        if (s.get(field).as_num() != 0) return true;
    }
    return false;
}

}  // namespace

int zeruj_zdjete(const std::string& folder) {
    // Mostly nothing is left: a look in shared use finds that without taking the register
    // alone, so that stations starting together do not shut each other out of it.
    if (!db::_open_local(folder, "STAN_MAG", kAlias, "S")) return -1;
    bool left = false;
    try {
        left = any_taken_off();
    } catch (...) {
        db::_close_local(kAlias);
        throw;
    }
    db::_close_local(kAlias);
    if (!left) return 0;
    if (!db::_open_local(folder, "STAN_MAG", kAlias, "E")) return -1;
    int given_back = 0;
    try {
        db::WorkArea& s = *db::areas().find(kAlias);
        const int field = s.field_index("zdjety");
        if (field >= 0) {
            s.set_order(0);
            for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
                s.go_to(r);
                if (s.get(field).as_num() == 0) continue;
                s.put(field, Value(0.0));
                ++given_back;
            }
            s.table().flush(true);
        }
    } catch (...) {
        db::_close_local(kAlias);
        throw;
    }
    db::_close_local(kAlias);
    if (given_back > 0)
        platform::fs::raport(6250,
                             "Zerowanie ilosci zdjetych z magazynu: " + std::to_string(given_back));
    return given_back;
}

}  // namespace stock
