// Giving back the quantities taken off stock by editing runs that ended without giving them
// back themselves: a station killed (or switched off) while it edited a document leaves the
// zdjety of the cards and lots it booked. While the register is in use another station's
// bookings cannot be told from the dead one's, so the quantities are given back only when the
// stock table can be taken exclusively: no station has it open, so no document is being edited
// anywhere and every taken-off quantity left is a leftover. Whether anything is left at all is
// first looked at in shared use, so that the table is taken alone only when there is work.
#include "platform/core/numfmt.h"
#include "platform/db/dbf_format.h"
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

// Whether a stored zdjety is not 0: blanks and zeros (with a sign or a point) without another
// digit are 0, anything else as the field's value reads.
bool taken_off(std::string_view raw) {
    for (char c : raw)
        if (c >= '1' && c <= '9') return db::decode_number(raw) != 0;
    return false;
}

// The next record of the register opened as kAlias after `after` with something taken off; 0
// when none. The register is looked over in large reads, not record by record: a register of
// many cards is read in a few tens of milliseconds and none of it stays in memory.
uint32_t next_taken_off(int field, uint32_t after) {
    return db::areas().find(kAlias)->table().find_stored(field, taken_off, after + 1);
}

}  // namespace

int zeruj_zdjete(const std::string& folder) {
    // Mostly nothing is left: a look in shared use finds that without taking the register
    // alone, so that stations starting together do not shut each other out of it.
    if (!db::_open_local(folder, "STAN_MAG", kAlias, "S")) return -1;
    bool left = false;
    try {
        const int field = db::areas().find(kAlias)->field_index("zdjety");
        left = field >= 0 && next_taken_off(field, 0) != 0;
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
            for (uint32_t r = next_taken_off(field, 0); r != 0; r = next_taken_off(field, r)) {
                s.go_to(r);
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
