// What the suite's posting routines share: taking a ledger table for a posting (its file lock,
// the caller's work area given back on every exit), the next entry position of the branch and
// year, and the message of a posting that was not made.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/dates.h"
#include "platform/core/value.h"

namespace platform::db {
class NewRecord;
class WorkArea;
}  // namespace platform::db

namespace platform::suite {

class PostingUndo;

// A ledger table held for one posting: selected, in order, file-locked; on destruction the
// lock is given back and the caller's work area selected again.
class LedgerLock {
  public:
    LedgerLock(std::string_view alias, int order);
    ~LedgerLock();
    LedgerLock(const LedgerLock&) = delete;
    LedgerLock& operator=(const LedgerLock&) = delete;
    // The table, or null when it is not open or the lock was refused (the message was shown).
    db::WorkArea* table() const { return ok_ ? w_ : nullptr; }

  private:
    db::WorkArea* w_ = nullptr;
    int saved_area_ = 0;
    bool ok_ = false;
};

// The position after the greatest lp of the prefix (the order's key begins with the prefix
// and ends with str(lp, 7)).
double next_position(db::WorkArea& w, const std::string& prefix);
// The year of a date as four characters.
std::string year_of(Date d);
// Appends the record made whole in memory (r, of w's table) to w under the posting's undo (noted
// before and after), in one write: a station killed meanwhile leaves no blank or half-filled
// record standing; w then stands on it. Throws when the append is refused.
void append_under(db::WorkArea& w, PostingUndo& undo, const db::NewRecord& r);
// The number of the order of w whose key is key (letter case and blanks aside) and which has
// no condition, found whatever its number; 0 when the index has none.
int order_keyed(db::WorkArea& w, std::string_view key);
// The live records of the document odnosnik in the branch (found in the order keyed by
// przeds + zaklad + odnosnik, else by a walk) for which belongs is true (no test: all), each
// noted under the undo and marked deleted, so that the posting written next replaces them: a
// document posted again, after an edit or after a posting whose mark was lost, stands once.
// each is called on every record before it is marked. Returns the position lp they held in
// the year rok, for the new entry to keep; 0 when none was of that year (or rok is empty: a
// ledger without years). An empty reference withdraws nothing.
double withdraw_document(db::WorkArea& w, PostingUndo& undo, std::string_view odnosnik,
                         std::string_view rok,
                         const std::function<bool(db::WorkArea&)>& belongs = {},
                         const std::function<void(db::WorkArea&)>& each = {});
// przeds and zaklad of the current branch into the current record, or into a new one.
void put_branch(db::WorkArea& w);
void put_branch(db::NewRecord& r);
// The month of the date is closed in a month-state table (status 2 in the record of
// przeds + zaklad + rok + str(miesiac, 2)); a table that is not open closes nothing.
bool month_closed(std::string_view alias, Date d);
// Arguments of the routines called by name: a value of another type counts as empty.
std::string text_arg(const Value& v);
Date date_arg(const Value& v);
double num_arg(const Value& v);
// "Dokument nie zostal` zaksie`gowany !" with the reason.
void not_posted(const std::string& reason);

}  // namespace platform::suite
