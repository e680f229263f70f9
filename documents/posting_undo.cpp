/*
 * Keeps the old contents of the records a posting touches and writes them back unless the posting
 * commits. Single records are noted one by one; a watch covers a whole group that another routine
 * will write. Rollback undoes the watches first, then the single entries. Commit empties both
 * lists, so the destructor's rollback then finds nothing to do.
 */
#include "documents/posting_undo.h"

#include <algorithm>

#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"

using namespace platform;

namespace documents {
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

// The catch is needed because an exception that leaves a destructor ends the program.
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

// The first image wins: a second call would keep contents the posting has already changed. A
// record noted as appended is also known, so it stays marked for blanking.
void PostingUndo::before_change(db::WorkArea& w) {
    if (w.eof() || known(w.number(), w.recno())) return;
    entries_.push_back({w.number(), w.recno(), std::string(w.table().image()), false});
}

void PostingUndo::appended(db::WorkArea& w) {
    if (known(w.number(), w.recno())) return;
    entries_.push_back({w.number(), w.recno(), {}, true});
}

void PostingUndo::watch(db::WorkArea& w, const std::string& prefix,
                        const std::function<bool()>& picks) {
    db::AreaGuard g(w.number());
    const uint32_t keep = w.recno();
    // The count is taken before the other routine runs; records above it are the later ones.
    Watch watch{w.number(), w.table().record_count(), picks, {}};
    // Stops at the first record the predicate refuses, so the picked records must lie together in
    // the controlling order.
    for (w.seek(Value(prefix), true); !w.eof() && picks(); w.skip(1))
        watch.records.push_back({w.number(), w.recno(), std::string(w.table().image()), false});
    w.go_to(keep);
    watches_.push_back(std::move(watch));
}

void PostingUndo::undo_watch(Watch& watch) {
    db::WorkArea* w = db::areas().area(watch.area);
    if (!w) return;
    db::AreaGuard g(w->number());
    db::Table& t = w->table();
    auto restore = [&](uint32_t recno, const std::string& image) {
        w->go_to(recno);
        // An unchanged record needs neither lock nor write.
        if (t.image() == image) return;
        if (!db::_rec_lock(recno)) return;
        t.put_image(image);
        t.flush_record();
        t.unlock_record(recno);
    };
    for (const Entry& e : watch.records) restore(e.recno, e.image);
    const uint32_t now = t.record_count();
    // With a count of 10 and 12 records now, 11 and 12 are examined. The predicate decides, since
    // others may have appended there too.
    for (uint32_t r = watch.count + 1; r <= now; ++r) {
        w->go_to(r);
        if (t.deleted() || !watch.picks()) continue;
        std::string blank(t.image().size(), ' ');
        // The first byte of a DBF record is its deletion mark.
        blank[0] = '*';
        restore(r, blank);
    }
}

void PostingUndo::commit() {
    watches_.clear();
    std::vector<int> done;
    for (const Entry& e : entries_) {
        if (std::find(done.begin(), done.end(), e.area) != done.end()) continue;
        done.push_back(e.area);
        if (db::WorkArea* w = db::areas().area(e.area)) w->table().flush(true);
    }
    entries_.clear();
}

void PostingUndo::rollback() {
    while (!watches_.empty()) {
        // Taken off the list before it is undone, so if this throws, a later rollback goes on with
        // the next one.
        Watch w = std::move(watches_.back());
        watches_.pop_back();
        undo_watch(w);
    }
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

}  // namespace documents
