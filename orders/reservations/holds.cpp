// The shared pieces of the reservation routines: keys, holds, message mode, progress.
#include "orders/reservations/holds.h"

#include <cstdlib>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"

using namespace platform;

namespace orders::rez {

std::string temporary_reference() {
    // With WRK unset the result is "WRK" and three spaces; with WRK set to "12345" it is "WRK123".
    const char* env = std::getenv("WRK");
    return padr("WRK" + std::string(env ? env : "").substr(0, 3), 6);
}

bool kwartel() {
    return memvar::text("pikconfig") == "KWARTEL";
}

db::WorkArea& area(const char* alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw RuntimeError(alias, std::string("the table ") + alias + " is not open");
    return *w;
}

std::string item_key(int magazyn, const std::string& material, double cena) {
    return text::_pl(suite::zaklad() + str(magazyn, 3, 0) + padr(material, 13) + str(cena, 13, 2));
}

bool seek_card(db::WorkArea& m, const std::string& material, double cena, int magazyn) {
    m.set_order(stock::kOrderGoodsPriceWh);
    return m.seek(Value(stock::card_key(material, cena, magazyn)));
}

bool seek_card_of(db::WorkArea& m, db::WorkArea& z) {
    return seek_card(m, db::field_text(z, "material"), db::field_num(z, "cena"),
                     static_cast<int>(db::field_num(z, "magazyn")));
}

uint64_t count_keys(db::WorkArea& w, const std::string& prefix) {
    // The prefix bounds both ends, so the count covers just the keys under it. The scope is then
    // set to an empty value, not to one the caller had before.
    db::db_set_scope(w, 255, Value(prefix));
    const uint64_t n = db::cmx_key_count(w);
    db::db_set_scope(w, 255, Value());
    return n;
}

std::string quantity_picture() {
    const int d = static_cast<int>(memvar::num("sp_ilosc"));
    std::string picture = "9 999 999";
    // With sp_ilosc at 2 the picture becomes "9 999 999.99"; at 0 or below it has no decimal
    // point.
    if (d >= 1) picture.append(".").append(static_cast<size_t>(d), '9');
    return picture;
}

Value block(std::function<Value()> fn) {
    return term::make_block([fn = std::move(fn)](std::span<Value>) { return fn(); });
}

int query_level() {
    return static_cast<int>(memvar::num("p_query"));
}

// The semaphore comes first and is given back at once if the record lock is refused, so a false
// result leaves nothing of this call behind.
bool Holds::take(db::WorkArea& w, bool sem) {
    db::AreaGuard g(w.number());
    const uint32_t recno = w.recno();
    if (sem && !db::semaf_t(true)) return false;
    // A lock that already stands is entered as not ours, so release() leaves it. Taking the same
    // record twice therefore unlocks it once, through the first entry.
    const bool had_lock = w.table().record_locked(recno);
    if (!had_lock && !db::_rec_lock(recno)) {
        if (sem) db::semaf_f();
        return false;
    }
    held_.push_back({&w, recno, sem, !had_lock});
    return true;
}

bool Holds::semaphore(db::WorkArea& w) {
    db::AreaGuard g(w.number());
    if (!db::semaf_t(true)) return false;
    held_.push_back({&w, w.recno(), true, false});
    return true;
}

bool Holds::appended(db::WorkArea& w, bool sem) {
    // The lock is entered before the semaphore is tried, so release() still unlocks the new record
    // when the semaphore is refused.
    held_.push_back({&w, w.recno(), false, true});
    if (!sem) return true;
    return semaphore(w);
}

// True only for a lock this object took itself; a record the caller had locked beforehand gives
// false.
bool Holds::holds(const db::WorkArea& w, uint32_t recno) const {
    for (const Hold& h : held_)
        if (h.w == &w && h.recno == recno && h.lock) return true;
    return false;
}

bool Holds::has_semaphore(const db::WorkArea& w, uint32_t recno) const {
    for (const Hold& h : held_)
        if (h.w == &w && h.recno == recno && h.sem) return true;
    return false;
}

namespace {
Holds* g_item_edit = nullptr;
}  // namespace

// Edits nest like a stack: each one remembers the holds that stood before it, so they must end in
// reverse order of their start.
ItemEdit::ItemEdit() : outer_(g_item_edit) {
    g_item_edit = &records_;
}

ItemEdit::~ItemEdit() {
    // This runs before records_ is destroyed, so current() no longer returns these holds while
    // their semaphores are being given back.
    g_item_edit = outer_;
}

Holds* ItemEdit::current() {
    return g_item_edit;
}

void Holds::release() {
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
        db::WorkArea& w = *it->w;
        if (it->lock) {
            // Flushed before the unlock, so another station cannot lock the record ahead of the
            // write.
            w.table().flush_record();
            w.table().unlock_record(it->recno);
        }
        if (it->sem) {
            db::AreaGuard g(w.number());
            const uint32_t here = w.recno();
            // semaf_f takes no record number and works on the current record, so the area moves to
            // the held record and then back to where it stood.
            if (here != it->recno) w.go_to(it->recno);
            db::semaf_f();
            if (here != it->recno) w.go_to(here);
        }
    }
    // Emptying the list lets the destructor call release() again after an explicit call without
    // giving anything back twice.
    held_.clear();
}

void Reporter::fail(const Value& lines, int seconds, const std::string& description) const {
    if (opis_)
        *opis_ = Value(description);
    else
        tk::kom3(lines, 0, 0, seconds);
}

void Progress::open(const std::string& note, const std::string& caption) {
    bar_ = tk::initprogres();
    note_ = tk::kom4(Value(note));
    // Set before phase(), which does nothing while shown_ is false.
    shown_ = true;
    phase(caption);
}

void Progress::phase(const std::string& caption) const {
    if (shown_) tk::daj_wzorzec(Value(), Value(caption));
}

void Progress::step(double done, double total) const {
    if (shown_) tk::goprogres(done, total);
}

void Progress::close() {
    if (!shown_) return;
    tk::daj_wzorzec(Value(), Value(""));
    tk::zwin(note_);
    tk::zwin(bar_);
    shown_ = false;
}

}  // namespace orders::rez
