// The error log of an unattended serial run (work table baz_bledy): one line per task, "Ok" or
// "Nie wykonane", followed by a line per problem found (the place and its description).
#include "documents/serial_errors.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace sales {

namespace {

// False means no blank record could be added and nothing was written. After success b stands on
// the new row; add_blad_entry relies on this to get the task line's number.
bool append_row(db::WorkArea& b, const std::string& dokument, const std::string& opis) {
    db::AreaGuard g(b.number());
    if (!db::_appe_blan()) return false;
    db::put_field(b, "dokument", Value(dokument));
    db::put_field(b, "opis", Value(opis));
    b.table().flush_record();
    db::_db_unlock(1);
    return true;
}

// Replaces the description of a row already in the log; if the record lock is refused, the row
// keeps its old text.
void set_opis(db::WorkArea& b, uint32_t rec, const std::string& opis) {
    db::AreaGuard g(b.number());
    b.go_to(rec);
    if (!db::_rec_lock()) return;
    db::put_field(b, "opis", Value(opis));
    b.table().flush_record();
    db::_db_unlock(1);
}

bool add_blad_entry(const Value& zadanie, const Value& miejsce, const Value& opis, const Value&,
                    const Value& ok) {
    const std::string task = zadanie.as_str();
    const std::string place = text::_p(miejsce.as_str()), description = text::_p(opis.as_str());
    // Only an explicit false marks the task as failed; a missing or non-logical value counts as in
    // order.
    const bool in_order = !ok.is_log() || ok.log();
    // Cleared before any work, so it is true afterwards only if this entry was recorded.
    memvar::assign("blad_byl_kom", Value(false));
    // Without a log open (no serial run keeps one) the entry is not written, silently.
    db::WorkArea* b = db::areas().find("baz_bledy");
    bool recorded = false, refused = false;
    if (b) {
        db::KeepArea keep(b, db::KeepArea::kOrderRecord);
        b->set_order(2);
        const int width = db::field_width(*b, "dokument");
        // Padding to the field's width makes the key match whole names, so task "A1" does not find
        // "A10". A row is added only when the seek fails, so later entries share the task's line.
        const bool task_line = b->seek(Value(padr(task, width))) || append_row(*b, task, "Ok");
        const uint32_t task_rec = b->recno();
        if (task_line && alltrim(place).empty()) {
            set_opis(*b, task_rec, description);
            recorded = true;
        } else if (task_line) {
            // Written over "Ok" before the problem's own row; an entry in order leaves the line
            // alone, so it does not undo an earlier failure.
            if (!in_order) set_opis(*b, task_rec, "Nie wykonane");
            recorded = append_row(*b, place, description);
        } else {
            refused = true;
        }
    }
    if (refused)
        tk::kom3(Value::array(
                     {Value("Zadanie: " + task + "."), Value("Niepoprawny zapis opisu bl`e`du!")}),
                 0, 0, 3);
    if (recorded) {
        memvar::assign("blad_byl_kom", Value(true));
        memvar::assign("blad_ok", Value(0));
    } else {
        memvar::assign("blad_ok", Value(2));
    }
    return recorded;
}

}  // namespace

Seam<bool(const Value&, const Value&, const Value&, const Value&, const Value&)> add_blad{
    &add_blad_entry};

}  // namespace sales
