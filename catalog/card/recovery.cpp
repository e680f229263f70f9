// Completion of goods deletions, code changes and purchase-price edits that a station left part-way when it died
// (pending_change.h). Run when the program starts on an enterprise and branch, and before a
// new deletion or code change begins; a change whose station still runs is left alone.
#include "catalog/card/card.h"
#include "catalog/card/card_internal.h"
#include "catalog/card/pending_change.h"
#include "catalog/card/table_rewrite.h"
#include "catalog/catalog.h"
#include "goods/goods.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"

using namespace platform;

namespace goods {

bool finish_interrupted_goods_changes() {
    using namespace card_detail;
    if (db::przeds_path().empty()) return true;
    // A repricing whose writing of the goods cards a station left part-way.
    const bool repricing = finish_interrupted_repricing();
    std::vector<LeftChange> left = left_changes();
    if (left.empty()) return repricing;
    bool all = repricing;
    const int selected = db::areas().current_area();
    const bool stan_mag_open = db::_test_open("STAN_MAG");
    if (!stan_mag_open && !db::_open_set("STAN_MAG", "S")) {
        for (LeftChange& c : left) release_left_change(c, false);
        return false;
    }
    for (LeftChange& c : left) {
        bool done = false;
        // A routine of another subsystem that fails leaves the change for a later run.
        try {
            if (c.kind == "delete")
                done = complete_deletion(c.values);
            else if (c.kind == "recode")
                done = complete_code_change(c.values);
            else if (c.kind == "reprice")
                done = complete_price_change(c.values);
        } catch (const RuntimeError&) {
            done = false;
        }
        if (done) db::flush_all();
        release_left_change(c, done);
        all = all && done;
    }
    if (!stan_mag_open) db::_close_only("STAN_MAG");
    db::areas().select_area(selected);
    return all;
}

}  // namespace goods
