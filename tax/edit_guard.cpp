#include "platform/core/numfmt.h"
#include "tax/edit_guard.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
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

void kom(std::vector<std::string> lines, int n) {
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

// Takes the document back from a sender folder; true when it may be edited.
bool withdraw(const std::string& ksef, const std::string& file, const std::string& odnosnik,
              Folder which) {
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

enum class Queue { nothing, allowed, refused };

// The program's own outgoing queue (KSEF_EXP) and its sender. A row of the document that has
// its KSeF number refuses for good; one the sender has taken over (listed in a hand-off file it
// claimed, not rejected) is being sent and refuses; any other row (queued, or handed off in a
// file the sender has not taken yet, or rejected) is taken back: the row deleted and the copy
// the sender would read deleted, so that nothing of the document as it stands now goes to the
// system after it has changed. The document's semaphore is held meanwhile, the one the sender
// takes while it sends: a document being sent now refuses. A row that cannot be locked (the
// queue is open at a station) refuses, its row and copy kept.
Queue queue_guard(db::WorkArea& n, std::string* reason = nullptr) {
    // A refusal is shown, or (a deletion, which reports each document) given back as its short
    // reason.
    auto kom = [reason](std::vector<std::string> lines, int n, const char* brief) {
        if (reason)
            *reason = brief;
        else
            tax::kom(std::move(lines), n);
    };
    db::WorkArea* q = db::areas().find("ksef_exp");
    bool opened = false;
    if (!q) {
        if (!suite::table_exists(fs::map_path(db::table_folder("KSEF_EXP")), "KSEF_EXP"))
            return Queue::nothing;
        if (!db::_open_set("KSEF_EXP", "S") || !(q = db::areas().find("ksef_exp"))) {
            kom({"Nie mox`na edytowac` wybranego dokumentu,",
                 "z powodu nieudanej pro`by otwarcia bazy KSEF_EXP.dbf"},
                4, "nieotwarta baza KSEF_EXP");
            return Queue::refused;
        }
        opened = true;
    }
    struct CloseQueue {
        bool opened;
        ~CloseQueue() {
            if (opened) db::_close_set("KSEF_EXP");
        }
    } close_queue{opened};
    db::KeepArea keep(q, db::KeepArea::kOrderRecord);
    q->set_order(1);
    const std::string key = db::field_text(n, "zaklad") + db::field_text(n, "odnosnik");
    uint32_t row = 0;
    for (q->seek(Value(key)); !q->eof() && db::field_text(q, "zaklad") +
                                                   db::field_text(q, "odnosnik") ==
                                               key;
         q->skip(1))
        if (!q->table().deleted()) {
            row = q->recno();
            break;
        }
    if (row == 0) return Queue::nothing;
    if (!alltrim(db::field_text(q, "nr_ksef")).empty()) {
        kom({"Wybrany dokument zostal` przesl`any do KSeF.", "Nie mox`e byc` edytowany."}, 4,
            "przesl`any do KSeF");
        return Queue::refused;
    }
    const std::string plik = alltrim(db::field_text(q, "plik"));
    // The month folder the queue keeps the file in: that of the date in its name.
    const std::string month = ksef_files::file_month_folder(plik);
    const bool rejected = db::field_num(*q, "status") == -1;
    auto being_sent = [&kom] {
        kom({"Dokument jest aktualnie wysyl`any do KSeF.", "Nie mox`e byc` edytowany."}, 5,
            "wysyl`any do KSeF");
        return Queue::refused;
    };
    if (!rejected && !month.empty() && ksef_files::taken_by_sender(month, plik))
        return being_sent();
    db::areas().select_area(n.number());
    const db::SemaphoreHold held(false);
    if (!held) return being_sent();
    q->go_to(row);
    if (!q->table().lock_record(row)) {
        kom({"Wybrany dokument nie mox`e byc` edytowany,",
             "poniewax` kolejka e-faktur do KSeF jest otwarta na innym stanowisku."},
            5, "kolejka KSeF otwarta na innym stanowisku");
        return Queue::refused;
    }
    {
        db::AreaGuard g(q->number());
        q->delete_record();
        q->table().flush_record();
    }
    q->table().unlock_record(row);
    if (!month.empty())
        if (const auto copy = fs::safe_join(ksef_files::find_or_join(month, "EOdczyt"), plik))
            if (fs::file(*copy)) fs::e_filedelete(*copy);
    return Queue::allowed;
}

}  // namespace

bool ok_del_ksef_queue(std::string& reason) {
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n || n->eof()) return true;
    const int area = db::areas().current_area();
    const Queue queued = queue_guard(*n, &reason);
    db::areas().select_area(area);
    return queued != Queue::refused;
}

bool ok_ed_ksef() {
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) return true;
    const int area = db::areas().current_area();
    Value saved;
    bool allowed = true;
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
    const Queue queued = queue_guard(*n);
    db::areas().select_area(area);
    if (queued == Queue::refused) return false;
    const std::string plik = alltrim(db::field_text(n, "plik_ksef"));
    if (plik.empty()) return true;
    const std::string ksef = folder_of(db::przeds_path(), {"KSEF_XML"});
    const std::string przetw = folder_of(ksef, {"EKSPORT", "PRZETW"});
    const std::string synchr = folder_of(ksef, {"EKSPORT", "SYNCHR"});
    // A name that would leave the sender's folders is not the sender's file.
    const auto in_przetw = fs::safe_join(przetw, plik);
    const auto in_synchr = fs::safe_join(synchr, plik);
    if (!in_przetw || !in_synchr) return true;
    const std::string f_przetw = fs::find_in_folder(przetw, plik);
    const std::string f_synchr = fs::find_in_folder(synchr, plik);
    const std::string odnosnik = db::field_text(n, "odnosnik");
    if (!f_przetw.empty() && fs::file(f_przetw)) {
        const std::string lock = folder_of(ksef, {"BLOK_DOK.exp"});
        if (fs::file(lock)) {
            kom({"Dokument jest aktualnie wysyl`any do KSeF.", "Nie mox`e byc` edytowany."}, 5);
            return false;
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
        allowed = withdraw(ksef, f_przetw, odnosnik, Folder::przetw);
    } else if (!f_synchr.empty() && fs::file(f_synchr)) {
        allowed = withdraw(ksef, f_synchr, odnosnik, Folder::synchr);
        db::areas().select_area(area);
    }
    return allowed;
}

namespace {

const expr::Registrar reg_ok_ed_ksef("OK_ED_KSEF", [](expr::Args&) { return Value(ok_ed_ksef()); });

}  // namespace
}  // namespace tax
