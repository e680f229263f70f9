/*
 * Walks the records of a prefix and filters them by a test block, moving the current work area
 * itself. first and last rely on skip to pass refused records, and skip relies on last when it
 * starts from the end of file.
 */
#include "platform/toolkit/gen_scope.h"

#include <utility>

#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/toolkit/browse_db.h"

namespace platform::tk {

namespace {

void to_end(db::WorkArea& w) {
    w.go_to(w.table().record_count() + 1);
}

}  // namespace

GenScope::GenScope(std::string prefix, Value test)
    : prefix_(std::move(prefix)), test_(std::move(test)) {}

// A test whose result is not logical counts as passed.
bool GenScope::holds() const {
    db::WorkArea* w = db::areas().current();
    if (!w || w->eof()) return false;
    if (!test_.is_block()) return true;
    Value v = expr::eval_block(test_);
    return v.is_log() ? v.log() : true;
}

bool GenScope::first() {
    na_gore(prefix_);
    db::WorkArea* w = db::areas().current();
    if (!w || w->eof()) return false;
    if (holds() || skip(1) == 1) return true;
    // The failed skip went back to the refused record, so the end must be set explicitly.
    to_end(*w);
    return false;
}

bool GenScope::last() {
    na_dol(prefix_);
    db::WorkArea* w = db::areas().current();
    if (!w || w->eof()) return false;
    if (holds() || skip(-1) == -1) return true;
    to_end(*w);
    return false;
}

long GenScope::skip(long n) {
    db::WorkArea* w = db::areas().current();
    if (!w) return 0;
    if (n == 0) return do_rekordu(0, prefix_);
    if (w->eof()) {
        // From the end of file back: the last record of the scope is the first step.
        if (n > 0 || !last()) return 0;
        // last already counts as one step: for n = -3 it gives -1 and skip(-2) the rest.
        return n == -1 ? -1 : -1 + skip(n + 1);
    }
    const long step = n > 0 ? 1 : -1;
    long moved = 0;
    uint32_t at = w->recno();
    while (moved != n) {
        bool found = false;
        while (do_rekordu(step, prefix_) != 0)
            if (holds()) {
                found = true;
                break;
            }
        if (!found) {
            // Refused records may have been crossed, so return to the last one accepted: with n =
            // 3 and two left, the result is 2.
            w->go_to(at);
            break;
        }
        at = w->recno();
        moved += step;
    }
    return moved;
}

}  // namespace platform::tk
