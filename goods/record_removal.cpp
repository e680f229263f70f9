#include "goods/record_removal.h"

#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace goods {

bool delete_records_locked(db::WorkArea& w, const std::vector<uint32_t>& rows, size_t bar_from,
                           const std::string& bar_title) {
    const bool with_bar = rows.size() > bar_from;
    tk::WindowGuard bar;
    if (with_bar) bar.reset(tk::initprogres(bar_title));
    double done = 0;
    bool all = true;
    for (uint32_t r : rows) {
        w.go_to(r);
        if (with_bar) tk::goprogres(++done, static_cast<double>(rows.size()));
        if (w.table().deleted()) continue;
        if (!db::semaf_t(true)) {
            all = false;
            break;
        }
        const bool locked = db::_rec_lock();
        if (locked) {
            w.delete_record();
            w.table().flush_record();
            db::_db_unlock(1);
        }
        db::semaf_f();
        if (!locked) {
            all = false;
            break;
        }
    }
    return all;
}

}  // namespace goods
