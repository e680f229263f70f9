#include "docs/posting_undo.h"

#include <algorithm>

#include "platform/db/table.h"
#include "platform/db/workarea.h"

using namespace platform;

namespace docs {
namespace {

PostingFault& fault_hook() {
    static PostingFault f;
    return f;
}

}  // namespace

void set_posting_fault(PostingFault fault) {
    fault_hook() = std::move(fault);
}

void posting_point(std::string_view point) {
    if (fault_hook()) fault_hook()(point);
}

PostingUndo::~PostingUndo() {
    try {
        rollback();
    } catch (...) {
        // A failure while putting records back leaves them for the next posting to overwrite.
    }
}

bool PostingUndo::known(int area, uint32_t recno) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.area == area && e.recno == recno; });
}

void PostingUndo::before_change(db::WorkArea& w) {
    if (w.eof() || known(w.number(), w.recno())) return;
    entries_.push_back({w.number(), w.recno(), std::string(w.table().image()), false});
}

void PostingUndo::appended(db::WorkArea& w) {
    if (known(w.number(), w.recno())) return;
    entries_.push_back({w.number(), w.recno(), {}, true});
}

void PostingUndo::commit() {
    std::vector<int> done;
    for (const Entry& e : entries_) {
        if (std::find(done.begin(), done.end(), e.area) != done.end()) continue;
        done.push_back(e.area);
        if (db::WorkArea* w = db::areas().area(e.area)) w->table().flush(true);
    }
    entries_.clear();
}

void PostingUndo::rollback() {
    while (!entries_.empty()) {
        Entry e = std::move(entries_.back());
        entries_.pop_back();
        db::WorkArea* w = db::areas().area(e.area);
        if (!w) continue;
        w->go_to(e.recno);
        db::Table& t = w->table();
        if (e.added) {
            std::string blank(t.image().size(), ' ');
            blank[0] = '*';
            t.put_image(blank);
        } else {
            t.put_image(e.image);
        }
        t.flush_record();
    }
}

}  // namespace docs
