// The table walks of the goods changes that rewrite the rows naming a goods card (a code change,
// a purchase price edited on a card without price history): the tables locked whole, in one
// fixed order, before the first change, and the rewrite of the matching rows of a table. Every
// rewrite changes only what still holds the old value, so a change repeated after a station
// died completes it.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "catalog/card/card_internal.h"
#include "catalog/card/pending_change.h"
#include "platform/core/value.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"

namespace goods::card_detail {

// The tables locked for a change, in locking order (the flags of CLOSESKRBAS follow it).
inline constexpr std::array<const char*, 10> kChangeTables = {
    "POZYCJE", "STAN_MAG", "SKLADNIK", "MATGRUPY", "MATKONTA",
    "CEN_TOW", "KNT_OPAK", "OPAKOW",   "ZAMIEN",   "ZAMOW"};

// Whether the finance-accounting link is on (account assignments follow the goods cards).
bool fk_on();

// The flags of kChangeTables, none locked.
platform::Value no_tables_locked();

// Locks, in order, the tables of kChangeTables the change uses (used(i) true; a table the
// flags already hold locked is skipped); false, those taken released, at the first refusal.
bool lock_change_tables(const std::function<bool(size_t)>& used, platform::Value& flags);

// Rewrites, in one order of a table, the rows of the key range that begin at key: each row
// in range that matches gets its change; a changed row may leave the range, so the walk keeps
// its place by the row after it.
template <class InRange, class Matches, class Apply>
void rewrite_range(platform::db::WorkArea& w, int order, const std::string& key, InRange in_range,
                   Matches matches, Apply apply) {
    namespace db = platform::db;
    db::AreaGuard sel(w.number());
    db::KeepArea keep(&w, db::KeepArea::kOrder);
    DeletedHidden hidden;
    w.set_order(order);
    w.seek(platform::Value(key), true);
    while (!w.eof() && in_range(w)) {
        if (!matches(w)) {
            w.skip(1);
            continue;
        }
        const uint32_t here = w.recno();
        w.skip(1);
        const uint32_t next = w.eof() ? 0 : w.recno();
        w.go_to(here);
        apply(w);
        w.table().flush_record();
        step(w.alias());
        if (next == 0) break;
        w.go_to(next);
    }
}

// Rewrites the rows of a table in record order (tables whose orders do not lead with the code).
template <class Matches, class Apply>
void rewrite_all(platform::db::WorkArea& w, Matches matches, Apply apply) {
    namespace db = platform::db;
    db::AreaGuard sel(w.number());
    db::KeepArea keep(&w, db::KeepArea::kRecord);
    for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
        w.go_to(r);
        if (w.table().deleted() || !matches(w)) continue;
        apply(w);
        w.table().flush_record();
        step(w.alias());
    }
}

// A purchase price edited on a card without price history: the card edited (first) and the
// other cards of its code taking the new price, each with its warehouse.
struct PriceChange {
    struct Card {
        uint32_t recno = 0;
        int magazyn = 0;
    };
    std::string code;  // 13
    double old_price = 0, new_price = 0;
    bool fk = false;  // account assignments follow
    std::vector<Card> cards;
};

// The price edit of a card save: begin() under the save's lock of STAN_MAG, before the card is
// written, opens and locks the tables of the rows and records the change; complete(), once the
// card is written, carries the new price to the other cards and to every row naming them, and
// removes the record. Whatever begin() took is given back when the guard ends.
class PriceEditGuard {
  public:
    PriceEditGuard();
    ~PriceEditGuard();
    PriceEditGuard(const PriceEditGuard&) = delete;
    PriceEditGuard& operator=(const PriceEditGuard&) = delete;

    // c gives code and prices; edited is the card's record, grupa its goods type; all_cards:
    // the other cards of the code at the old price follow. False (told, nothing held, nothing
    // changed) when a table does not open or lock or the record cannot be made.
    bool begin(PriceChange c, uint32_t edited, const std::string& grupa, bool all_cards);
    void complete();

  private:
    void release();
    platform::Value flags_;
    std::vector<std::string> opened_;
    PendingChange pending_;
    PriceChange change_;
};

// Completes a price edit a dead station left; false when a table does not open or lock.
bool complete_price_change(std::map<std::string, std::string>& values);

}  // namespace goods::card_detail
