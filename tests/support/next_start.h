// The recoveries the program's start makes before its main menu, in its order, for the tests
// that check what a killed station leaves as the next start finds it, before any editor opens.
// Before the tables are opened: the postings a dead process left half-way undone, the
// quantities left taken off stock given back (when no save's journal is left). With the tables
// open: the journal a dead station left finished, the quantities then given back, the deletions
// it left completed, and (with a fiscal printer installed) its
// receipt settled against the printer's journal.
#pragma once

#include <gtest/gtest.h>

#include "desk/deletion/deletion.h"
#include "fiscal/fiscal.h"
#include "platform/db/workarea.h"
#include "platform/suite/posting/posting_undo.h"
#include "stock/journal/journal.h"
#include "stock/stock.h"

namespace zel_test {

inline void recover_before_tables() {
    platform::db::areas().close_all();
    platform::suite::recover_postings(platform::db::przeds_path());
    stock::give_back_when_no_journal(platform::db::przeds_path());
}

inline void recover_with_tables(bool receipts = false) {
    EXPECT_TRUE(stock::finish_left_journal());
    stock::give_back_when_no_journal(platform::db::przeds_path());
    documents::complete_left_deletions();
    if (receipts) fiscal::finish_interrupted_receipt();
}

}  // namespace zel_test
