// The transaction journal: every save of a stock-changing document first writes what it will
// change in NAGLOWEK, POZYCJE and STAN_MAG into three journal tables of the enterprise folder
// (TRANNAGL, TRANPOZ, TRANMAG: the master's fields plus TRANRECNO, TRANOPER, TRANSTAT), marks
// the journal complete and then replays it into the masters, one table at a time, each marked
// in the stage mark (record 1 of TRANNAGL) once it is on disk. A journal left by a save that
// died is discarded (stage 0 or 80) or completed (30, 60, 70) by the recovery.
//
// Invariants kept for the recovery:
// - every journal table is forced to disk with the stage mark 30, in one forcing, the mark
//   beside a sum of the records it vouches for (a recovery that does not find the sum again
//   takes the journal for one never complete); where the header table has no field for the sum
//   the records are forced before the mark is written. The line tables' indexes are not
//   forced: a recovery builds them again from the records before it replays them. Every
//   master table is forced before the stage mark of its table; the mark itself is forced at
//   once;
// - a repeated replay of a table comes out as the first one: deletions and overwrites are
//   idempotent, and each appended master record is given its record number in the journal
//   (forced to disk) before it is appended, so a second replay overwrites it instead of
//   appending it again.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/value.h"

namespace platform::db {
class WorkArea;
}

namespace stock {

// Stage marks of the journal.
constexpr int kStageCreated = 0;
constexpr int kStageComplete = 30;
constexpr int kStageHeaders = 60;
constexpr int kStageItems = 70;
constexpr int kStageStock = 80;

// Journal operations (TRANOPER).
constexpr int kOpDelete = 5;
constexpr int kOpAppend = 7;
constexpr int kOpChange = 10;
constexpr int kOpControl = -10;

// ZALOZ_TRANS: a fresh, empty journal in the enterprise folder (the master tables must be
// open under their aliases); tr_kntopak also starts the packaging-account transaction. False
// leaves no journal file.
bool zaloz_trans(const platform::Value& tr_kntopak = {});
// While one lives, a journal made of the tables made ahead (still open) gives them their names
// aside (platform::fileio::rename_aside): the save goes on with the tables while they are
// renamed, and asks journal_made before anything of its journal is forced. Its end waits for
// the renames on every way out.
class JournalRenamedAside {
  public:
    JournalRenamedAside();
    ~JournalRenamedAside();
    JournalRenamedAside(const JournalRenamedAside&) = delete;
    JournalRenamedAside& operator=(const JournalRenamedAside&) = delete;

  private:
    bool was_;
};
// Whether the journal made last stands under its names: its renames handed aside are waited
// for. False (with the journal's making's message) when one failed: the journal's tables are
// closed and the work files removed, for the caller to delete the journal (as a journal that
// could not be made, nothing of it reached the masters).
bool journal_made();

// NAGL2TRAN: the journal copy of the header cOdnosnik (found again or appended); for 5 and 10
// NAGLOWEK stands on the master header. juz_jest tells whether it was there already.
bool nagl2tran(int nOperacja, std::string_view cOdnosnik, bool& juz_jest);

// REK2TRAN: the journal copy of an item ("POZYCJE": TRANPOZ) or of a stock record (any other
// name: TRANMAG). For 5 and 10 the master work area stands on the master record. On success
// the journal table stands on the copy; its controlling order is kept.
bool rek2tran(std::string_view cBaza, int nOperacja, std::string_view cOdnFilt = {},
              std::string_view cNrPozGl = {}, std::string_view cNrPoz = {},
              std::string_view cMat = {}, double nMag = 0, double nCena = 0);
// REK2TRAN("STAN_MAG", 10) for the record STAN_MAG stands on, its copy getting the quantity
// ilosc: the record's own copy, never that of another record under the same key (two lots of
// one goods item and warehouse received at the same price). On success TRANMAG stands on it.
bool stock_record2tran(double ilosc);
// REK2TRAN(cBaza, 7) with the new record's fields given at once: `fill` writes them into the
// image of a blank record of the journal table (TRANOPER 7 already in it), and the record is
// appended with that image, as the blank append followed by the puts would leave it. Memo
// fields are put after it, on the new record. The callable is seen through a reference, neither
// copied nor allocated (a save appends hundreds of new journal records): the one it is made from
// lives as long as the call it is given to.
class NewJournalRecord {
  public:
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, NewJournalRecord>>>
    NewJournalRecord(F&& f)  // NOLINT: stands for any callable, as std::function does
        : obj_(const_cast<void*>(static_cast<const void*>(&f))),
          call_([](void* o, platform::db::WorkArea& j, std::string& image) {
              (*static_cast<std::remove_reference_t<F>*>(o))(j, image);
          }) {}
    void operator()(platform::db::WorkArea& j, std::string& image) const { call_(obj_, j, image); }

  private:
    void* obj_;
    void (*call_)(void*, platform::db::WorkArea&, std::string&);
};
bool rek2tran_new(std::string_view cBaza, const NewJournalRecord& fill);
// REK2TRAN("STAN_MAG", 10, cOdnFilt, {}, {}, cMat, nMag, nCena) with `fill` writing into the
// image of a copy made here from the master's record before it is appended; a copy found, or
// one made field by field, gets nothing from it.
bool stock2tran(std::string_view cOdnFilt, std::string_view cMat, double nMag, double nCena,
                const NewJournalRecord& fill);

// Gives every new record of the journal the number it will have in its master table, after the
// master's last record, so that the replay needs no write of its own to the journal before it
// appends. For a save that holds the file locks of the three masters from before this until
// the replay (nobody else appends meanwhile), just before its stage mark 30, which forces it to
// disk. A number found taken by the replay is given anew there.
void reserve_new_records();

// ZAZN_WYK / POKAZ_WYK: write and read the stage mark. ZAZN_WYK forces the journal to disk
// before and after writing the mark. With forced false the mark is written but not forced:
// only for a mark that vouches for nothing written since the last forced one, followed by
// others up to a forced one (a disk that loses it shows the mark before, a state the
// recovery finishes the same way).
bool zazn_wyk(int nCoWyk, bool forced = true);
int pokaz_wyk();

// A save's mark 30 with the replay's first work done meanwhile: the journal forced and the mark
// written and forced as zazn_wyk(kStageComplete) does it, on a thread, while the journal's
// items and stock records are applied to POZYCJE and STAN_MAG and held in memory (nothing
// reaches a file before the mark is on disk). The replay that follows (wpisz_trans, the
// headers first) writes them in their turn, as if it had applied them then. Throws what
// zazn_wyk throws; a commit that failed leaves the masters as their files have them.
void commit_applying(const platform::Value& cPrzeds);
// What commit_applying applied and no replay wrote, dropped (the masters read afresh): for a
// save whose replay does not come.
void drop_applied();

// WPISZ_TRANS: replays the journal into NAGLOWEK, POZYCJE and STAN_MAG (stage 30 required)
// and deletes it. lOdtw: a recovery run.
bool wpisz_trans(const platform::Value& cPrzeds = {}, const platform::Value& lOdtw = {},
                 const platform::Value& lSzukDok = {}, const platform::Value& tr_numer = {},
                 const platform::Value& cTow2Vat = {}, const platform::Value& OdnDodDan = {},
                 const platform::Value& lEdycja = {});

// The note of a save whose replay did not finish: the complete journal stays, and the recovery
// (the next edit, a save from another station, the reindexing) finishes it.
void replay_interrupted_note();

// DEL_TRANS: closes the journal tables and erases their files (one of them when cPlikTrans
// names it); the current work area is kept.
bool del_trans(const platform::Value& cPlikTrans = {}, const platform::Value& cPrzeds = {});

// OLD_TRANS: completes or discards a journal left by an interrupted save. True when no
// journal is left. lBlokada (anything not logical counts as true): take and release the file
// locks of the three master tables here.
bool old_trans(const platform::Value& cPrzeds = {}, const platform::Value& lBlokada = {});
// A journal a station left when it died, completed or discarded by OLD_TRANS under the master
// tables' file locks (taken and given back here), so that nothing reads or changes the
// documents while one of them stands half-written: run at the start, after the shared tables
// are open, and before every option of the main menu. Nothing is opened or locked while no
// journal file is left; a station saving now holds the locks, and its journal is finished by
// it before they are given. True when no journal is left.
bool finish_left_journal();
// Some file of the document journal is in the enterprise folder.
bool journal_files_left();

// The lock set of a save through the journal, each taken only when the one before it was:
// the file locks of NAGLOWEK, POZYCJE and STAN_MAG, no semaphore of another station on STAN_MAG
// (one held for a moment, as an import holds a goods card's, is waited out as a lock is, with
// the three file locks given back meanwhile, then taken again), the
// lock of the DOKUMENT record of the document's kind the area `dokument` stands on (none at its
// end), then the file locks of the tables in `more` (aliases). Empty when every one was taken;
// else the name of the table refused, to be told to the operator (lock_refused) once the caller
// has given back what was taken.
std::string take_save_locks(platform::db::WorkArea& dokument,
                            const std::vector<std::string>& more = {});
// A save's lock set refused at the table named (by take_save_locks): written into the event
// log and, unless `shown` is false (a serial run without a screen), told to the operator.
void lock_refused(const std::string& table, bool shown = true);

// ZAMK_ALL1: undoes what a save set up when it gives up; false when nIleRec is a number.
bool zamk_all1(const platform::Value& lTrans = {}, const platform::Value& lUnlock = {},
               const platform::Value& lZamow = {}, const platform::Value& cEkr = {},
               const platform::Value& nIleRec = {}, const platform::Value& lTrOpak = {});

// NR_LAST_DOK: raises the last own number of the kind of the header copy TRANNAGL stands on.
bool nr_last_dok(const platform::Value& lBlokada = {});
// DAJ_D_OPIS: the trimmed description of the stored header with that reference ("" none).
std::string daj_d_opis(std::string_view cOdnosnik);
// _TEST_OP_LOCAL: the file exists and a table is open under the alias.
bool _test_op_local(std::string_view cBaza, const std::string& cBazSciezka);
// TR_SZ_POZ: puts TRANPOZ on the journal copy of an item; false leaves it where it stood.
bool tr_sz_poz(std::string_view cOdn, std::string_view cPozGl, std::string_view cPoz);

// SPR_PL_TRA: seven flags (1 present) for the files of a complete journal set of the
// enterprise: TRANNAGL.dbf first, then its memo, TRANPOZ.dbf and its index, TRANMAG.dbf, its
// memo and its index. A memo file counts as present when its table has no memo field.
std::vector<int> spr_pl_tra(const platform::Value& cPrzeds = {});

// A hook called at named points of the journal's work (a journal table created, the mark
// written, a master record applied, a table forced to disk ...): tests arm it to stop the
// process there. Nothing is called when none is set.
using JournalPointHook = std::function<void(std::string_view point)>;
void set_journal_point_hook(JournalPointHook hook);

// Work of the saving caller's own, run on its thread while its save's replay waits for the
// master tables to reach the disk (after the journal's own work there): work that needs no
// order on the disk, such as writing the process's private work tables, done where the save's
// thread would only wait. Set for the replays of one save while the guard lives; the guard
// puts back what was set before. An exception the work lets out stops the replay once the
// forcing is over, so work that must not stop the save keeps its failure to itself.
class WhileMastersForced {
  public:
    explicit WhileMastersForced(std::function<void()> work);
    ~WhileMastersForced();
    WhileMastersForced(const WhileMastersForced&) = delete;
    WhileMastersForced& operator=(const WhileMastersForced&) = delete;

  private:
    std::function<void()> before_;
};

}  // namespace stock
