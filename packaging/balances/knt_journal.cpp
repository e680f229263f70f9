// The packaging-balance journal inside KNT_OPAK. A document save that posts packaging never
// writes a balance row in place: it opens a transaction (a marker row named after the process),
// writes each change as a journal row after the marker ("N" a new row, "E" the new data of a
// balance row, "D" a deletion) and marks the balance rows it changes; the commit, the first step
// of the document journal's replay, applies the rows in record order and removes them, and the
// rollback removes them and clears the marks.
//
// Invariants:
// - committed rows have a blank transakcja; every journal row's transakcja begins with "_WRK";
// - every journal row of a transaction stands after its marker (the save holds the file lock of
//   KNT_OPAK from before the marker to after the commit, so no other station appends between);
// - the commit is repeatable: rows already applied are deleted, and a deleted row is never
//   applied again, so a commit cut short and run again by the recovery ends as one run would.
#include "packaging/balances/knt_journal.h"

#include <utility>

#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/identity.h"
#include "platform/fs/raport.h"
#include "platform/toolkit/messages.h"

namespace packaging {

using platform::Value;
namespace db = platform::db;

namespace {

constexpr int kNameWidth = 7;
constexpr int kRekordWidth = 7;
const std::string kJournalPrefix = "_WRK";
const std::string kOpenMark = platform::str(-1, kRekordWidth);
const std::string kCommittingMark = platform::str(-2, kRekordWidth);
constexpr int kOrderJournal = 1;

char op_letter(db::WorkArea& w) {
    const std::string op = db::field_text(w, "operacja");
    return op.empty() ? ' ' : op[0];
}

std::string blanks_of(db::WorkArea& w, const char* field) {
    return std::string(static_cast<size_t>(db::field_width(w, field)), ' ');
}

void put(db::WorkArea& w, const char* field, const Value& v) {
    db::put_field(w, field, v);
}

void save_row(db::WorkArea& w) {
    w.table().flush_record();
}

// Appends a row to the current area (KNT_OPAK) and fills it: the row is held until fill has
// put its fields and reaches the file whole, in one write. A blank row, left by a process that
// died between the append and the write of its fields, would stand among the committed
// balance rows with no journal to own it. The save holds the whole table locked: the append
// must not give that lock up.
template <typename Fill>
bool append_whole(db::WorkArea& w, Fill fill) {
    db::Table::WriteBatch whole(w.table(), true);
    if (!db::_appe_blan(false)) return false;
    const bool ok = fill();
    save_row(w);
    whole.end();
    return ok;
}

// The journal fields of an image blanked; false when one of them is missing.
bool blank_journal_fields(db::WorkArea& w, Value& image) {
    return m_ascan(image, "TRANSAKCJA", Value(blanks_of(w, "transakcja"))) &&
           m_ascan(image, "REKORD", Value(blanks_of(w, "rekord"))) &&
           m_ascan(image, "OPERACJA", Value(blanks_of(w, "operacja")));
}

BalancePointHook& point_hook() {
    static BalancePointHook hook;
    return hook;
}

void balance_point(std::string_view point) {
    if (point_hook()) point_hook()(point);
}

void bad_transaction(bool recovery) {
    platform::fs::raport(recovery ? 6231 : 6211, "KNT_OPAK - bledna zawartosc transakcji");
    platform::tk::kom3(Value("Bl`e`dnie zapisana transakcja w bazie KNT_OPAK !"), 0, 0, 3);
}

}  // namespace

DeletedRowsHidden::DeletedRowsHidden() : old_(db::set_deleted(true)) {}
DeletedRowsHidden::~DeletedRowsHidden() {
    db::set_deleted(old_);
}

void set_balance_point_hook(BalancePointHook hook) {
    point_hook() = std::move(hook);
}

db::WorkArea& knt_opak(const char* routine) {
    db::WorkArea* w = db::areas().find("knt_opak");
    if (!w) throw platform::RuntimeError(routine, "the table KNT_OPAK is not open");
    return *w;
}

std::string process_name() {
    return platform::padr(platform::fs::nazwa_procesu(), kNameWidth);
}

std::string process_tag() {
    return platform::strtran(platform::fs::nazwa_procesu(), kJournalPrefix);
}

bool m_ascan(Value& image, const std::string& name, const Value& value) {
    if (!image.is_array()) return false;
    for (Value& item : image.arr()) {
        if (!item.is_array() || item.arr().size() < 2 || !item.arr()[0].is_char()) continue;
        if (platform::upper_ascii(item.arr()[0].str()) == name) {
            item.arr()[1] = value;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Control operations

bool t_transaction() {
    db::WorkArea* w = db::areas().find("knt_opak");
    if (!w) return false;
    db::AreaGuard g(w->number());
    return append_whole(*w, [&] {
        put(*w, "transakcja", Value(process_name()));
        put(*w, "rekord", Value(platform::str(-1, db::field_width(*w, "rekord"))));
        return true;
    });
}

bool t_niezreal(Value& nr_tran) {
    DeletedRowsHidden hidden;
    nr_tran = Value("");
    if (!db::areas().find("knt_opak")) return false;
    db::SavedAreas saved;
    saved.save("KNT_OPAK", kOrderJournal);
    db::WorkArea& w = knt_opak("T_NIEZREAL");
    const bool found = w.seek(Value(kJournalPrefix));
    if (found) nr_tran = Value(platform::alltrim(db::field_text(w, "transakcja")));
    saved.restore();
    return found;
}

bool t_commit(const Value& nr_trans_in) {
    DeletedRowsHidden hidden;
    const bool recovery = nr_trans_in.is_char();
    if (!recovery && !db::areas().find("knt_opak")) return true;  // no table, no transaction
    const std::string nr_trans =
        platform::padr(recovery ? nr_trans_in.str() : process_name(), kNameWidth);
    if (platform::alltrim(nr_trans).empty()) return true;
    if (!db::areas().find("knt_opak"))
        throw platform::RuntimeError("T_COMMIT", "the table KNT_OPAK is not open");
    db::SavedAreas saved;
    saved.save("KNT_OPAK", kOrderJournal);
    db::WorkArea& w = knt_opak("T_COMMIT");
    if (!w.seek(Value(nr_trans))) return true;
    const std::string name = platform::padr(nr_trans, db::field_width(w, "transakcja"));
    if (w.seek(Value(name + kOpenMark))) {
        put(w, "rekord", Value(kCommittingMark));
        save_row(w);
        w.table().flush(true);
        balance_point("committing");
    }
    if (!w.seek(Value(name + kCommittingMark))) {
        bad_transaction(recovery);
        return false;
    }
    bool result = true;
    const uint32_t marker = w.recno();
    const uint32_t last = w.table().record_count();
    for (uint32_t r = marker + 1; r <= last; ++r) {
        w.go_to(r);
        // Rows already applied (deleted) and rows that are not this transaction's: committed rows
        // written after it by another writer, or its new rows a cut-short commit made committed.
        if (w.table().deleted() || db::field_text(w, "transakcja") != name) continue;
        const double target = platform::val(db::field_text(w, "rekord"));
        switch (op_letter(w)) {
            case 'D':
                if (target > 0) {
                    w.go_to(static_cast<uint32_t>(target));
                    w.delete_record();
                    save_row(w);
                    w.table().flush(true);  // on disk before its journal row goes
                    w.go_to(r);
                }
                w.delete_record();
                save_row(w);
                break;
            case 'N':
                put(w, "transakcja", Value(blanks_of(w, "transakcja")));
                put(w, "rekord", Value(blanks_of(w, "rekord")));
                put(w, "operacja", Value(blanks_of(w, "operacja")));
                save_row(w);
                break;
            case 'E': {
                Value image = db::read_rekord();
                if (target > 0 && target <= last && blank_journal_fields(w, image)) {
                    w.go_to(static_cast<uint32_t>(target));
                    db::write_rekord(image);
                    save_row(w);
                    w.table().flush(true);  // on disk before its journal row goes
                    w.go_to(r);
                    w.delete_record();
                    save_row(w);
                } else {
                    result = false;
                }
                break;
            }
            default:
                result = false;
        }
        balance_point("row applied");
    }
    w.table().flush(true);
    if (result) {
        w.go_to(marker);
        w.delete_record();
        save_row(w);
        w.table().flush(true);
        balance_point("marker removed");
    }
    return result;
}

void t_rollback() {
    DeletedRowsHidden hidden;
    if (!db::areas().find("knt_opak")) return;
    db::SavedAreas saved;
    saved.save("KNT_OPAK", kOrderJournal);
    db::WorkArea& w = knt_opak("T_ROLLBACK");
    const uint32_t last = w.table().record_count();
    while (w.seek(Value(kJournalPrefix), false, true) && !w.table().deleted()) {
        const uint32_t row = w.recno();
        const double target = platform::val(db::field_text(w, "rekord"));
        if (target > 0 && target <= last) {
            w.go_to(static_cast<uint32_t>(target));
            put(w, "operacja", Value(blanks_of(w, "operacja")));
            save_row(w);
            w.go_to(row);
        }
        w.delete_record();
        save_row(w);
    }
    w.table().flush(true);
}

// ---------------------------------------------------------------------------------------------
// Journal members

bool t_appe_blan() {
    db::WorkArea& w = db::areas().current_or_throw("T_APPE_BLAN");
    return append_whole(w, [&] {
        put(w, "transakcja", Value(process_name()));
        put(w, "rekord", Value(platform::str(0, kRekordWidth)));
        put(w, "operacja", Value("N" + process_tag()));
        return true;
    });
}

bool t_dbseek(const std::string& szukany, bool near) {
    DeletedRowsHidden hidden;
    db::WorkArea& w = db::areas().current_or_throw("T_DBSEEK");
    const int width = db::field_width(w, "transakcja");
    if (w.seek(Value(std::string(static_cast<size_t>(width), ' ') + szukany), near)) return true;
    const uint32_t at = w.eof() ? 0 : w.recno();
    if (w.seek(Value(platform::padr(process_name(), width) + szukany))) return true;
    if (at)
        w.go_to(at);
    else
        w.go_to(w.table().record_count() + 1);
    return false;
}

Value t_read_rekord() {
    DeletedRowsHidden hidden;
    db::WorkArea& w = db::areas().current_or_throw("T_READ_REKORD");
    const uint32_t rek = w.recno();
    const bool pending = op_letter(w) == 'E';
    bool error = false;
    Value image;
    db::SavedAreas saved;
    if (pending) {
        saved.save(w.alias(), kOrderJournal);
        if (!w.seek(Value(platform::padr(process_name(), db::field_width(w, "transakcja")) +
                          platform::str(rek, kRekordWidth)))) {
            Value lines = Value::array();
            lines.arr().push_back(Value("Baza: " + w.alias()));
            lines.arr().push_back(
                Value("Bl`a`d odczytu rekordu nr " + platform::alltrim(platform::str(rek, 10))));
            platform::tk::kom3(lines, 0, 0, 3);
            error = true;
            w.go_to(rek);
        }
    }
    if (!error) image = db::read_rekord();
    if (pending) saved.restore();
    if (error || !blank_journal_fields(w, image)) return Value::array();
    return image;
}

bool t_write_rekord(Value aRek) {
    DeletedRowsHidden hidden;
    db::WorkArea& w = db::areas().current_or_throw("T_WRITE_REKORD");
    const uint32_t rek = w.recno();
    const std::string op = db::field_text(w, "operacja");
    if (!m_ascan(aRek, "TRANSAKCJA", Value(process_name())) ||
        !m_ascan(aRek, "REKORD", Value(platform::str(rek, kRekordWidth))) ||
        !m_ascan(aRek, "OPERACJA", Value(op)))
        return false;
    const char letter = op.empty() ? ' ' : op[0];
    if (letter == 'E') {
        db::SavedAreas saved;
        saved.save(w.alias(), kOrderJournal);
        if (!w.seek(Value(platform::padr(process_name(), db::field_width(w, "transakcja")) +
                          platform::str(rek, kRekordWidth))))
            return false;
        const bool ok = db::write_rekord(aRek);
        save_row(w);
        return ok;
    }
    if (letter == 'N') {
        const bool ok = db::write_rekord(aRek);
        save_row(w);
        return ok;
    }
    bool ok = false;
    if (!append_whole(w, [&] {
            ok = db::write_rekord(aRek);
            put(w, "operacja", Value("E" + process_tag()));
            return true;
        }))
        return false;
    w.go_to(rek);
    put(w, "operacja", Value("E" + process_tag()));
    save_row(w);
    return ok;
}

bool t_replace(const std::vector<FieldChange>& aCo) {
    DeletedRowsHidden hidden;
    db::WorkArea& w = db::areas().current_or_throw("T_REPLACE");
    const uint32_t rek = w.recno();
    w.set_order(kOrderJournal);
    const std::string name = platform::padr(process_name(), db::field_width(w, "transakcja"));
    char letter = op_letter(w);
    if (letter != 'E' && letter != 'N') {
        Value image = db::read_rekord();
        if (!append_whole(w, [&] {
                db::write_rekord(image);
                put(w, "transakcja", Value(name));
                put(w, "rekord", Value(platform::str(rek, kRekordWidth)));
                put(w, "operacja", Value("E" + process_tag()));
                return true;
            }))
            return false;
        const uint32_t journal_row = w.recno();
        w.go_to(rek);
        put(w, "operacja", Value("E" + process_tag()));
        save_row(w);
        w.go_to(journal_row);
    } else if (letter == 'E' && db::field_text(w, "transakcja") != name) {
        if (!w.seek(Value(name + platform::str(rek, kRekordWidth)))) return false;
    }
    bool result = true;
    db::Table& t = w.table();
    for (const FieldChange& c : aCo) {
        const int i = w.field_index(c.field);
        if (i < 0) continue;
        const char type = t.fields()[static_cast<size_t>(i)].type;
        const Value now = w.get(i);
        const bool memo = type == 'M';
        if (!(memo && c.value.is_char()) && now.type() != c.value.type() &&
            !(now.is_char() && c.value.is_char()))
            continue;
        if (c.mode == ' ') {
            w.put(i, c.value);
        } else if (c.mode == '+') {
            if (now.is_char())
                w.put(i, Value(platform::alltrim(now.str()) + c.value.str()));
            else if (now.is_num())
                w.put(i, Value(now.num() + c.value.num()));
            else if (now.is_date())
                w.put(i,
                      Value(platform::Date{now.date().jd + static_cast<int32_t>(c.value.num())}));
            else
                result = false;
        } else {
            result = false;
        }
    }
    save_row(w);
    return result;
}

bool t_delete() {
    db::WorkArea& w = db::areas().current_or_throw("T_DELETE");
    const uint32_t n = w.recno();
    if (!append_whole(w, [&] {
            put(w, "transakcja", Value(process_name()));
            put(w, "rekord", Value(platform::str(n, kRekordWidth)));
            put(w, "operacja", Value("D" + process_tag()));
            return true;
        }))
        return false;
    w.go_to(n);
    put(w, "operacja", Value("D" + process_tag()));
    save_row(w);
    return true;
}

}  // namespace packaging
