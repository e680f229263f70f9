// Running one serial task (run_task.h). What goes wrong goes to the run's log, never to a
// message box; a task whose document was not made is left as it was, due again at the next run.
#include "desk/serial/run_task.h"

#include "desk/serial/cycle.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/windows.h"
#include "sales/driver.h"
#include "sales/sales.h"

using namespace platform;

namespace documents {
namespace {

// Runs one task of the register, from the check that it is due to the entries in the run log.
// jedno_zadanie tests the task, has add_bl_dok write the heading entry, then works under the
// task's semaphore: it settles the term, finds the last document in NAGLOWEK, lets the sales
// driver copy it, moves the task on and queues the new document through zazn2druk. Tables are
// reached by alias and must already be open. Outcomes travel through return values and through the
// memory variables blad_ok and blad_byl_kom, which are reset before anything else happens.
db::WorkArea* find(const char* alias) {
    return db::areas().find(alias);
}

// An entry of the run log under the task: document-ok false turns the task's line into
// "Nie wykonane".
void log(const std::string& zadanie, const std::string& place, const std::string& opis,
         bool ok = false) {
    sales::add_blad(Value(zadanie), Value(place), Value(opis), Value(), Value(ok));
}

// A task is due when its term is set and not later than today.
bool due(db::WorkArea& f) {
    const Date term = db::field_value(f, "d_term").date();
    // Today counts: a term of the 10th is due on the 10th, and still due on the 12th if no run has
    // moved it.
    return !term.empty() && term <= today();
}

std::string record_text(uint32_t rec) {
    return str(static_cast<double>(rec), 7);
}

// The document text with the number trimmed.
std::string daj_dok_ser_short(const std::string& odnosnik) {
    db::WorkArea* n = find("naglowek");
    if (!n) return "";
    db::KeepArea keep(n, db::KeepArea::kOrderRecord);
    // The reference is sought in order 3 with the branch key in front; the KeepArea above gives
    // the caller's order and record back on every return.
    n->set_order(3);
    if (!n->seek(Value(suite::branch_key() + odnosnik))) return "";
    return db::field_text(*n, "dokument") + " " + alltrim(db::field_text(*n, "nr_dowodu")) + " " +
           dtoc(db::field_value(*n, "data_dok").date());
}

}  // namespace

std::string daj_dok_ser(const std::string& odnosnik) {
    db::WorkArea* n = find("naglowek");
    if (!n) return std::string(40, ' ');
    db::KeepArea keep(n, db::KeepArea::kOrderRecord);
    n->set_order(3);
    // A missing document gives 40 blanks here but an empty string in daj_dok_ser_short, so a
    // caller has to trim before testing for nothing found.
    if (!n->seek(Value(suite::branch_key() + odnosnik))) return std::string(40, ' ');
    return db::field_text(*n, "dokument") + " " + db::field_text(*n, "nr_dowodu") + " " +
           dtoc(db::field_value(*n, "data_dok").date());
}

bool add_bl_dok(const std::string& zadanie) {
    db::WorkArea* b = find("baz_bledy");
    if (!b) {
        memvar::assign("blad_ok", Value(2));
        return false;
    }
    db::KeepArea keep(b, db::KeepArea::kOrderRecord);
    // The append and unlock calls name no table and work on the selected area, so the log is
    // selected first and the caller's area comes back on leaving.
    db::AreaGuard g(b->number());
    if (!db::_appe_blan()) {
        memvar::assign("blad_ok", Value(2));
        return false;
    }
    db::put_field(*b, "dokument", Value(text::_p(zadanie)));
    db::put_field(*b, "opis", Value("Ok"));
    b->table().flush_record();
    db::_db_unlock(1);
    return true;
}

bool zazn2druk() {
    db::WorkArea* f = find("fakt_ser");
    db::WorkArea* t = find("tym_ser");
    if (!f || !t) return false;
    // The task's record number in FAKT_SER is what ties a mark to its task, so the caller must
    // stand on the right record.
    const double rec = static_cast<double>(f->recno());
    db::KeepArea keep(t, db::KeepArea::kOrderRecord);
    db::AreaGuard g(t->number());
    bool found = false;
    // For a task at record 12 an existing row with nr_rek 12 is locked and changed; only without
    // one is a row appended, so a second run does not add a second mark.
    for (t->go_top(); !t->eof(); t->skip(1))
        if (db::field_num(*t, "nr_rek") == rec) {
            found = true;
            break;
        }
    if (!found) {
        if (!db::_appe_blan()) return false;
        db::put_field(*t, "nr_rek", Value(rec));
    } else if (!db::_rec_lock()) {
        return false;
    }
    db::put_field(*t, "zazn", Value("3"));
    t->table().flush_record();
    db::_db_unlock(1);
    return true;
}

bool jedno_zadanie(int automat, double& ile_druk, bool wydr_wew, bool only_due) {
    memvar::assign("blad_ok", Value(0));
    memvar::assign("blad_byl_kom", Value(false));
    db::WorkArea* f = find("fakt_ser");
    db::WorkArea* n = find("naglowek");
    if (!f || !n || f->eof()) return false;
    const std::string zadanie = db::field_text(*f, "zadanie");
    const uint32_t rec = f->recno();
    {
        // Due when taken: the record as another station may just have left it.
        db::AreaGuard g(f->number());
        db::SemaphoreHold probe;
        f->go_to(rec);
        // With only_due, a semaphore not obtained or a term no longer due ends the call before
        // add_bl_dok has put a heading into the log.
        if (only_due && (!probe || !due(*f))) return false;
    }
    if (!add_bl_dok(zadanie)) return false;
    db::KeepArea keep_n(n, db::KeepArea::kOrderRecord);
    n->set_order(3);
    bool result = false;
    {
        db::AreaGuard g(f->number());
        db::SemaphoreHold sem(true);
        if (!sem) {
            log(zadanie, "Baza FAKT_SER, rekord: " + record_text(rec),
                "Niewykonana blokada semaforowa");
        } else {
            f->go_to(rec);
            // The probe's hold ended with its block, so the term is tested again under the hold
            // that lasts through the run.
            bool go = !only_due || due(*f);
            if (!go) log(zadanie, "Zapis stanu wykonania", "Niepopawny zapis stanu wykonania");
            // The term worked out before the run is written under the task's record lock,
            // taken and given back by the planning itself.
            if (go && db::field_text(*f, "zazn") == "1") {
                if (!next_termin(true, false, automat == 1))
                    log(zadanie, "Wyznaczenie terminu przed wykonaniem", "Nie wyznaczony termin");
            }
            // Only a blank mark together with a set term goes on; this also stops a task whose
            // mark is still there after the planning above.
            if (go && (db::field_text(*f, "zazn") != " " ||
                       db::field_value(*f, "d_term").date().empty())) {
                log(zadanie, "Zapis stanu wykonania", "Niepopawny zapis stanu wykonania");
                go = false;
            }
            // The document copied is the last one issued, not the base. The seek also leaves
            // NAGLOWEK on the record that is current when the driver is called.
            if (go && !n->seek(Value(suite::branch_key() + db::field_text(*f, "odn_biez")))) {
                log(zadanie, "Szukanie dokumentu bazowego", "Brak dokumentu");
                go = false;
            }
            if (go && !db::_rec_lock()) {
                log(zadanie, "Baza fakt_ser, rekord: " + record_text(rec),
                    "Niewykonana blokada - zadanie przerwane");
                go = false;
            }
            if (go) {
                Value odn("");
                bool made = false;
                {
                    db::AreaGuard on_header(n->number());
                    expr::Args a;
                    a.push(Value(1));
                    for (int i = 1; i < 4; ++i) a.push(Value());
                    a.push(Value(automat));
                    a.push_ref(odn);
                    a.push(Value(wydr_wew));
                    made = sales::faktura(a);
                }
                // The driver works with the tables too, so FAKT_SER is put back on the task; the
                // writes below and zazn2druk depend on this record.
                f->go_to(rec);
                // A document counts as made only if the driver returned true and blad_ok is still
                // the 0 set at the start.
                if (made && memvar::num("blad_ok") == 0) {
                    if (db::_rec_lock()) {
                        const bool term = next_termin(false, false, automat == 1);
                        db::put_field(*f, "odn_biez", Value(odn.as_str()));
                        f->table().flush_record();
                        // Only marks really written are counted; with wydr_wew set nothing is
                        // queued.
                        if (!wydr_wew && zazn2druk()) ile_druk += 1;
                        if (!term)
                            log(zadanie, "Wyznaczenie terminu po wykonaniu",
                                "Nie wyznaczony termin", true);
                        db::_db_unlock(1);
                        // The number at its full width would push the date out of the log's
                        // 40 characters: the entry holds it trimmed.
                        log(zadanie, "Utworzony nowy dokument",
                            alltrim(daj_dok_ser_short(odn.as_str())), true);
                        // The document exists even when no next term was found: the log entries
                        // carry ok, yet the caller gets false.
                        result = term;
                    } else {
                        log(zadanie, "Wpisanie ostatniego dokumentu",
                            "Nie wpisany odnos`nik biex`a`cy", true);
                    }
                } else if (!memvar::value("blad_byl_kom").log()) {
                    // This general entry is written only while blad_byl_kom is still false.
                    log(zadanie, "Tworzenie dokumentu", "Bl`a`d w trakcie tworzenia");
                }
                db::_db_unlock(0);
            }
        }
    }
    memvar::assign("blad_byl_kom", Value(false));
    return result;
}

}  // namespace documents
