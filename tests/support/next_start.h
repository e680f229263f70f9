// The recoveries the program's start makes before its main menu, in its order, for the tests
// that check what a killed station leaves as the next start finds it, before any editor opens.
// Before the tables are opened: the postings a dead process left half-way undone, the
// quantities left taken off stock given back (when no save's journal is left). With the tables
// open: the journal a dead station left finished, the quantities then given back, the deletions
// it left completed, and (with a fiscal printer installed) its
// receipt settled against the printer's journal.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "desk/deletion/deletion.h"
#include "fiscal/fiscal.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/posting/pending.h"
#include "platform/suite/posting/posting_undo.h"
#include "stock/journal/journal.h"
#include "stock/stock.h"

namespace zel_test {

// Whether the start left the register for after the journal (a save's journal was left).
inline bool& register_left_for_the_journal() {
    static bool left = false;
    return left;
}

// The tables this process has open closed for a moment and opened again as they were (each in
// its area, under its alias, with its order), as the start closes its own to look at the
// register alone.
inline void with_tables_closed(const std::function<void()>& f) {
    namespace db = platform::db;
    struct Open {
        int area;
        std::string alias, path;
        db::OpenOptions options;
        int order;
    };
    std::vector<Open> open;
    const int current = db::areas().current_area();
    for (int i = 1; i <= db::areas().highest_used(); ++i)
        if (db::WorkArea* w = db::areas().area(i))
            open.push_back({i, w->alias(), w->table().path(),
                            {w->table().exclusive(), w->table().read_only()}, w->order_number()});
    db::areas().close_all();
    f();
    for (const Open& o : open) {
        // A table of the data folder under its own name goes back into the sets it came by.
        const std::string own = db::find_file_nocase(db::table_folder(o.alias), o.alias + ".dbf");
        if (!own.empty() && own == o.path && !o.options.read_only) {
            EXPECT_TRUE(db::_open_set(o.alias, o.options.exclusive ? "E" : "S")) << o.alias;
        } else
            db::areas().open(o.path, o.alias, o.options, o.area, false);
        if (db::WorkArea* w = db::areas().find(o.alias)) w->set_order(o.order);
    }
    db::areas().select_area(current);
}

inline void recover_before_tables() {
    platform::db::areas().close_all();
    platform::suite::recover_postings(platform::db::przeds_path());
    register_left_for_the_journal() =
        !stock::give_back_when_no_journal(platform::db::przeds_path());
}

// reopen: how the caller opens its tables again after the start has closed them to look at the
// register alone (by default each table as it was).
inline void recover_with_tables(bool receipts = false, const std::function<void()>& reopen = {}) {
    EXPECT_TRUE(stock::finish_left_journal());
    if (register_left_for_the_journal() && !stock::journal_files_left()) {
        const auto give_back = [] { stock::give_back_when_no_journal(platform::db::przeds_path()); };
        if (reopen) {
            platform::db::areas().close_all();
            give_back();
            reopen();
        } else {
            with_tables_closed(give_back);
        }
    }
    register_left_for_the_journal() = false;
    stock::give_back_when_no_journal(platform::db::przeds_path());
    documents::complete_left_deletions();
    if (receipts) fiscal::finish_interrupted_receipt();
    // The settlement step of a document whose station died while posting it, as the start
    // finishes it before naming the document.
    platform::suite::finish_left_settlements();
}

}  // namespace zel_test
