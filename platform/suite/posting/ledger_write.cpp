/*
 * Holds a ledger table for one posting, reads positions from it, and adds or withdraws records in
 * it. A posting takes a LedgerLock, withdraws what the document left earlier, and keeps the
 * position returned or asks next_position for a new one before appending. Withdrawal and appending
 * both tell the PostingUndo before they touch the table. The routines move the selected work area,
 * its order and its record, so most put back what they moved.
 */
#include "platform/suite/posting/ledger_write.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/order_hooks.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/posting/posting_undo.h"
#include "platform/toolkit/messages.h"

namespace platform::suite {

LedgerLock::LedgerLock(std::string_view alias, int order)
    : saved_area_(db::areas().current_area()) {
    w_ = db::areas().find(alias);
    if (!w_) {
        not_posted("Brak otwartej bazy " + std::string(alias) + " !");
        return;
    }
    db::areas().select_area(w_->number());
    w_->set_order(order);
    if (!db::_file_lock()) {
        not_posted("Baza " + std::string(alias) + " zaje`ta przez inne stanowisko !");
        db::areas().select_area(saved_area_);
        return;
    }
    // Set last: the destructor unlocks only when the lock was obtained, while the caller's area is
    // selected again either way.
    ok_ = true;
}

LedgerLock::~LedgerLock() {
    if (ok_) {
        // The unlock names no table, so the ledger must be the selected area first; the posting
        // may have selected another meanwhile.
        db::areas().select_area(w_->number());
        db::_db_unlock(0);
    }
    db::areas().select_area(saved_area_);
}

// With a last lp of 41 under the prefix the result is 42; a prefix without records starts at 1.
// The seek moves w.
double next_position(db::WorkArea& w, const std::string& prefix) {
    return w.seek(Value(prefix), false, true) ? db::record_field(w, "lp").as_num() + 1 : 1;
}

// An empty date leaves y at 0, so the result is 0 in width 4, not empty text.
std::string year_of(Date d) {
    int y = 0, m = 0, day = 0;
    if (!d.empty()) split_date(d, y, m, day);
    return str(y, 4, 0);
}

void append_under(db::WorkArea& w, PostingUndo& undo, const db::NewRecord& r) {
    db::AreaGuard g(w.number());
    undo.before_append(w, r.image());
    if (!w.append_image(r.image(), false))
        throw std::runtime_error("Nie mox`na dopisac` rekordu do bazy " + w.alias());
    // Reached only after a successful append; a refusal throws with just before_append noted.
    undo.appended(w);
}

int order_keyed(db::WorkArea& w, std::string_view key) {
    auto plain = [](std::string k) {
        k = lower_ascii(k);
        k.erase(std::remove(k.begin(), k.end(), ' '), k.end());
        return k;
    };
    const std::string wanted = plain(std::string(key));
    int n = 0;
    for (const db::Order* o : w.table().orders()) {
        // Conditional orders are counted too, so that n stays the number set_order takes: if the
        // first match has a condition and the second order has none, the result is 2.
        ++n;
        if (plain(o->key_expression()) == wanted && o->for_expression().empty()) return n;
    }
    return 0;
}

double withdraw_document(db::WorkArea& w, PostingUndo& undo, std::string_view odnosnik,
                         std::string_view rok, const std::function<bool(db::WorkArea&)>& belongs,
                         const std::function<void(db::WorkArea&)>& each) {
    // Right-aligned to the width of the key: "123" becomes three blanks and "123".
    const std::string ref = padl(alltrim(odnosnik), 6);
    if (alltrim(ref).empty()) return 0;
    db::AreaGuard g(w.number());
    const int order = w.order_number();
    const uint32_t rec = w.recno();
    const std::string key = branch_key() + ref;
    auto of_document = [&] {
        return db::record_field(w, "przeds").as_str() + db::record_field(w, "zaklad").as_str() +
                   db::record_field(w, "odnosnik").as_str() ==
               key;
    };
    // Record numbers are gathered before anything changes, so neither each nor the deletions can
    // disturb the walk through the order.
    std::vector<uint32_t> found;
    if (const int by_ref = order_keyed(w, "przeds + zaklad + odnosnik")) {
        w.set_order(by_ref);
        for (bool hit = w.seek(Value(key)); hit && !w.eof() && of_document(); w.skip(1))
            found.push_back(w.recno());
    } else {
        w.set_order(0);
        for (w.go_top(); !w.eof(); w.skip(1))
            if (of_document()) found.push_back(w.recno());
    }
    w.set_order(0);
    double lp = 0;
    for (uint32_t r : found) {
        w.go_to(r);
        // Records already deleted are passed over, so they reach neither each nor the returned lp.
        if (w.table().deleted() || (belongs && !belongs(w))) continue;
        if (each) each(w);
        // With several records of that year, the last one visited gives the lp.
        if (!rok.empty() && db::record_field(w, "rok").as_str() == rok)
            lp = db::record_field(w, "lp").as_num();
        undo.before_change(w);
        w.delete_record();
        w.table().flush_record();
    }
    // The order goes back before the record, so w ends on the caller's record under the caller's
    // order.
    w.set_order(order);
    w.go_to(rec);
    return lp;
}

void put_branch(db::WorkArea& w) {
    db::put_field(w, "przeds", Value(przeds()));
    db::put_field(w, "zaklad", Value(zaklad()));
}

// Fills only the record in memory, so it belongs before append_under, which writes the image.
void put_branch(db::NewRecord& r) {
    r.put("przeds", Value(przeds()));
    r.put("zaklad", Value(zaklad()));
}

bool month_closed(std::string_view alias, Date d) {
    db::WorkArea* s = db::areas().find(alias);
    if (!s || d.empty()) return false;
    int y = 0, m = 0, day = 0;
    split_date(d, y, m, day);
    db::AreaGuard g(s->number());
    const uint32_t rec = s->recno();
    const int order = s->order_number();
    s->set_order(1);
    // The month is blank-padded, not zero-padded: March 2024 is sought as "2024 3" after the
    // branch key.
    const bool closed = s->seek(Value(branch_key() + str(y, 4, 0) + str(m, 2, 0))) &&
                        db::record_field(*s, "status").as_num() == 2;
    s->set_order(order);
    s->go_to(rec);
    return closed;
}

std::string text_arg(const Value& v) {
    return v.is_char() ? v.str() : std::string();
}

Date date_arg(const Value& v) {
    return v.is_date() ? v.date() : Date{};
}

// Text is not converted: "12" passed as characters gives 0.
double num_arg(const Value& v) {
    return v.is_num() ? v.num() : 0;
}

void not_posted(const std::string& reason) {
    tk::kom3(Value::array({Value("Dokument nie zostal` zaksie`gowany !"), Value(reason)}), 0, 0, 3);
}

}  // namespace platform::suite
