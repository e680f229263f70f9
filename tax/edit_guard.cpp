#include "platform/core/numfmt.h"
#include "tax/edit_guard.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/ini.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/datafolder.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "tax/ksef_shared.h"

using namespace platform;

namespace tax {
namespace {

// While a save's commit takes the document back (its locks held), what would be shown is kept
// for the save to show once it has given its locks back.
std::vector<std::string>*& kept_lines() {
    static std::vector<std::string>* k = nullptr;
    return k;
}

void kom(std::vector<std::string> lines, int n) {
    if (std::vector<std::string>* k = kept_lines()) {
        k->insert(k->end(), lines.begin(), lines.end());
        return;
    }
    Array a;
    for (std::string& l : lines) a.push_back(Value(std::move(l)));
    tk::kom3(Value::array(std::move(a)), 0, 0, n);
}

// The e-invoice folder of the enterprise and a file in it, whatever the case of the names.
std::string folder_of(const std::string& base, std::initializer_list<const char*> parts) {
    std::string f = base;
    for (const char* p : parts) {
        const std::string found = fs::find_in_folder(f, p);
        f = found.empty() ? fs::join(f, p) : found;
    }
    return f;
}

// Writes a marker file only when it does not exist yet, in one step, so that two stations (or
// a station and the sender) cannot both take it.
bool create_marker(const std::string& path, const std::string& line) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::string data = text::_p(line) + "\r\n";
    const bool ok = ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
    ::close(fd);
    if (!ok) ::unlink(path.c_str());
    return ok;
}

double numeric_value(const std::string& s) {
    size_t used = 0;
    const double d = platform::read_number(s, &used);
    return used == 0 ? NAN : d;
}

enum class Folder { przetw, synchr };

// Takes the document back from a sender folder; true when it may be edited. Without `take` it
// only reads: true when the sender would give the document back now.
bool withdraw(const std::string& ksef, const std::string& file, const std::string& odnosnik,
              Folder which, bool take) {
    if (!db::_open_local(ksef, "DOKI_EXP.dbf", "DOKI_EXP", "S")) {
        if (which == Folder::przetw)
            kom({"Nie mox`na edytowac` wybranego dokumentu,",
                 "z powodu nieudanej pro`by otwarcia bazy KSEF_EXP.dbf"},
                4);
        else
            kom({"Nie mox`na edytowac` wybranego dokumentu,",
                 "z powodu nieudanej pro`by otwarcia bazy KSEF_EXP.dbf.",
                 "Sprawdzenie statusu dokumentu niemox`liwe."},
                4);
        return false;
    }
    // The sender's table is closed (its row lock going with it) on every way out, an error
    // included.
    struct CloseTable {
        ~CloseTable() { db::_close_local("DOKI_EXP"); }
    } close_table;
    db::WorkArea* q = db::areas().find("doki_exp");
    bool allowed = true;
    const double odn = numeric_value(odnosnik);
    if (q) {
        db::areas().select_area(q->number());
        for (q->go_top(); !q->eof(); q->skip(1)) {
            if (q->table().deleted() || db::field_value(q, "odnosnik").as_num() != odn) continue;
            if (!alltrim(db::field_text(q, "nr_ksef")).empty()) {
                kom({"Wybrany dokument zostal` przesl`any do KSeF.", "Nie mox`e byc` edytowany."},
                    4);
                allowed = false;
            } else if (!take) {
                // Only read: a row without its KSeF number can be taken back.
            } else if (!db::_rec_lock()) {
                // The sender holds the row: its state cannot be changed now.
                kom({"Wybrany dokument nie mox`e byc` edytowany,",
                     "poniewax` nie zostal` zal`ox`ony plik informuja`cy",
                     "o usunie`ciu rekordu z bazy DOKI_EXP.dbf."},
                    5);
                allowed = false;
            } else if (!fs::array2file(folder_of(ksef, {"INFO_DEL.exp"}),
                                       std::vector<std::string>{"Usunieto rekord"})) {
                db::_db_unlock(1);
                kom({"Wybrany dokument nie mox`e byc` edytowany,",
                     "poniewax` nie zostal` zal`ox`ony plik informuja`cy",
                     "o usunie`ciu rekordu z bazy DOKI_EXP.dbf."},
                    5);
                allowed = false;
            } else {
                q->delete_record();
                q->table().flush_record();
                db::_db_unlock(1);
                fs::e_filedelete(file);
            }
            break;
        }
    }
    return allowed;
}

}  // namespace

// The queue's table and its rows are held by a deletion's hold across its steps
// (`QueueHold::Held`), whose type the header names: they are of the same linkage.
namespace queue_parts {

enum class Queue { nothing, allowed, refused };

// A refusal is shown, or (a deletion, which reports each document) given back as its short
// reason.
using Say = std::function<void(std::vector<std::string>, int, const char*)>;

// The program's own outgoing queue (KSEF_EXP), opened for the routine when it was not open and
// closed again when the routine is done with it.
class QueueTable {
  public:
    QueueTable() = default;
    QueueTable(const QueueTable&) = delete;
    QueueTable& operator=(const QueueTable&) = delete;
    ~QueueTable() { close(); }
    // False (refused, said) when the queue is there and cannot be opened; q stays null when
    // there is no queue.
    bool open(const Say& say) {
        q = db::areas().find("ksef_exp");
        if (q) return true;
        if (!suite::table_exists(fs::map_path(db::table_folder("KSEF_EXP")), "KSEF_EXP"))
            return true;
        if (!db::_open_set("KSEF_EXP", "S") || !(q = db::areas().find("ksef_exp"))) {
            say({"Nie mox`na edytowac` wybranego dokumentu,",
                 "z powodu nieudanej pro`by otwarcia bazy KSEF_EXP.dbf"},
                4, "nieotwarta baza KSEF_EXP");
            q = nullptr;
            return false;
        }
        opened_ = true;
        return true;
    }
    void close() {
        if (opened_) db::_close_set("KSEF_EXP");
        opened_ = false;
        q = nullptr;
    }
    // The queue found again once the routine's caller may have closed it or opened it anew.
    bool again(const Say& say) {
        if (db::WorkArea* now = db::areas().find("ksef_exp"); now && now == q) return true;
        opened_ = false;
        q = nullptr;
        return open(say);
    }
    db::WorkArea* q = nullptr;

  private:
    bool opened_ = false;
};

// The document's live row of the queue and what it says of it, read only. A row that has its
// KSeF number refuses for good; one the sender has taken over (listed in a hand-off file it
// claimed, not rejected) is being sent and refuses; any other row (queued, or handed off in a
// file the sender has not taken yet, or rejected) may be taken back.
struct QueueRow {
    Queue state = Queue::nothing;
    uint32_t row = 0;
    std::string plik, month;
    bool claimed = false;  // refused only because the sender has taken the hand-off over
};

}  // namespace queue_parts

namespace {

using queue_parts::Queue;
using queue_parts::QueueRow;
using queue_parts::QueueTable;
using queue_parts::Say;

Say sayer(std::string* reason) {
    return [reason](std::vector<std::string> lines, int n, const char* brief) {
        if (reason)
            *reason = brief;
        else
            tax::kom(std::move(lines), n);
    };
}


void being_sent(const Say& say) {
    say({"Dokument jest aktualnie wysyl`any do KSeF.", "Nie mox`e byc` edytowany."}, 5,
        "wysyl`any do KSeF");
}

QueueRow find_row(db::WorkArea& q, const std::string& key, const Say& say) {
    QueueRow r;
    db::KeepArea keep(&q, db::KeepArea::kOrderRecord);
    q.set_order(1);
    for (q.seek(Value(key));
         !q.eof() && db::field_text(q, "zaklad") + db::field_text(q, "odnosnik") == key; q.skip(1))
        if (!q.table().deleted()) {
            r.row = q.recno();
            break;
        }
    if (r.row == 0) return r;
    r.state = Queue::refused;
    if (!alltrim(db::field_text(q, "nr_ksef")).empty()) {
        say({"Wybrany dokument zostal` przesl`any do KSeF.", "Nie mox`e byc` edytowany."}, 4,
            "przesl`any do KSeF");
        return r;
    }
    r.plik = alltrim(db::field_text(q, "plik"));
    // The month folder the queue keeps the file in: that of the date in its name.
    r.month = ksef_files::file_month_folder(r.plik);
    const bool rejected = db::field_num(q, "status") == -1;
    if (!rejected && !r.month.empty() && ksef_files::taken_by_sender(r.month, r.plik)) {
        being_sent(say);
        r.claimed = true;
        return r;
    }
    r.state = Queue::allowed;
    return r;
}

// The row's lock, false (said) when the queue is open at another station; a row this station
// holds already is held.
bool lock_row(db::WorkArea& q, uint32_t row, const Say& say) {
    if (q.table().record_locked(row) || q.table().lock_record(row)) return true;
    say({"Wybrany dokument nie mox`e byc` edytowany,",
         "poniewax` kolejka e-faktur do KSeF jest otwarta na innym stanowisku."},
        5, "kolejka KSeF otwarta na innym stanowisku");
    return false;
}

// The held row deleted and the copy the sender would read deleted, so that nothing of the
// document as it stands now goes to the system after it has changed or gone.
void delete_row(db::WorkArea& q, const QueueRow& r) {
    q.go_to(r.row);
    {
        db::AreaGuard g(q.number());
        q.delete_record();
        q.table().flush_record();
    }
    q.table().unlock_record(r.row);
    if (!r.month.empty())
        if (const auto copy = fs::safe_join(ksef_files::find_or_join(r.month, "EOdczyt"), r.plik))
            if (fs::file(*copy)) fs::e_filedelete(*copy);
}

std::string queue_key(db::WorkArea& n) {
    return db::field_text(n, "zaklad") + db::field_text(n, "odnosnik");
}

}  // namespace

bool ok_del_ksef_queue(std::string& reason) {
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n || n->eof()) return true;
    const db::AreaGuard back(db::areas().current_area());
    const Say say = sayer(&reason);
    QueueTable table;
    if (!table.open(say)) return false;
    return !table.q || find_row(*table.q, queue_key(*n), say).state != Queue::refused;
}

struct QueueHold::Held {
    QueueTable table;
    QueueRow row;
    std::string key;  // branch and reference
    std::unique_ptr<db::SemaphoreHold> semaphore;
};

QueueHold::QueueHold() = default;

QueueHold::~QueueHold() {
    if (!held_) return;
    // The row's lock goes with a table closed meanwhile.
    db::WorkArea* q = held_->table.q;
    if (q && q == db::areas().find("ksef_exp") && held_->row.row &&
        q->table().record_locked(held_->row.row))
        q->table().unlock_record(held_->row.row);
}

bool QueueHold::take(std::string& reason) {
    return hold(&reason);
}

bool QueueHold::take_shown() {
    return hold(nullptr);
}

bool QueueHold::hold(std::string* reason) {
    held_.reset();
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n || n->eof()) return true;
    const db::AreaGuard back(db::areas().current_area());
    const Say say = sayer(reason);
    held_ = std::make_unique<Held>();
    if (!held_->table.open(say)) return false;
    if (!held_->table.q) return true;
    held_->key = queue_key(*n);
    held_->row = find_row(*held_->table.q, held_->key, say);
    if (held_->row.state == Queue::refused) return false;
    if (held_->row.state == Queue::nothing) return true;
    db::areas().select_area(n->number());
    held_->semaphore = std::make_unique<db::SemaphoreHold>(false);
    if (!*held_->semaphore) {
        being_sent(say);
        return false;
    }
    // Read again under the semaphore: the sender may have taken the hand-off over and sent the
    // document between the first reading and the semaphore.
    held_->row = find_row(*held_->table.q, queue_key(*n), say);
    if (held_->row.state == Queue::refused) return false;
    if (held_->row.state == Queue::nothing) return true;
    return lock_row(*held_->table.q, held_->row.row, say);
}

bool QueueHold::queued() const {
    return held_ && held_->row.state == Queue::allowed;
}

void QueueHold::let_row_go() {
    if (!queued()) return;
    db::WorkArea* q = held_->table.q;
    if (q && q == db::areas().find("ksef_exp") && q->table().record_locked(held_->row.row))
        q->table().unlock_record(held_->row.row);
}

bool QueueHold::lock_again() {
    if (!queued()) return true;
    const db::AreaGuard back(db::areas().current_area());
    const Say say = sayer(nullptr);
    if (!held_->table.again(say)) return false;
    if (!held_->table.q) {
        held_->row = QueueRow{};
        return true;
    }
    QueueRow r =
        find_row(*held_->table.q, held_->key, [](std::vector<std::string>, int, const char*) {});
    // Taken over by the sender while the document was held: nothing of it was sent.
    if (r.state == Queue::refused && r.claimed) r.state = Queue::allowed;
    if (r.state == Queue::refused) {
        find_row(*held_->table.q, held_->key, say);
        return false;
    }
    held_->row = r;
    return r.state == Queue::nothing || lock_row(*held_->table.q, r.row, say);
}

void QueueHold::take_out() {
    if (!held_) return;
    if (queued() && held_->table.q == db::areas().find("ksef_exp")) {
        const db::AreaGuard back(db::areas().current_area());
        delete_row(*held_->table.q, held_->row);
    }
    held_.reset();
}

bool ksef_queue_take_out(const std::string& zaklad, const std::string& odnosnik,
                         bool held_since_checks) {
    const db::AreaGuard back(db::areas().current_area());
    std::string reason;
    const Say say = sayer(&reason);
    QueueTable table;
    if (!table.open(say)) return false;
    if (!table.q) return true;
    const QueueRow r = find_row(*table.q, zaklad + odnosnik, say);
    if (r.state == Queue::nothing) return true;
    // A row the sender took over after the deletion's checks (the claim takes no lock; the
    // checks refuse a row claimed before them) is taken out all the same when the deletion held
    // the document's semaphore from its checks on, without which the sender sends nothing, and
    // the sender sends nothing of a document whose header stands deleted: nothing of it went
    // out, and nothing of it is left to go. At the next start of a station that died on the way
    // the document stood held by nobody until its replay, and the sender may have sent it: the
    // row stays while the sender's hand-off is worked, what went out staying known.
    if ((r.state == Queue::refused && !(r.claimed && held_since_checks)) ||
        !lock_row(*table.q, r.row, say))
        return false;
    delete_row(*table.q, r);
    return true;
}

namespace {

// Takes the document back from the outside sender's folders, when its file is there; true when
// it may be edited. Without `take` it only reads (no marker written, nothing deleted): true when
// the sender would give the document back now.
bool withdraw_from_sender(const std::string& plik, const std::string& odnosnik, bool take) {
    if (plik.empty()) return true;
    const int area = db::areas().current_area();
    bool allowed = true;
    const std::string ksef = folder_of(db::przeds_path(), {"KSEF_XML"});
    const std::string przetw = folder_of(ksef, {"EKSPORT", "PRZETW"});
    const std::string synchr = folder_of(ksef, {"EKSPORT", "SYNCHR"});
    // A name that would leave the sender's folders is not the sender's file.
    const auto in_przetw = fs::safe_join(przetw, plik);
    const auto in_synchr = fs::safe_join(synchr, plik);
    if (!in_przetw || !in_synchr) return true;
    const std::string f_przetw = fs::find_in_folder(przetw, plik);
    const std::string f_synchr = fs::find_in_folder(synchr, plik);
    if (!f_przetw.empty() && fs::file(f_przetw)) {
        const std::string lock = folder_of(ksef, {"BLOK_DOK.exp"});
        if (fs::file(lock)) {
            kom({"Dokument jest aktualnie wysyl`any do KSeF.", "Nie mox`e byc` edytowany."}, 5);
            return false;
        }
        if (!take) {
            allowed = withdraw(ksef, f_przetw, odnosnik, Folder::przetw, false);
            db::areas().select_area(area);
            return allowed;
        }
        if (!create_marker(lock, "Blokada eksportu dokumento`w do KSeF.")) {
            if (fs::file(lock))
                kom({"Dokument jest aktualnie wysyl`any do KSeF.", "Nie mox`e byc` edytowany."}, 5);
            else
                kom({"Nie mox`na edytowac` wybranego dokumentu,",
                     "z powodu nieudanej pro`by zal`ox`enia pliku blokady:",
                     "BLOK_DOK.EXP w katalogu:",
                     rtrim(db::przeds_path()) + "\\KSEF_XML\\EKSPORT\\PRZETW\\"},
                    4);
            return false;
        }
        // The marker is ours now: it goes again whatever the withdrawal meets, an error
        // included, or the sender and every station would stay locked out.
        struct GiveBack {
            const std::string& lock;
            int area;
            ~GiveBack() {
                db::areas().select_area(area);
                fs::e_filedelete(lock);
            }
        } give_back{lock, area};
        allowed = withdraw(ksef, f_przetw, odnosnik, Folder::przetw, true);
    } else if (!f_synchr.empty() && fs::file(f_synchr)) {
        allowed = withdraw(ksef, f_synchr, odnosnik, Folder::synchr, take);
        db::areas().select_area(area);
    }
    return allowed;
}

}  // namespace

EditHold::EditHold() = default;
EditHold::~EditHold() = default;

bool EditHold::take() {
    sales_ = false;
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) return true;
    const int area = db::areas().current_area();
    Value saved;
    if (db::zap_obszar(saved, "DOKUMENT", 1)) {
        db::WorkArea* d = db::areas().find("dokument");
        if (d->seek(Value(suite::branch_key() + db::field_text(n, "dokument"))) &&
            db::field_text(d, "oper_kier") != "s") {
            db::odtw_obszar(saved);
            db::areas().select_area(area);
            return true;
        }
        db::odtw_obszar(saved);
    }
    db::areas().select_area(area);
    const std::string nr_ksef = alltrim(db::field_text(n, "nr_ksef"));
    if (!nr_ksef.empty()) {
        kom({"Dokument jest jux` przesl`any do KSeF.", "Nr KSeF: " + nr_ksef,
             "Nie mox`na go edytowac`."},
            5);
        return false;
    }
    const bool held = queue_.take_shown();
    db::areas().select_area(area);
    if (!held) return false;
    queue_.let_row_go();
    sales_ = true;
    plik_ = alltrim(db::field_text(n, "plik_ksef"));
    odnosnik_ = db::field_text(n, "odnosnik");
    zaklad_ = db::field_text(n, "zaklad");
    return true;
}

bool EditHold::may_open() const {
    return !sales_ || withdraw_from_sender(plik_, odnosnik_, false);
}

bool EditHold::open() {
    if (!sales_) return true;
    if (!queue_.lock_again()) return false;
    if (!withdraw_from_sender(plik_, odnosnik_, true)) {
        queue_.let_row_go();
        return false;
    }
    queue_.take_out();
    sales_ = false;
    return true;
}

bool EditHold::holds(const std::string& zaklad, const std::string& odnosnik) const {
    return sales_ && alltrim(zaklad_) == alltrim(zaklad) && alltrim(odnosnik_) == alltrim(odnosnik);
}

namespace {

EditHold*& handed() {
    static EditHold* h = nullptr;
    return h;
}

// The hold of the document an editor has opened, until the editor's save takes it out of the
// queue or the editor ends.
EditHold*& opened() {
    static EditHold* h = nullptr;
    return h;
}

}  // namespace

HandedHold::HandedHold(EditHold* hold) : before_(handed()), before_opened_(opened()), hold_(hold) {
    handed() = hold;
}

HandedHold::~HandedHold() {
    handed() = before_;
    if (opened() == hold_) opened() = before_opened_;
}

bool editor_opens() {
    EditHold* h = handed();
    if (!h) return true;
    // Taken first: an editor the opening starts in turn finds nothing handed to it.
    handed() = nullptr;
    if (!h->may_open()) return false;
    opened() = h;
    return true;
}

bool editor_writes(const std::string& zaklad, const std::string& odnosnik,
                   std::vector<std::string>& said) {
    EditHold* h = opened();
    if (!h || !h->holds(zaklad, odnosnik)) return true;
    const db::AreaGuard back(db::areas().current_area());
    std::vector<std::string>* before = kept_lines();
    kept_lines() = &said;
    const bool out = h->open();
    kept_lines() = before;
    // Once taken out, a save the editor makes again finds the document out of the queue
    // already; refused, the hold stays for the editor's next try.
    if (out) opened() = nullptr;
    return out;
}

bool ok_ed_ksef() {
    EditHold hold;
    return hold.take() && hold.open();
}

namespace {

const expr::Registrar reg_ok_ed_ksef("OK_ED_KSEF", [](expr::Args&) { return Value(ok_ed_ksef()); });

}  // namespace
}  // namespace tax
