// The recovery of a journal left by an interrupted save (OLD_TRANS) and the abandonment of a
// save that gives up before its journal is complete (ZAMK_ALL1).
//
// Recovery works under the file locks of NAGLOWEK, POZYCJE and STAN_MAG (taken in that order,
// as the saves take them) and looks at the journal's files twice, the second time under the
// locks, so a journal finished by another station meanwhile is not touched. A journal at stage
// 0 never reached the masters and one at 80 reached them whole: both are only deleted (at 80
// after the item data of its documents were moved, in case the save died doing that). At 30,
// 60 and 70 the replay is completed from the first table not yet marked.
//
// What a save killed while it made or deleted its journal leaves is also settled here (see
// journal_tables.cpp for the order the files come and go in): the rest of a deleted journal
// (TRANNAGL's memo or index file without its data file) is erased, and a TRANNAGL whose memo
// file is missing or which has no control record yet is read without opening it and discarded
// when its mark says nothing of it reached the masters, or all of it did. Every refusal is
// shown to the operator, not only logged.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "goods/goods.h"
#include "stock/hooks.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/locks.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/identity.h"
#include "platform/fs/raport.h"
#include "platform/suite/posting/pending.h"
#include "platform/toolkit/lock_dialog.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "stock/journal/journal.h"
#include "stock/journal/journal_internal.h"
#include "stock/stock.h"

namespace stock {

using platform::Value;
namespace db = platform::db;

namespace {

int file_sum(const std::vector<int>& flags) {
    int sum = 0;
    for (int f : flags) sum += f;
    return sum;
}

// The tables a replay writes.
bool is_master(std::string_view alias) {
    for (const char* m : {"NAGLOWEK", "POZYCJE", "STAN_MAG", "KNT_OPAK"})
        if (platform::upper_ascii(alias) == m) return true;
    return false;
}

bool lock_table(const char* alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) return false;
    db::AreaGuard g(w->number());
    return db::_file_lock();
}

void incomplete_journal() {
    platform::fs::raport(6231, "Niekompletne pliki transakcyjne");
    Value lines = Value::array();
    lines.arr().push_back(Value("Pozostal` niekompletny zapis poprzedniej transakcji."));
    lines.arr().push_back(Value("Nie mox`na go usuna`c` zapewniaja`c"));
    lines.arr().push_back(Value("bezpieczna aktualizacje` baz systemu."));
    lines.arr().push_back(Value("Skontaktuj sie` z producentem oprogramowania !"));
    platform::tk::kom3(lines, 0, 0, 5);
}

void journal_not_opened() {
    platform::fs::raport(6231, "Nie udana proba otwarcia TRANNAGL");
    Value lines = Value::array();
    lines.arr().push_back(Value("Nie mox`na otworzyc` zapisu poprzedniej transakcji"));
    lines.arr().push_back(Value("(plik TRANNAGL.dbf). Spro`buj ponownie za chwile`;"));
    lines.arr().push_back(Value("jes`li bl`a`d sie` powtarza, skontaktuj sie` z producentem"));
    lines.arr().push_back(Value("oprogramowania !"));
    platform::tk::kom3(lines, 0, 0, 5);
}

void close_journal_tables() {
    for (const char* name : {"TRANNAGL", "TRANPOZ", "TRANMAG"}) close_journal_area(name);
}

// Discards a journal whose mark says the masters are untouched (0, or no control record yet)
// or already whole (80; the item data its documents left to move are moved first, while the
// header table is open).
void discard_journal() {
    stock::above::t_rollback();
    del_trans();
    erase_journal_work_files();
    platform::fs::raport(6240, "Usuniecie - etap zapisu do transakcji");
}

// The documents the journal of TRANNAGL (open, current or not) holds the headers of, as their
// kind and number name them ("Fv FV 3/01/2027"): the ones to name when the journal is settled.
// A deletion's journal holds the copies of the headers it deletes (named by the copy, else by
// the header it deletes while that still stands): the work was a deletion.
struct JournalDocuments {
    std::vector<std::string> names;
    bool deletion = false;
};
JournalDocuments journal_documents() {
    JournalDocuments out;
    db::WorkArea* j = db::areas().find("TRANNAGL");
    if (!j) return out;
    db::KeepArea keep(j, db::KeepArea::kOrderRecord);
    db::WorkArea* nag = db::areas().find("NAGLOWEK");
    for (uint32_t r = 2; r <= j->table().record_count(); ++r) {
        j->go_to(r);
        std::string number = platform::alltrim(db::field_text(*j, "nr_dowodu"));
        if (db::field_num(*j, "TRANOPER") == kOpDelete) {
            out.deletion = true;
            const double at = db::field_num(*j, "TRANRECNO");
            if (number.empty() && nag && at >= 1 && at <= nag->table().record_count()) {
                db::KeepArea keep_nag(nag, db::KeepArea::kOrderRecord);
                nag->go_to(static_cast<uint32_t>(at));
                if (db::field_text(*nag, "odnosnik") == db::field_text(*j, "odnosnik"))
                    number = platform::alltrim(db::field_text(*nag, "nr_dowodu"));
            }
        }
        const std::string name =
            platform::alltrim(db::field_text(*j, "dokument")) + (number.empty() ? "" : " " + number);
        if (std::find(out.names.begin(), out.names.end(), name) == out.names.end())
            out.names.push_back(name);
    }
    return out;
}

// What settled journals left of their documents, told once this station's locks are given
// back (by the recovery that took them, or by the save, emission, posting run or import the
// journal was settled for, whichever way it gives them back): a message over a save would keep
// every other station's save waiting behind it.
std::vector<Value>& settled_untold() {
    static std::vector<Value> untold;
    return untold;
}

void tell_settled_now() {
    std::vector<Value> untold;
    untold.swap(settled_untold());
    for (const Value& lines : untold) platform::tk::kom3(lines, 0, 0, 3);
}

[[maybe_unused]] const bool g_told_after_unlock =
    (db::set_after_all_unlocked([] {
         if (settled_untold().empty()) return;
         try {
             tell_settled_now();
         } catch (...) {
             // Only a message: the locks are given back whatever it does.
         }
     }),
     true);

// The documents a settled journal was saving, each with the station that left it where a dead
// station's postings note tells (its deletion note, for a deletion's journal): those of the
// journal's header copies (none reach its file before the commit), or else, for a journal that
// changed nothing and names nothing, the documents of dead stations' notes: saves that never
// stood, deletions whose documents still stand. `own`: one of them is this station's own
// deletion, left by its dead process.
std::string named_documents(const std::vector<std::string>& in_journal, bool untouched,
                            bool deletion, bool& own) {
    const std::vector<platform::suite::DeadStationsDocument> notes =
        deletion ? platform::suite::dead_stations_deletions()
                 : platform::suite::dead_stations_documents();
    const std::string station = std::to_string(platform::fs::station_nr());
    own = false;
    std::vector<std::string> names;
    auto with_station = [&](const platform::suite::DeadStationsDocument& d) {
        own = own || (deletion && d.station == station);
        return d.dokument + " " + d.nr_dowodu + " (stanowisko " + d.station + ")";
    };
    for (const std::string& name : in_journal) {
        auto noted = std::find_if(notes.begin(), notes.end(), [&](const auto& d) {
            return d.dokument + " " + d.nr_dowodu == name;
        });
        names.push_back(noted == notes.end() ? name : with_station(*noted));
    }
    if (in_journal.empty() && untouched)
        for (const auto& d : notes)
            if (d.stands == deletion) names.push_back(with_station(d));
    std::string named;
    for (const std::string& d : names) named += (named.empty() ? "" : ", ") + d;
    return named;
}

// Whether a journal that changed nothing and names nothing (its header copies never reached
// its file) was a deletion's: dead stations' notes tell of deletions whose documents still
// stand and of no save that never stood.
bool unnamed_deletion() {
    const auto saves = platform::suite::dead_stations_documents();
    if (std::any_of(saves.begin(), saves.end(), [](const auto& d) { return !d.stands; }))
        return false;
    const auto deletions = platform::suite::dead_stations_deletions();
    return std::any_of(deletions.begin(), deletions.end(), [](const auto& d) { return d.stands; });
}

// What a settled journal left of its document (named as far as it can be): nothing of it
// reached the masters (it is to be saved again), or all of it did. A deletion's is told as a
// deletion: not made (the document stands, to be deleted again), or made whole.
void tell_settled(bool untouched, const JournalDocuments& in_journal = {}) {
    JournalDocuments documents = in_journal;
    if (untouched && documents.names.empty() && !documents.deletion)
        documents.deletion = unnamed_deletion();
    Value lines = Value::array();
    bool own = false;
    const std::string named = named_documents(documents.names, untouched, documents.deletion, own);
    // This station's own deletion is told here: its note, read, is not told again at its start.
    if (own) platform::suite::left_deletion();
    const std::string what = std::string("Usunie`to pozostal`os`ci przerwanego ") +
                             (documents.deletion ? "usuwania" : "zapisu") + " dokumentu";
    if (untouched) {
        lines.arr().push_back(Value(what + std::string(named.empty() ? "," : ":")));
        if (!named.empty()) lines.arr().push_back(Value(named + ","));
        if (documents.deletion) {
            lines.arr().push_back(Value("kto`re nie zmienil`o baz systemu."));
            lines.arr().push_back(Value("Dokument nie zostal` usunie`ty: trzeba go usuna`c` ponownie."));
        } else {
            lines.arr().push_back(Value("kto`ry nie zmienil` baz systemu."));
            lines.arr().push_back(Value("Przerwany dokument trzeba zapisac` ponownie."));
        }
    } else {
        lines.arr().push_back(Value(what + std::string(named.empty() ? ";" : ":")));
        if (!named.empty()) lines.arr().push_back(Value(named + ";"));
        lines.arr().push_back(Value(documents.deletion
                                        ? "dokument zostal` usunie`ty z baz systemu w cal`os`ci."
                                        : "dokument zostal` zapisany w bazach systemu w cal`os`ci."));
    }
    settled_untold().push_back(lines);
    platform::suite::dead_saves_cleared();
}

// TRANNAGL found without its memo file or without its control record: settled from the mark
// read off the disk.
bool settle_unreadable_header(const HeaderFileState& st) {
    const bool untouched =
        st.stage && (*st.stage == kNoControlRecord || *st.stage == kStageCreated);
    const bool whole = st.stage && *st.stage == kStageStock;
    if (!untouched && !whole) {
        incomplete_journal();
        return false;
    }
    discard_journal();
    settle_left_saves(!untouched);
    tell_settled(untouched);
    return true;
}

}  // namespace

bool journal_files_left() {
    // Files only: anything else standing under a journal file's name is no journal, and the
    // making of the next one says it cannot be made.
    const std::string f = journal_folder(Value()) + "/";
    std::error_code ec;
    for (const char* name : {"TRANNAGL.dbf", "TRANNAGL.dbt", "TRANPOZ.dbf", "TRANPOZ.cdx",
                             "TRANMAG.dbf", "TRANMAG.dbt", "TRANMAG.cdx"})
        if (std::filesystem::is_regular_file(f + name, ec)) return true;
    return false;
}

bool finish_left_journal() {
    if (!journal_files_left()) return true;
    for (const char* alias : {"NAGLOWEK", "POZYCJE", "STAN_MAG"})
        if (!db::areas().find(alias)) return false;
    return old_trans(platform::memvar::value("p_przds"), Value(true));
}

bool old_trans(const Value&, const Value& lBlokada) {
    db::KeepArea keep(db::areas().current(), db::KeepArea::kAll);
    const bool lock = lBlokada.is_log() ? lBlokada.log() : true;
    const std::string code = platform::memvar::text("p_przds");
    std::vector<int> files = spr_pl_tra();
    const bool knt_otwierac =
        platform::memvar::text("pikconfig") != "KWARTEL" && !db::_test_open("KNT_OPAK");
    if (knt_otwierac && !db::_open_set("KNT_OPAK", "S")) {
        platform::fs::raport(6231, "nie otwarta baza KNT_OPAK");
        return false;
    }
    // What the recovery tells while it holds the masters' locks it took (a journal refused,
    // the replay's messages) waits for them to be given back: every other station's save waits
    // for those locks.
    std::optional<platform::tk::MessagesAfterLocks> after_locks;
    // The tables' locks, KNT_OPAK opened here and the note are given back on every exit, a
    // replay that throws (a write that fails) included: a failed recovery holds nothing.
    struct GiveBack {
        bool knt = false;
        bool locks = false;
        Value note;
        ~GiveBack() { now(); }
        void now() {
            if (locks) {
                locks = false;
                for (int i = 1; i <= db::areas().highest_used(); ++i) {
                    db::WorkArea* w = db::areas().area(i);
                    if (!w) continue;
                    try {
                        w->table().unlock_all();
                    } catch (...) {
                        // A master's change the disk refused is the journal's still: dropped
                        // here, it is replayed by the next recovery, and the lock goes.
                        try {
                            if (!is_master(w->alias())) continue;
                            w->table().read_afresh();
                            w->table().unlock_all();
                        } catch (...) {
                        }
                    }
                }
            }
            try {
                if (knt) db::_close_set("KNT_OPAK");
            } catch (...) {
            }
            knt = false;
            if (!note.is_nil()) platform::tk::zwin(note);
            note = Value();
        }
    } give_back;
    give_back.knt = knt_otwierac;
    Value tr_numer;
    if (file_sum(files) == 0 && !stock::above::t_niezreal(tr_numer)) return true;
    give_back.note = platform::tk::kom4(Value("realizacja niedokon`czonej starej transakcji"));
    platform::fs::raport(6230, "Wykryto niezrealizowana transakcje");

    give_back.locks = lock;
    if (lock) after_locks.emplace();
    // A lock another station holds is asked about with the tables taken so far given back:
    // every other station's save would wait for them while the question stands.
    const bool locked =
        !lock || db::take_lock_set(
                     [&] {
                         bool taken = lock_table("NAGLOWEK") && lock_table("POZYCJE") &&
                                      lock_table("STAN_MAG");
                         if (taken && stock::above::t_niezreal(tr_numer))
                             taken = lock_table("KNT_OPAK");
                         return taken;
                     },
                     [] {
                         for (const char* alias : {"NAGLOWEK", "POZYCJE", "STAN_MAG", "KNT_OPAK"})
                             if (db::WorkArea* w = db::areas().find(alias)) w->table().unlock_all();
                     });
    if (!locked) {
        platform::fs::raport(6231, "nie zablokowane bazy");
        return false;
    }
    files = spr_pl_tra();
    bool result = false;
    if (file_sum(files) == 0 && !stock::above::t_niezreal(tr_numer)) {
        platform::fs::raport(6240, "Zrealizowana z innej koncowki");
        result = true;
    } else if (files[0] == 1) {
        // A journal this process still holds open is its own failed save's: reopen it here.
        close_journal_tables();
        mend_left_memos(journal_folder(Value()));
        const int remembered = db::areas().current_area();
        const HeaderFileState header = header_file_state();
        if (header.memo_missing || !header.stage || *header.stage == kNoControlRecord) {
            result = settle_unreadable_header(header);
        } else if (!db::_open_local(journal_folder(Value()), "TRANNAGL.DBF", "TRANNAGL", "E")) {
            journal_not_opened();
        } else {
            int stage = pokaz_wyk();
            const JournalDocuments documents = journal_documents();
            // A mark 30 whose records the disk did not keep with it (a loss of power in the
            // commit's forcing) made nothing count: nothing reached the masters before the
            // commit stood whole.
            // So too a mark 30 with its sum found without a line table's data or memo file: the
            // names went to the disk with the mark, in the commit's one forcing, and one left
            // out is a commit that never stood (without a sum such a journal is refused).
            const bool lines_missing = files[2] == 0 || files[4] == 0 || files[5] == 0;
            if (stage == kStageComplete && (file_sum(files) == 7 || lines_missing)) {
                if (!commit_found_whole(journal_folder(Value()))) {
                    platform::fs::raport(6240, "Zapis transakcji niepelny - etap 30 odrzucony");
                    stage = kStageCreated;
                } else if (file_sum(files) == 7) {
                    commit_stood();
                }
            }
            if (stage == kStageCreated || stage == kStageStock) {
                // Replayed to the end: only the item data of its documents may be left to move.
                if (stage == kStageStock) goods::complete_item_data_transfers();
                db::_close_local("TRANNAGL");
                db::areas().select_area(remembered);
                discard_journal();
                settle_left_saves(stage == kStageStock);
                tell_settled(stage == kStageCreated, documents);
                result = true;
            } else if (file_sum(files) != 7) {
                db::_close_local("TRANNAGL");
                incomplete_journal();
            } else if (wpisz_trans(Value(code), Value(true), Value(), tr_numer)) {
                platform::fs::raport(6240, "Poprawny zapis");
                settle_left_saves(true);
                tell_settled(false, documents);
                result = true;
            } else {
                close_journal_tables();
            }
        }
    } else if (const HeaderFileState header = header_file_state();
               header.only_own_leftovers && !stock::above::t_niezreal(tr_numer)) {
        // The rest of a journal deleted up to its header table's data file.
        del_trans();
        erase_journal_work_files();
        platform::fs::raport(6240, "Usuniecie - etap zapisu do transakcji");
        result = true;
    } else if (!header.only_own_leftovers) {
        // Files of the line tables without the header table: a journal whose making was cut
        // short (its header table's name reaches the disk before any mark does, at the
        // journal's first forcing, and it is the last file a deletion takes), so one that
        // changed nothing, whatever its files hold.
        discard_journal();
        settle_left_saves(false);
        tell_settled(true);
        result = true;
    } else {
        incomplete_journal();
    }
    if (lock) db::_db_unlock(2);
    give_back.now();
    if (after_locks) after_locks->tell();
    keep.restore();
    // Under the caller's locks the message waits for them to be given back.
    if (lock) tell_settled_now();
    return result;
}

std::string take_save_locks(db::WorkArea& dokument, const std::vector<std::string>& more) {
    const char* const masters[] = {"NAGLOWEK", "POZYCJE", "STAN_MAG"};
    // The tables this step locks itself (not held by the caller before it): given back while
    // another station's semaphore is waited out, as its holder may need them to finish (a goods
    // card's record lock is refused under the table's lock), and before the operator is asked
    // about a lock another station holds, as every other station's save would wait for them.
    auto not_held = [](db::WorkArea* w) {
        return w && !w->table().file_locked() && w->table().locked_records().empty();
    };
    std::vector<db::WorkArea*> own;
    for (const char* alias : masters)
        if (db::WorkArea* w = db::areas().find(alias); not_held(w)) own.push_back(w);
    for (const std::string& alias : more)
        if (db::WorkArea* w = db::areas().find(alias); not_held(w)) own.push_back(w);
    const bool document_held = !dokument.eof() && dokument.table().record_locked(dokument.recno());
    auto give_back = [&] {
        for (db::WorkArea* w : own) w->table().unlock_all();
        if (!document_held && !dokument.eof() && !dokument.table().file_locked())
            dokument.table().unlock_record(dokument.recno());
    };
    for (;;) {
        db::LockQuestionAfterSet asked_after;
        std::string refused;
        bool semaphore_elsewhere = false;
        for (const char* alias : masters)
            if (!lock_table(alias)) {
                refused = alias;
                break;
            }
        if (refused.empty()) {
            db::AreaGuard g(db::areas().find("STAN_MAG")->number());
            semaphore_elsewhere = db::jest_semaf(Value(0));
        }
        if (refused.empty() && !semaphore_elsewhere) {
            if (dokument.eof()) return "DOKUMENT";
            db::AreaGuard g(dokument.number());
            if (!db::_rec_lock()) refused = "DOKUMENT";
        }
        if (refused.empty() && !semaphore_elsewhere)
            for (const std::string& alias : more)
                if (!lock_table(alias.c_str())) {
                    refused = platform::upper_ascii(alias);
                    break;
                }
        asked_after.end();
        if (refused.empty() && !semaphore_elsewhere) return {};
        give_back();
        if (semaphore_elsewhere) {
            db::AreaGuard g(db::areas().find("STAN_MAG")->number());
            if (!db::wait_no_semaf()) return "STAN_MAG";
            continue;
        }
        // Asked with the set given back; "Tak" takes it again whole.
        if (!asked_after.ask()) return refused;
    }
}

void lock_refused(const std::string& table, bool shown) {
    platform::fs::raport(6231, "Nie zablokowana baza " + table + " do zapisu dokumentu");
    if (shown) platform::tk::save_not_locked(table);
}

bool zamk_all1(const Value& lTrans, const Value& lUnlock, const Value& lZamow, const Value& cEkr,
               const Value& nIleRec, const Value& lTrOpak) {
    auto yes = [](const Value& v) { return v.is_log() && v.log(); };
    db::WorkArea* tym = db::areas().find("TYMCZAS");
    const int tym_order = tym ? tym->order_number() : 0;
    if (yes(lTrOpak)) stock::above::t_rollback();
    if (yes(lTrans)) del_trans(Value(), Value(platform::memvar::text("p_przds")));
    if (yes(lUnlock)) db::_db_unlock(2);
    if (yes(lZamow)) db::_close_set("ZAMOW");
    if (!cEkr.is_nil()) platform::tk::zwin(cEkr);
    if (tym && nIleRec.is_num()) {
        const uint32_t keep = static_cast<uint32_t>(nIleRec.num());
        if (tym->table().record_count() > keep) {
            db::AreaGuard g(tym->number());
            tym->set_order(1);
            for (uint32_t r = keep + 1; r <= tym->table().record_count(); ++r) {
                tym->go_to(r);
                tym->delete_record();
            }
            tym->table().flush_record();
            tym->set_order(tym_order);
            tym->go_top();
        }
    }
    return !nIleRec.is_num();
}

}  // namespace stock
