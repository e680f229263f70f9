// The journal's tables: their creation from the open masters' structures, the journal copies
// of headers, items and stock records, the stage mark, the file check and the deletion.
//
// The journal lives in the current enterprise's folder under fixed names, one set per folder,
// opened exclusively by the saving process. Record 1 of TRANNAGL is the control record
// (TRANOPER -10) whose TRANSTAT is the stage mark; header copies begin at record 2.
//
// The recovery decides from TRANNAGL's data file alone, so the files come and go in an order
// that leaves it something to decide on after a kill at any point:
// - TRANNAGL is built whole (data file, memo file, control record) under a work name and
//   renamed into place, its memo file first; it appears before TRANPOZ and TRANMAG. Its name
//   reaches the disk with the folder's forcing ahead of the mark 30. A save makes the next
//   journal's work files (not forced: they go to the disk with that journal's commit) while its
//   masters are forced, so they are mostly there between saves; one made on the spot is forced
//   before it takes its name;
// - TRANPOZ and TRANMAG are made after it, empty with their tags: under their own names, or
//   under work names of their own by the last save (with the header table's work files) and
//   renamed into place. Nothing but the taking of such a table looks at those names. The
//   commit forces their records, not their index files, which only the save seeks in: a
//   recovery makes their indexes anew from the records before it replays them;
// - the deletion erases TRANPOZ and TRANMAG first and TRANNAGL's data file before its memo
//   and index files.
// So TRANNAGL's data file missing with only its own memo or index file (or the work files)
// left means a journal that never began or was already deleted, missing with the work data
// file and files of the other two tables a journal whose making was cut short (by a crash
// before its name reached the disk), and TRANNAGL's data file present holds a readable stage
// mark unless the disk did not keep it whole before the journal's commit (a loss of power),
// which is read as a journal that changed nothing. A mark 30 goes to the disk with the sum of
// the records it vouches for: a loss in the commit's forcing that kept the mark and not all of
// them is read so too.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/file_io.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_file.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/dbf_format.h"
#include "platform/db/field_positions.h"
#include "platform/db/fields.h"
#include "platform/db/kept_area.h"
#include "platform/db/kept_maps.h"
#include "platform/db/memo.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/raport.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "stock/hooks.h"
#include "stock/journal/journal.h"
#include "stock/journal/journal_internal.h"
#include "stock/stock.h"

namespace stock {

using platform::Value;
namespace db = platform::db;

namespace {

JournalPointHook& hook() {
    static JournalPointHook h;
    return h;
}

// The work name the header table is built under before it is renamed into place.
constexpr const char* kHeaderWorkName = "TRANNOWY";

struct JournalTable {
    const char* name;    // alias and file name
    const char* work;    // alias and file name of the one made ahead of its journal
    const char* master;  // master table alias
    const char* master_file;
    std::vector<db::IndexOnSpec> tags;
    // Tags the lines of a new document never seek in: built once, at their first use or when
    // the journal goes to the disk, instead of kept up with each record written.
    std::vector<const char*> built_late;
};

const JournalTable& nagl_def() {
    static const JournalTable t{"TRANNAGL", kHeaderWorkName, "NAGLOWEK", "NAGLOWEK.DBF", {}, {}};
    return t;
}
const JournalTable& poz_def() {
    static const JournalTable t{
        "TRANPOZ",
        "TRANNOWP",
        "POZYCJE",
        "POZYCJE.DBF",
        {{"jeden", "str( tranoper, 2 ) + str( tranrecno, 7 )", "! deleted()"},
         {"dwa",
          "odnosnik + nr_poz_gl + nr_poz + _pl( material ) + str( magazyn, 3 ) + "
          "str( cena, 13, 2 )",
          "! deleted()"}},
        {"jeden", "dwa"}};
    return t;
}
const JournalTable& mag_def() {
    static const JournalTable t{
        "TRANMAG",
        "TRANNOWM",
        "STAN_MAG",
        "STAN_MAG.DBF",
        {{"jeden", "str( tranoper, 2 ) + str( tranrecno, 7 )", "! deleted()"},
         {"dwa", "_pl( filt + material + str( magazyn, 3 ) + str( cena, 13, 2 ))", "! deleted()"},
         {"trzy", "_pl( iif( tranrecno > 0, ' ', 'N' ) + filt + material + str( magazyn, 3 ))",
          "! deleted()"}},
        {"jeden", "trzy"}};
    return t;
}

// The journal's files are made under their own names: the deletion erases them under those.
constexpr db::CreateOptions kJournalCreate{.companions_as_named = true};
constexpr size_t kJournalWriteAhead = 64 << 10;  // bytes of journal records written at a time

// The space of a journal's file is given back after the save has gone on.
void erase(const std::string& path) {
    platform::fileio::remove_file(path, platform::fileio::SpaceFreeing::Later);
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string header_work_path() {
    return journal_folder(Value()) + "/" + kHeaderWorkName;
}

// The fields of a journal table: its master's as the open master has them, then the three of
// the journal's own (only those when the master is not open).
std::vector<db::FieldDef> journal_fields(const JournalTable& def) {
    std::vector<db::FieldDef> fields;
    if (db::WorkArea* m = db::areas().find(def.master)) {
        fields.reserve(m->table().fields().size() + 3);
        for (const db::Field& f : m->table().fields())
            fields.push_back({f.name, f.type, f.length, f.decimals});
    }
    fields.push_back({"TRANRECNO", 'N', 7, 0});
    fields.push_back({"TRANOPER", 'N', 3, 0});
    fields.push_back({"TRANSTAT", 'N', 2, 0});
    return fields;
}

// The table of area n written out as its closing would write it and taken out of its area
// still open.
std::unique_ptr<db::Table> keep_open(int n) {
    db::areas().area(n)->table().flush(false);
    return db::areas().detach(n);
}

// A kept table whose files were renamed to path (with its companions) placed under alias: the
// area's number.
int take_kept(std::unique_ptr<db::Table> table, const std::string& path, std::string_view alias) {
    table->renamed(path);
    return db::areas().adopt(std::move(table), alias);
}

// Makes the header table with its control record under the work name, in an area of the alias,
// and closes it, or with kept gives it to *kept still open, its records and count written out
// as the closing writes them: false when the control record could not be added. memo_made:
// whether its memo file was made with it.
// The control record's field that holds the sum of the journal's records at the mark 30: one
// of the header master's fields (the notes of a document, `uwagi`). A journal of another
// program of the suite has it blank, and one whose header master has no such field gets no
// sum: both are committed and read as before (the records forced, then the mark).
constexpr const char* kSumField = "UWAGI";
constexpr std::string_view kSumTag = "ZS1 ";

// The index of the sum's field in a header table's structure, or -1 when it has none.
int sum_field_of(const db::Table& t) {
    const auto& fields = t.fields();
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == kSumField && fields[i].type == 'C' &&
            fields[i].length >= static_cast<int>(kSumTag.size()) + 16)
            return static_cast<int>(i);
    return -1;
}

bool make_header_work_table(const std::string& work, const std::vector<db::FieldDef>& fields,
                            std::string_view alias, bool& memo_made,
                            std::unique_ptr<db::Table>* kept = nullptr) {
    erase(work + ".dbf");
    erase(work + ".dbt");
    const int n = db::areas().create_open(work + ".dbf", fields, kJournalCreate, alias);
    db::WorkArea& w = *db::areas().area(n);
    memo_made = w.table().memo_path() == work + ".dbt";
    bool ok = w.append_blank(false);
    if (ok) db::put_field(w, "TRANOPER", Value(kOpControl));
    // The sum's tag alone until the commit puts the sum beside it: the control record is
    // longer than a sector, and a mark 30 the disk kept without the sector of its sum is then
    // found with a sum that is not its records', never with a blank one (a journal without a
    // sum).
    if (ok && sum_field_of(w.table()) >= 0)
        db::put_field(w, kSumField, Value(std::string(kSumTag)));
    if (ok && kept) {
        *kept = keep_open(n);
    } else {
        db::areas().close(n);
    }
    return ok;
}

// A file as it stood: which file it is, its size and its time of change.
struct FileStand {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec changed{};
    bool operator==(const FileStand& o) const {
        return dev == o.dev && ino == o.ino && size == o.size &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

std::optional<FileStand> stand_of(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileStand{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

// The header table of the next journal, made and forced by this process under the work name
// at the end of a save. A journal made while its files still stand as they did once forced
// takes it: it is not made and forced again. The table stays open as it was made, in no work
// area (nothing that walks the areas, a flush or a closing of all of them, meets it), and is
// placed into one under its own name when taken: the journal's making neither opens it again
// nor reads back what it wrote. Let go unused, it is closed.
struct MadeAhead {
    std::string work;
    std::vector<db::FieldDef> fields;
    FileStand dbf;
    std::optional<FileStand> dbt;  // none without a memo file
    std::unique_ptr<db::Table> table;  // none once let go: the taking opens it by name
    // Whether the table and its memo file (or the lack of one) still stand as they were left.
    bool stands() const {
        return stand_of(work + ".dbf") == dbf &&
               (dbt ? stand_of(work + ".dbt") == dbt : !exists(work + ".dbt"));
    }
};
using HeaderAhead = MadeAhead;

// A line table of the next journal, made by this process under its work name at the end of a
// save as the journal's making makes it (empty, with its tags, dated the day it was made). A
// journal made on that day while its files still stand as they did then renames them into
// place instead of making its own: they are the files it would make. They are not forced: the
// journal's forcing forces them with the rest of the journal, as it forces the ones it makes.
// The table stays open as the header table made ahead does.
struct LinesAhead : MadeAhead {
    platform::Date made;
    FileStand cdx;
};

// The tables made ahead, kept for the whole run and never destroyed: a table still kept when the
// process ends is left to the system to close (the tables layer may be gone by then). Every
// area closed closes them too (nothing of the journal stays open then): the next journal opens
// them again by name.
struct TablesAhead {
    std::optional<HeaderAhead> header;
    std::optional<LinesAhead> lines[2];
    void close_all() {
        if (header) header->table.reset();
        for (std::optional<LinesAhead>& a : lines)
            if (a) a->table.reset();
    }
};
TablesAhead& tables_ahead() {
    static TablesAhead* const kept = [] {
        db::add_close_all_listener([] { tables_ahead().close_all(); });
        return new TablesAhead;
    }();
    return *kept;
}
std::optional<HeaderAhead>& header_ahead() {
    return tables_ahead().header;
}

// Whether the header table made ahead can be the one of a journal of these fields (then it is
// taken: memo_made tells whether it has a memo file, table is the table still open if kept).
bool take_header_ahead(const std::string& work, const std::vector<db::FieldDef>& fields,
                       bool& memo_made, std::unique_ptr<db::Table>& table) {
    std::optional<HeaderAhead> a;
    a.swap(header_ahead());
    if (!a || a->work != work || a->fields != fields || !a->stands()) return false;
    memo_made = a->dbt.has_value();
    table = std::move(a->table);
    return true;
}

// Makes a line table empty with its tags under path (without extension) and opens it under the
// alias: the area's number.
int make_line_table(const JournalTable& def, const std::string& path,
                    const std::vector<db::FieldDef>& fields, std::string_view alias) {
    const int n = db::areas().create_open(path + ".dbf", fields, kJournalCreate, alias);
    db::WorkArea& w = *db::areas().area(n);
    for (const db::IndexOnSpec& tag : def.tags) db::ord_create(w, "", tag);
    return n;
}

}  // namespace

void mend_left_memos(const std::string& folder) {
    for (const char* name : {"TRANNAGL.dbt", "TRANPOZ.dbt", "TRANMAG.dbt"}) {
        const std::string memo = db::find_file_nocase(folder, name);
        if (!memo.empty()) db::mend_textless_memo(memo, db::MemoKind::Dbt);
    }
}

bool open_left_line_table(std::string_view alias, const std::string& folder) {
    const JournalTable& def = alias == poz_def().name ? poz_def() : mag_def();
    const std::string index = db::find_file_nocase(folder, std::string(def.name) + ".cdx");
    try {
        // Emptied in place, then made a compound index with no tag: the table opens with it
        // whatever the disk kept of it, and its tags are built from the records.
        if (!index.empty()) {
            const int fd = platform::fileio::create_file(index, O_RDWR, 0644);
            if (fd < 0) return false;
            const int cut = platform::fileio::truncate(fd, 0);
            ::close(fd);
            if (cut != 0) return false;
            db::CdxFile::create(index);
        }
    } catch (const std::exception&) {
        return false;
    }
    if (!db::_open_local(folder, std::string(def.name) + ".DBF", def.name, "E")) return false;
    db::WorkArea& w = *db::areas().find(def.name);
    try {
        if (w.order_count() == 0)
            for (const db::IndexOnSpec& tag : def.tags) db::ord_create(w, "", tag);
    } catch (const std::exception&) {
        db::areas().close(w.number());
        return false;
    }
    return true;
}

namespace {

std::optional<LinesAhead>& lines_ahead(const JournalTable& def) {
    return tables_ahead().lines[&def == &poz_def() ? 0 : 1];
}

std::string work_path(const JournalTable& def) {
    return journal_folder(Value()) + "/" + def.work;
}

void make_lines_ahead(const JournalTable& def) {
    std::optional<LinesAhead>& ahead = lines_ahead(def);
    ahead.reset();
    const std::vector<db::FieldDef> fields = journal_fields(def);
    if (fields.size() <= 3) return;
    const std::string work = work_path(def);
    try {
        for (const char* ext : {".dbf", ".dbt", ".cdx"}) erase(work + ext);
        // The day is taken before the table is made: a table dated the next day is never taken
        // on this one.
        const platform::Date day = platform::today();
        const int n = make_line_table(def, work, fields, def.work);
        // Its orders' keys are compiled now, while the disk takes the masters, rather than at
        // their first use in the journal (the lines' keys, the commit's builds).
        db::areas().area(n)->table().make_orders_ready();
        // What it holds goes to its files (as a closing would write it), so that they stand
        // as the journal takes them.
        std::unique_ptr<db::Table> table = keep_open(n);
        const std::optional<FileStand> dbf = stand_of(work + ".dbf");
        const std::optional<FileStand> cdx = stand_of(work + ".cdx");
        if (dbf && cdx)
            ahead = LinesAhead{
                {work, fields, *dbf, stand_of(work + ".dbt"), std::move(table)}, day, *cdx};
    } catch (const std::exception&) {
        // None made: the next journal makes its own.
        if (db::WorkArea* w = db::areas().find(def.work)) db::areas().close(w->number());
    }
}

// Whether a save lets the journal's making hand its renames aside, and whether it did.
bool g_renames_aside = false;
bool g_renames_handed = false;

// A journal table's file renamed to its own name, reaching the disk with the journal's first
// forcing. A kept table goes on through its descriptors: its renames are handed aside while a
// save lets it (0 then; a failure comes out of journal_made). Else the rename is made here,
// which waits for any handed aside first: a table opened by its name finds them all made.
int rename_into_place(const std::string& from, const std::string& to, bool kept) {
    if (!kept || !g_renames_aside)
        return platform::fileio::rename_file(from, to,
                                             platform::fileio::FolderForcing::WithNextForcing);
    g_renames_handed = true;
    platform::fileio::rename_aside(from, to);
    return 0;
}

// The renames handed aside, made (their failure dropped: the journal is being deleted).
void settle_renames() {
    if (std::exchange(g_renames_handed, false)) platform::fileio::finish_renames();
}

// The line table made ahead renamed to path (without extension) and opened under its alias: the
// area's number, or 0 when there is none that can be taken (then nothing was renamed to the
// table's own name but perhaps its index file, which the making replaces). A table already
// there under the name is left to the making, which tells whether it may be replaced.
int take_lines_ahead(const JournalTable& def, const std::string& path,
                     const std::vector<db::FieldDef>& fields) {
    std::optional<LinesAhead> a;
    a.swap(lines_ahead(def));
    if (!a || a->work != work_path(def) || a->fields != fields || a->made != platform::today())
        return 0;
    const std::string& work = a->work;
    if (!a->stands() || stand_of(work + ".cdx") != a->cdx || exists(path + ".dbf")) return 0;
    // The table's name last: it is never found without its index and memo files. The names
    // reach the disk with the journal's first forcing, as those of a table made here do.
    const auto rename = [&](const char* ext) {
        return rename_into_place(work + ext, path + ext, a->table != nullptr);
    };
    if (rename(".cdx") != 0 || (a->dbt && rename(".dbt") != 0) || rename(".dbf") != 0) return 0;
    if (!a->table) return db::areas().open(path + ".dbf", def.name, {.exclusive = true});
    // The files the kept table stands on (they stand as it left them) are now under the
    // table's own names.
    return take_kept(std::move(a->table), path + ".dbf", def.name);
}

// Builds TRANNAGL with its control record under the work name and renames it into place,
// then opens it under its alias. The memo file takes its own name first: that name, the two
// files and the control record are forced together before the table takes its name, so that
// the header table is never found without its memo file and control record. The one made
// ahead by the last save is only renamed: its files go to the disk with the journal's commit
// (before it a recovery takes a header table the disk did not keep whole for one that changed
// nothing).
bool create_header_table(const std::string& path, const std::vector<db::FieldDef>& fields) {
    // A journal another station has open is never replaced.
    if (db::table_in_use(path + ".dbf")) return false;
    const std::string work = header_work_path();
    bool memo_made = false;  // the work memo file, made with the table
    std::unique_ptr<db::Table> kept;  // the one made ahead, still open
    const bool ahead = take_header_ahead(work, fields, memo_made, kept);
    if (!ahead && !make_header_work_table(work, fields, "TRANNAGL", memo_made)) return false;
    // Written and closed: renamed and forced by name (the one made ahead is forced with the
    // commit).
    std::vector<std::string> forced = {work + ".dbf"};
    const auto rename = [&](const char* ext) {
        return rename_into_place(work + ext, path + ext, kept != nullptr);
    };
    if (memo_made) {
        if (rename(".dbt") != 0) return false;
        forced.push_back(path + ".dbt");
    } else {
        erase(path + ".dbt");
    }
    if (!ahead && platform::fileio::sync_files(forced) != 0) return false;
    // Its own new name reaches the disk with the journal's first forcing, before the stage
    // mark that makes the journal count: a crash before then leaves a journal that changed
    // nothing, found under either name.
    if (rename(".dbf") != 0) return false;
    if (kept) {
        take_kept(std::move(kept), path + ".dbf", "TRANNAGL");
    } else {
        db::areas().open(path + ".dbf", "TRANNAGL", {.exclusive = true}, 0, true);
    }
    // A memo file with no text is not forced (a recovery makes it anew).
    if (db::WorkArea* w = db::areas().find("TRANNAGL")) w->table().force_memo_only_with_text();
    return true;
}

// Tells that the journal table could not be made.
void report_not_made(const JournalTable& def) {
    platform::fs::raport(6201, std::string("Blad tworzenia transakcji ") + def.name);
    platform::tk::kom3(Value(std::string("Bl`a`d toworzenia bazy transakcyjnej dla bazy ") +
                             def.master_file + " !"),
                       0, 0, 3);
}

// Creates, opens and indexes one journal table (Z_TR_NAGL, Z_TR_POZ, Z_TR_MAG).
bool create_journal_table(const JournalTable& def) {
    const int remembered = db::areas().current_area();
    const std::string path = journal_folder(Value()) + "/" + def.name;
    bool ok = false;
    const std::vector<db::FieldDef> fields = journal_fields(def);
    if (fields.size() > 3) {
        try {
            if (db::WorkArea* old = db::areas().find(def.name)) db::areas().close(old->number());
            if (def.tags.empty()) {
                erase(path + ".cdx");
                ok = create_header_table(path, fields);
            } else {
                int n = 0;
                try {
                    n = take_lines_ahead(def, path, fields);
                } catch (const std::exception&) {
                    // Made here instead, over whatever the taking left under the table's names.
                    if (db::WorkArea* w = db::areas().find(def.name))
                        db::areas().close(w->number());
                }
                if (n == 0) {
                    // Made just now: empty, with no memo text and no index yet (an index file
                    // of the name would be added to).
                    erase(path + ".cdx");
                    n = make_line_table(def, path, fields, def.name);
                }
                db::WorkArea& w = *db::areas().area(n);
                // The lines' records go to the disk while the document is still being filled:
                // the commit forces what is left.
                w.table().write_ahead(kJournalWriteAhead);
                // A memo file with no text is not forced (a recovery makes it anew).
                w.table().force_memo_only_with_text();
                w.set_order(def.tags.size() == 2 ? 1 : 3);
                for (const char* tag : def.built_late) w.table().put_off_order(tag);
                ok = true;
            }
        } catch (const std::exception&) {
            if (db::WorkArea* w = db::areas().find(def.name)) db::areas().close(w->number());
            ok = false;
        }
        if (!ok) {
            erase(path + ".dbf");
            erase(path + ".dbt");
            erase(path + ".cdx");
            erase_journal_work_files();
        }
    }
    if (!ok) report_not_made(def);
    db::areas().select_area(remembered);
    return ok;
}

// Whether a table file declares a memo field (read from its field descriptors).
bool has_memo_field(const std::string& dbf) {
    std::ifstream in(dbf, std::ios::binary);
    if (!in) return false;
    char head[32];
    if (!in.read(head, 32)) return false;
    char desc[32];
    while (in.read(desc, 1) && desc[0] != 0x0D) {
        if (!in.read(desc + 1, 31)) return false;
        if (desc[11] == 'M') return true;
    }
    return false;
}

}  // namespace

ImageCopy image_copy_for(db::Table& m, db::Table& j, bool stock) {
    ImageCopy c;
    const auto& mf = m.fields();
    const auto& jf = j.fields();
    if (jf.size() < mf.size()) return c;
    for (size_t i = 0; i < mf.size(); ++i) {
        const db::Field &a = mf[i], &b = jf[i];
        if (a.name != b.name || a.type != b.type || a.length != b.length ||
            a.decimals != b.decimals || a.offset != b.offset)
            return c;
        if (db::is_memo_type(a.type)) c.memos.push_back(i);
    }
    if (stock) {
        c.imp = m.field_index("imp_status");
        c.stat = m.field_index("stat_kwar");
    }
    c.usable = m.header().record_length <= j.header().record_length;
    return c;
}

namespace {

// Whether a table is the one open in work area `area` since the area's stamp was `stamp` (an
// area's stamp changes whenever a table is opened into it or closed).
bool still_open_in(const db::Table& t, int area, uint64_t stamp) {
    if (area <= 0 || stamp == 0 || db::areas().area_stamp(area) != stamp) return false;
    const db::WorkArea* w = db::areas().area(area);
    return w && &w->table() == &t;
}

// What the copies into one journal table take of its structure and of its master's: the journal
// table's blank record, and how a record image of the master passes into it. Worked out once
// while both tables stay open in their areas (a save appends hundreds of journal records, and
// copies a master's record into most of them); tables outside the work areas get them worked
// out at every call.
class CopyShapes {
  public:
    // The blank record of the journal table j.
    const std::string& blank_of(db::Table& j) {
        if (journal_ != &j || !still_open_in(j, journal_area_, journal_stamp_)) {
            // What was worked out for the master was worked out for another journal table.
            journal_ = master_ = nullptr;
            blank_ = db::blank_record(j.header());
            if (j.area() > 0) {
                journal_ = &j;
                journal_area_ = j.area();
                journal_stamp_ = db::areas().area_stamp(j.area());
            }
        }
        return blank_;
    }
    // How a record of the master m passes into the journal table j (image_copy_for).
    const ImageCopy& copy_of(db::Table& m, db::Table& j) {
        blank_of(j);
        if (master_ != &m || !still_open_in(m, master_area_, master_stamp_)) {
            master_ = nullptr;
            copy_ = image_copy_for(m, j, false);
            if (journal_ == &j && m.area() > 0) {
                master_ = &m;
                master_area_ = m.area();
                master_stamp_ = db::areas().area_stamp(m.area());
            }
        }
        return copy_;
    }

  private:
    const db::Table* journal_ = nullptr;
    int journal_area_ = 0;
    uint64_t journal_stamp_ = 0;
    std::string blank_;
    const db::Table* master_ = nullptr;  // set only while journal_ is
    int master_area_ = 0;
    uint64_t master_stamp_ = 0;
    ImageCopy copy_;
};

// warehouse_price_tail appended to out.
void append_warehouse_price(std::string& out, double nMag, double price) {
    // A key is built for every stock record copied: a price under a billion is written directly
    // (a price rounded to cents is the double nearest to its cents, so a hundred times it rounds
    // to them).
    append_warehouse(out, nMag);
    if (!(std::fabs(price) < 1e9)) {
        out += platform::str(price, 13, 2);
        return;
    }
    out.append(13, ' ');
    const long long cents = std::llround(price * 100.0);
    unsigned long long c = static_cast<unsigned long long>(cents < 0 ? -cents : cents);
    char* p = out.data() + out.size();
    *--p = static_cast<char>('0' + c % 10);
    c /= 10;
    *--p = static_cast<char>('0' + c % 10);
    c /= 10;
    *--p = '.';
    do {
        *--p = static_cast<char>('0' + c % 10);
        c /= 10;
    } while (c > 0);
    if (cents < 0) *--p = '-';
}

}  // namespace

void append_warehouse(std::string& out, double nMag) {
    // A warehouse number is a whole number of up to three digits: its digits right-aligned in
    // three places, as str writes them; anything else is written by str.
    if (!(nMag >= 0 && nMag <= 999 && nMag == std::trunc(nMag))) {
        out += platform::str(nMag, 3);
        return;
    }
    unsigned n = static_cast<unsigned>(nMag);
    char digits[3] = {' ', ' ', ' '};
    int at = 2;
    do {
        digits[at--] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    out.append(digits, 3);
}

std::string warehouse_price_tail(double nMag, double price) {
    std::string out;
    append_warehouse_price(out, nMag, price);
    return out;
}

std::string stock_copy_key(std::string_view filt, std::string_view mat, double nMag, double nCena) {
    // Built in one string and put into the collation form where it stands.
    std::string key;
    key.reserve(filt.size() + mat.size() + 16);
    key.append(filt).append(mat);
    append_warehouse_price(key, nMag, platform::e_round(nCena, 2));
    platform::text::pl_in_place(key);
    return key;
}

void set_journal_point_hook(JournalPointHook h) {
    hook() = std::move(h);
}

void journal_point(std::string_view point) {
    if (hook()) hook()(point);
}

std::string journal_folder(const Value& cPrzeds) {
    // The journal of another enterprise is reached through that enterprise's data folder.
    if (cPrzeds.is_char() && !cPrzeds.str().empty() &&
        cPrzeds.str() != platform::memvar::text("p_przds"))
        return enterprise_folder(cPrzeds.str());
    return db::przeds_path().empty() ? std::string(".") : db::przeds_path();
}

db::WorkArea* journal_area(std::string_view alias) {
    // The journal's areas are asked for thousands of times a save: the area each alias was
    // found in is asked first, as long as no table was opened into it or closed since.
    struct Found {
        std::string alias;
        int area = 0;
        uint64_t stamp = 0;
    };
    static Found found[3];
    static size_t next = 0;
    db::WorkAreas& areas = db::areas();
    for (const Found& f : found) {
        if (f.area == 0 || f.alias != alias) continue;
        if (areas.area_stamp(f.area) == f.stamp)
            if (db::WorkArea* w = areas.area(f.area)) return w;
        break;
    }
    db::WorkArea* w = areas.find(alias);
    if (!w || w->table().field_index("TRANSTAT") < 0) return nullptr;
    Found* slot = nullptr;
    for (Found& f : found)
        if (f.alias == alias) slot = &f;
    if (!slot) {
        slot = &found[next];
        next = (next + 1) % std::size(found);
    }
    *slot = {std::string(alias), w->number(), db::areas().area_stamp(w->number())};
    return w;
}

db::WorkArea& journal_area_or_throw(std::string_view alias) {
    db::WorkArea* w = journal_area(alias);
    if (!w) throw std::runtime_error(std::string("journal table not open: ") + std::string(alias));
    return *w;
}

db::WorkArea& KeptJournalArea::operator()() {
    db::WorkAreas& areas = db::areas();
    if (area_ != 0 && stamp_ != 0 && areas.area_stamp(area_) == stamp_)
        if (db::WorkArea* w = areas.area(area_)) return *w;
    db::WorkArea& w = journal_area_or_throw(alias_);
    area_ = w.number();
    stamp_ = areas.area_stamp(area_);
    return w;
}

void close_journal_area(std::string_view alias) {
    forget_numbered_journal();
    db::WorkArea* w = journal_area(alias);
    if (!w) return;
    {
        // A pending change is written with its area selected (its tags name the journal's
        // own fields) before the area closes.
        db::AreaGuard g(w->number());
        w->table().flush_record();
    }
    db::areas().close(w->number());
}

void close_line_tables(const Value& cPrzeds) {
    const std::string f = journal_folder(cPrzeds) + "/";
    for (const JournalTable* def : {&poz_def(), &mag_def()}) {
        db::WorkArea* w = journal_area(def->name);
        if (!w || w->table().dirty()) continue;
        close_journal_area(def->name);
        for (const char* ext : {".dbf", ".dbt", ".cdx"})
            db::give_back_kept_mappings(f + def->name + ext);
    }
}

void force_to_disk(std::string_view alias) {
    if (db::WorkArea* w = db::areas().find(alias)) w->table().flush(true);
}

JournalRenamedAside::JournalRenamedAside() : was_(std::exchange(g_renames_aside, true)) {}

JournalRenamedAside::~JournalRenamedAside() {
    g_renames_aside = was_;
    settle_renames();
}

bool journal_made() {
    if (!std::exchange(g_renames_handed, false)) return true;
    std::string failed;
    if (platform::fileio::finish_renames(&failed) == 0) return true;
    // Nothing of it is used again: its tables (some on files left under the work names) are
    // closed, and those files removed, as a journal whose making failed leaves them.
    for (const JournalTable* def : {&poz_def(), &mag_def(), &nagl_def()})
        close_journal_area(def->name);
    erase_journal_work_files();
    const std::string stem = std::filesystem::path(failed).stem().string();
    const JournalTable* def = &nagl_def();
    for (const JournalTable* d : {&poz_def(), &mag_def()})
        if (stem == d->name) def = d;
    report_not_made(*def);
    return false;
}

bool zaloz_trans(const Value& tr_kntopak) {
    platform::fs::raport(6200, "Start");
    // A journal a station left when it died is finished first: the caller holds the master
    // tables' locks, so no living save owns it, and a journal made over it would lose it
    // (half a document in the masters for good).
    if (journal_files_left() && !old_trans(Value(), Value(false))) return false;
    forget_numbered_journal();
    bool ok = create_journal_table(nagl_def()) && create_journal_table(poz_def()) &&
              create_journal_table(mag_def());
    if (ok && tr_kntopak.is_log() && tr_kntopak.log()) ok = stock::above::t_transaction();
    if (!ok) {
        del_trans();
        return false;
    }
    journal_point("created");
    return true;
}

bool nagl2tran(int nOperacja, std::string_view cOdnosnik, bool& juz_jest) {
    db::WorkArea& j = journal_area_or_throw("TRANNAGL");
    db::AreaGuard g(j.number());
    const uint32_t remembered = j.recno();
    juz_jest = false;
    const uint32_t count = j.table().record_count();
    for (uint32_t r = 2; r <= count; ++r) {
        j.go_to(r);
        if (db::field_text(j, "odnosnik") == cOdnosnik) {
            juz_jest = true;
            break;
        }
    }
    if (!juz_jest && !j.append_blank(false)) {
        j.go_to(remembered);
        return false;
    }
    db::WorkArea* master = db::areas().find("NAGLOWEK");
    switch (nOperacja) {
        case kOpDelete:
        case kOpChange:
            if (!master) return false;
            db::put_field(j, "TRANRECNO", Value(static_cast<double>(master->recno())));
            db::put_field(j, "TRANOPER", Value(nOperacja));
            return true;
        case kOpAppend:
            db::put_field(j, "TRANOPER", Value(kOpAppend));
            return true;
        default:
            return false;
    }
}

void encode_operation(const db::Field& f, int op, char* raw) {
    struct Known {
        int length = 0;
        int decimals = 0;
        int op = 0;
        std::array<char, 32> bytes{};
    };
    static Known known[4];
    static size_t next = 0;
    // A numeric field's bytes follow from its length and decimals and the number alone.
    const bool numeric = (f.type == 'N' || f.type == 'F') && f.length > 0 &&
                         static_cast<size_t>(f.length) <= Known{}.bytes.size();
    const size_t len = static_cast<size_t>(f.length);
    if (numeric)
        for (const Known& k : known)
            if (k.length == f.length && k.decimals == f.decimals && k.op == op) {
                std::copy_n(k.bytes.data(), len, raw);
                return;
            }
    db::encode_number_field(f, op, raw);
    if (!numeric) return;
    Known& k = known[next];
    next = (next + 1) % std::size(known);
    k = Known{f.length, f.decimals, op, {}};
    std::copy_n(raw, len, k.bytes.data());
}

namespace {

// The image of a new journal record is built in a buffer kept from one record to the next (a
// save appends hundreds); a record built while another one is (a nested call) gets its own.
class ImageBuffer {
  public:
    explicit ImageBuffer(const std::string& blank) : own_(kept().busy ? nullptr : &kept()) {
        if (own_) {
            own_->busy = true;
            own_->bytes.assign(blank);
        } else {
            nested_ = blank;
        }
    }
    ~ImageBuffer() {
        if (own_) own_->busy = false;
    }
    ImageBuffer(const ImageBuffer&) = delete;
    ImageBuffer& operator=(const ImageBuffer&) = delete;
    std::string& bytes() { return own_ ? own_->bytes : nested_; }

  private:
    struct Kept {
        std::string bytes;
        bool busy = false;
    };
    static Kept& kept() {
        static Kept k;
        return k;
    }
    Kept* own_;
    std::string nested_;
};

// The copy a stock record's look-up by its key is to take, `found` being the first copy under
// the key (TRANMAG stands on it, TRANRECNO at position tranrecno): that one when it is the copy
// of the master record STAN_MAG stands on, or when that record is not one of the key (the caller
// means a record of the journal's own); else the master record's own copy among the others under
// the key, 0 when it has none (another lot of the same price has a copy, this one not yet).
uint32_t own_copy_of_master(db::WorkArea& j, db::WorkArea& master, uint32_t found, int tranrecno) {
    if (master.eof() || db::field_num_at(j, tranrecno) == master.recno()) return found;
    const auto key_of = [](db::WorkArea& w) {
        return stock_copy_key(db::field_text(w, "filt"), db::field_text(w, "material"),
                              db::field_num(w, "magazyn"), db::field_num(w, "cena"));
    };
    const std::string key = key_of(master);
    if (key != key_of(j)) return found;
    return own_copy_under(key, master.recno());
}

// given_key: the copy's key in TRANMAG order 2 as stock_copy_key gives it for these fields,
// when the caller has built it already (empty: built here). fill: for a new record (operation 7)
// its fields; for a change, what a copy made from the master's record gets before it is
// appended (a copy found, or one made field by field, is left to the caller).
bool rek2tran_with(const LotCopyLookup* known, std::string_view cBaza, int nOperacja,
                   std::string_view cOdnFilt, std::string_view cNrPozGl, std::string_view cNrPoz,
                   std::string_view cMat, double nMag, double nCena,
                   const NewJournalRecord* fill = nullptr, std::string_view given_key = {}) {
    const bool items = cBaza == "POZYCJE";
    // The journal table and the master, asked for at every copy of a save.
    static KeptJournalArea item_journal("TRANPOZ"), stock_journal("TRANMAG");
    static db::KeptArea item_masters("POZYCJE"), stock_masters("STAN_MAG");
    db::WorkArea& j = items ? item_journal() : stock_journal();
    static CopyShapes item_shapes, stock_shapes;
    CopyShapes& shapes = items ? item_shapes : stock_shapes;
    // The journal's own fields by positions found once for each of the two tables.
    static constexpr std::array<std::string_view, 2> kOwnFields = {"TRANOPER", "TRANRECNO"};
    static db::FieldPositions<kOwnFields.size()> item_own(kOwnFields), stock_own(kOwnFields);
    const auto& own = (items ? item_own : stock_own).in(j);
    const auto tranoper = [&] { return own[db::field_slot(kOwnFields, "TRANOPER")]; };
    // A new record copies nothing of a master.
    db::WorkArea* master = nOperacja == kOpAppend ? nullptr
                           : items                ? item_masters.find()
                                                  : stock_masters.find();
    db::AreaGuard g(j.number());
    const uint32_t start = j.recno();
    const int order = j.order_number();
    uint32_t copy = 0;
    bool ok = false;
    auto append = [&]() {
        if (!j.append_blank(false)) return false;
        copy = j.recno();
        return true;
    };
    if (nOperacja == kOpAppend && fill) {
        // The new record appended at once with its finished image: a blank record with its
        // operation and the caller's fields, as the blank append and the puts would leave it.
        db::Table& jt = j.table();
        ImageBuffer buffer(shapes.blank_of(jt));
        std::string& image = buffer.bytes();
        const db::Field& op = jt.fields()[static_cast<size_t>(tranoper())];
        encode_operation(op, kOpAppend, image.data() + op.offset);
        (*fill)(j, image);
        if (j.append_image(image, false)) {
            copy = j.recno();
            ok = true;
        }
    } else if (nOperacja == kOpDelete) {
        j.set_order(1);
        if (master && append()) {
            db::put_field(j, "TRANRECNO", Value(static_cast<double>(master->recno())));
            db::put_field(j, "TRANOPER", Value(kOpDelete));
            ok = true;
        }
    } else if (nOperacja == kOpAppend) {
        if (append()) {
            db::put_field(j, "TRANOPER", Value(kOpAppend));
            ok = true;
        }
    } else if (nOperacja == kOpChange) {
        j.set_order(2);
        // The caller's key as it stands, else the one built here.
        std::string built;
        std::string_view key = given_key;
        if (items) {
            built = std::string(cOdnFilt) + std::string(cNrPozGl) + std::string(cNrPoz) +
                    platform::text::_pl(cMat) +
                    warehouse_price_tail(nMag, platform::e_round(nCena, 2));
            key = built;
        } else if (key.empty()) {
            built = stock_copy_key(cOdnFilt, cMat, nMag, nCena);
            key = built;
        }
        // A look-up just made under this key (or under a leading part of it with nothing
        // found) stands for the seek.
        const bool taken =
            known && (known->whole_key ? key == known->key : key.starts_with(known->key));
        uint32_t found = 0;
        if (taken) {
            found = known->copy;
            if (found) j.go_to(found);
        } else if (j.seek(built.empty() ? Value(key) : Value(std::move(built)))) {
            // A key built here is the seek's own: nothing reads it after.
            found = j.recno();
            if (!items && master) {
                found = own_copy_of_master(j, *master, found,
                                           own[db::field_slot(kOwnFields, "TRANRECNO")]);
                if (found && found != j.recno()) j.go_to(found);
            }
        }
        if (found) {
            copy = found;
            j.put(tranoper(), Value(kOpChange));
            ok = true;
        } else if (master) {
            db::Table& jt = j.table();
            const ImageCopy& c = shapes.copy_of(master->table(), jt);
            if (c.usable) {
                // The copy appended at once with its finished image: the master's record over
                // a blank one (memo fields stay blank here), with its operation and record
                // number.
                const std::string& blank = shapes.blank_of(jt);
                ImageBuffer buffer(blank);
                std::string& image = buffer.bytes();
                const std::string_view from = master->table().image();
                std::copy_n(from.data() + 1, master->table().header().record_length - 1,
                            image.data() + 1);
                for (size_t i : c.memos) {
                    const db::Field& f = master->table().fields()[i];
                    std::copy_n(blank.data() + f.offset, f.length, image.data() + f.offset);
                }
                const auto field = [&](int at) -> const db::Field& {
                    return jt.fields()[static_cast<size_t>(at)];
                };
                const db::Field& op = field(tranoper());
                encode_operation(op, kOpChange, image.data() + op.offset);
                const db::Field& recno = field(own[db::field_slot(kOwnFields, "TRANRECNO")]);
                db::encode_number_field(recno, static_cast<double>(master->recno()),
                                        image.data() + recno.offset);
                if (fill) (*fill)(j, image);
                if (j.append_image(image, false)) {
                    copy = j.recno();
                    for (size_t i : c.memos) {
                        // A memo field that points at no block reads as no text, which is not
                        // put: its text is read only when it has one (a pointer that cannot be
                        // read is the error the read gives).
                        const std::optional<uint32_t> block = db::parse_memo_block(
                            master->table().fields()[i], master->table().raw(static_cast<int>(i)));
                        if (block && *block == 0) continue;
                        const Value text = master->get(static_cast<int>(i));
                        if (!text.as_str().empty()) j.put(static_cast<int>(i), text);
                    }
                    ok = true;
                }
            } else if (append()) {
                const int n = master->table().field_count();
                for (int i = 0; i < n; ++i) j.put(i, master->get(i));
                db::put_field(j, "TRANOPER", Value(kOpChange));
                db::put_field(j, "TRANRECNO", Value(static_cast<double>(master->recno())));
                ok = true;
            }
        }
    }
    j.set_order(order);
    if (ok && j.recno() == copy && !j.eof()) {
        // Already on the copy: its pending change goes out with the caller's changes at the
        // next move, one write instead of two.
        j.set_found(false);
    } else {
        j.go_to(ok ? copy : start);
    }
    return ok;
}

}  // namespace

bool rek2tran(std::string_view cBaza, int nOperacja, std::string_view cOdnFilt,
              std::string_view cNrPozGl, std::string_view cNrPoz, std::string_view cMat,
              double nMag, double nCena) {
    return rek2tran_with(nullptr, cBaza, nOperacja, cOdnFilt, cNrPozGl, cNrPoz, cMat, nMag, nCena);
}

bool rek2tran_new(std::string_view cBaza, const NewJournalRecord& fill) {
    return rek2tran_with(nullptr, cBaza, kOpAppend, {}, {}, {}, {}, 0, 0, &fill);
}

bool stock2tran(std::string_view cOdnFilt, std::string_view cMat, double nMag, double nCena,
                const NewJournalRecord& fill) {
    return rek2tran_with(nullptr, "STAN_MAG", kOpChange, cOdnFilt, {}, {}, cMat, nMag, nCena,
                         &fill);
}

bool lot2tran(const LotCopyLookup& known, std::string_view key, std::string_view cOdnFilt,
              std::string_view cMat, double nMag, double nCena, double ilosc) {
    // The quantity's position in the journal's stock table, found once for each table.
    static constexpr std::array<std::string_view, 1> kQuantity = {"ilosc"};
    static db::FieldPositions<kQuantity.size()> quantity_at(kQuantity);
    bool put = false;
    const auto quantity = [&](db::WorkArea& j, std::string& image) {
        const db::Field& f = j.table().fields()[static_cast<size_t>(quantity_at.in(j)[0])];
        db::encode_number_field(f, ilosc, image.data() + f.offset);
        put = true;
    };
    const NewJournalRecord fill(quantity);
    if (!rek2tran_with(&known, "STAN_MAG", kOpChange, cOdnFilt, {}, {}, cMat, nMag, nCena, &fill,
                       key))
        return false;
    if (!put) {
        db::WorkArea& j = journal_area_or_throw("TRANMAG");
        j.put(quantity_at.in(j)[0], Value(ilosc));
    }
    return true;
}

uint32_t own_copy_under(std::string_view key, uint32_t recno) {
    db::WorkArea& j = journal_area_or_throw("TRANMAG");
    // The fields a copy is told by, found once for each table.
    static constexpr std::array<std::string_view, 5> kCopyFields = {"TRANRECNO", "filt", "material",
                                                                    "magazyn", "cena"};
    static db::FieldPositions<kCopyFields.size()> copy_at(kCopyFields);
    db::KeepArea keep(&j, db::KeepArea::kOrderRecord);
    j.set_order(2);
    if (!j.seek(Value(std::string(key)))) return 0;
    const auto& at = copy_at.in(j);
    const int recno_at = at[db::field_slot(kCopyFields, "TRANRECNO")];
    const int filt_at = at[db::field_slot(kCopyFields, "filt")];
    const int mat_at = at[db::field_slot(kCopyFields, "material")];
    const int mag_at = at[db::field_slot(kCopyFields, "magazyn")];
    const int cena_at = at[db::field_slot(kCopyFields, "cena")];
    const auto own = [&] { return db::field_num_at(j, recno_at) == recno; };
    // Mostly the one copy under the key is the record's own.
    if (own()) return j.recno();
    const std::string filt = db::field_text_at(j, filt_at);
    const std::string mat = db::field_text_at(j, mat_at);
    const double mag = db::field_num_at(j, mag_at);
    const double cena = platform::e_round(db::field_num_at(j, cena_at), 2);
    for (j.skip(1); !j.eof(); j.skip(1)) {
        if (db::field_text_at(j, filt_at) != filt || db::field_text_at(j, mat_at) != mat ||
            db::field_num_at(j, mag_at) != mag ||
            platform::e_round(db::field_num_at(j, cena_at), 2) != cena)
            break;
        if (own()) return j.recno();
    }
    return 0;
}

bool stock_record2tran(double ilosc) {
    db::WorkArea& s = stan_mag();
    const std::string key = lot_copy_key();
    // The copies under the key: this record's own, if it has one already, is the one.
    const LotCopyLookup known{key, own_copy_under(key, s.recno()), true};
    return lot2tran(known, key, db::field_text(s, "filt"), db::field_text(s, "material"),
                    db::field_num(s, "magazyn"), db::field_num(s, "cena"), ilosc);
}

namespace {

// The journal's commit started and not finished yet, and its mark.
std::optional<db::TablesCommit> g_commit;
int g_commit_mark = 0;

// Eight bytes at a time (a save sums some hundreds of kilobytes before its mark), the rest
// one by one.
void add_bytes(uint64_t& h, std::string_view b) {
    size_t i = 0;
    for (; i + 8 <= b.size(); i += 8) {
        uint64_t w = 0;
        std::memcpy(&w, b.data() + i, 8);
        h = (h ^ w) * 0x9E3779B97F4A7C15ULL;
        h ^= h >> 29;
    }
    for (; i < b.size(); ++i) {
        h ^= static_cast<unsigned char>(b[i]);
        h *= 1099511628211ULL;
    }
}
void add_number(uint64_t& h, uint64_t n) {
    char b[8];
    for (char& c : b) {
        c = static_cast<char>(n & 0xff);
        n >>= 8;
    }
    add_bytes(h, std::string_view(b, sizeof b));
}

// The sum of what a recovery replays of the journal: the three tables' record counts and
// records (the header table's from its second on), each record's bytes but those of its mark
// of an applied record (TRANSTAT, which the replay writes after the commit), and the text of
// each memo field that points at one. The tables must be open. Throws what a read throws.
std::string records_sum() {
    uint64_t h = 14695981039346656037ULL;
    for (const char* alias : {"TRANNAGL", "TRANPOZ", "TRANMAG"}) {
        db::WorkArea& w = journal_area_or_throw(alias);
        db::Table& t = w.table();
        db::KeepArea keep(&w, db::KeepArea::kRecord);
        const uint32_t first = std::string_view(alias) == "TRANNAGL" ? 2 : 1;
        const uint32_t count = t.record_count();
        add_number(h, count);
        const auto& fields = t.fields();
        const int stat = db::field_at(w, "TRANSTAT");
        const db::Field& sf = fields.at(static_cast<size_t>(stat));
        const size_t length = t.image().size();
        // Read a block at a time, as an index build reads them (a file cut short gives fewer).
        db::RecordBlock block;
        constexpr uint32_t kBlock = 256;
        for (uint32_t r = first; r <= count; r += kBlock) {
            const uint32_t got = t.stored_images(r, std::min(kBlock, count - r + 1), block);
            for (uint32_t k = 0; k < got; ++k) {
                const std::string_view image(block.data() + size_t{k} * length, length);
                add_bytes(h, image.substr(0, sf.offset));
                add_bytes(h, image.substr(sf.offset + static_cast<size_t>(sf.length)));
                for (size_t i = 0; i < fields.size(); ++i) {
                    if (!db::is_memo_type(fields[i].type)) continue;
                    const std::string_view ptr =
                        image.substr(fields[i].offset, static_cast<size_t>(fields[i].length));
                    if (ptr.find_first_not_of(' ') == std::string_view::npos) continue;
                    w.go_to(r + k);
                    add_bytes(h, w.get(static_cast<int>(i)).as_str());
                }
            }
            if (got < std::min(kBlock, count - r + 1)) {
                add_number(h, got);  // the file ends before its count
                break;
            }
        }
    }
    static const char* const hex = "0123456789abcdef";
    std::string out(kSumTag);
    for (int shift = 60; shift >= 0; shift -= 4) out += hex[(h >> shift) & 0xf];
    return out;
}

// Whether the commit under way has its mark among the journal's files.
bool g_commit_summed = false;

// The index of the sum's field in TRANNAGL (open), or -1 when its structure has none (or the
// journal is not held alone, as it always is: its records are summed as the file holds them).
int sum_field(db::WorkArea& j) {
    for (const char* alias : {"TRANPOZ", "TRANMAG"})
        if (db::WorkArea* w = journal_area(alias); w && !w->table().exclusive()) return -1;
    if (!j.table().exclusive()) return -1;
    return sum_field_of(j.table());
}

// The sum the control record of TRANNAGL (open) holds; "" when none.
std::string kept_sum(db::WorkArea& j, int field) {
    db::KeepArea keep(&j, db::KeepArea::kRecord);
    j.go_to(1);
    return platform::alltrim(std::string(j.table().raw(field)));
}

// The journal tables, in the order their files go to the disk.
std::vector<db::Table*> journal_tables() {
    std::vector<db::Table*> tables;
    for (const char* alias : {"TRANPOZ", "TRANMAG", "TRANNAGL"})
        if (db::WorkArea* w = db::areas().find(alias)) tables.push_back(&w->table());
    return tables;
}

// The mark put into the header table's first record; `then` runs standing on it.
template <typename Then>
void put_mark(int mark, Then then) {
    db::WorkArea& j = journal_area_or_throw("TRANNAGL");
    const uint32_t remembered = j.recno();
    j.go_to(1);
    db::put_field(j, "TRANSTAT", Value(mark));
    then(j);
    j.go_to(remembered);
}

// A commit with its mark among the journal's files that could not force them all: the mark is
// taken back out of the header table as far as the disk lets it, so that the refused save's
// journal is discarded by the recovery instead of finished after the refusal was told.
void take_back_mark() {
    try {
        put_mark(kStageCreated, [](db::WorkArea& j) {
            // The tag alone, as the making left it: the mark 30 kept without this sector is
            // found without its sum.
            db::put_field(j, kSumField, Value(std::string(kSumTag)));
            j.table().flush(true);
        });
    } catch (...) {
        // The disk refuses it too: a recovery finds the mark with its sum, or a torn journal.
    }
}

}  // namespace

void start_journal_commit(int mark, bool overlap) {
    finish_journal_commit();
    // What the save uses of the quantities this run took off is noted before its mark.
    if (mark == kStageComplete) note_save_changes();
    journal_point("filled");
    const std::vector<db::Table*> tables = journal_tables();
    // The journal's files go to the disk together and are forced together: the forcing writes
    // out what each table holds, in the tables' order, and forces all files at once, so no
    // write-back is started ahead of it (the forcing would follow it at once). The line
    // tables' index files are written but not forced: nothing but this save reads them before
    // the journal is erased, and a recovery builds them again from the records it replays.
    // The mark 30 goes out with the records it vouches for, in the one forcing, beside their
    // sum: a loss of power that keeps the mark without all of them leaves a sum the recovery
    // does not find again, and the journal is read as one not complete. A header table without
    // the sum's field has the mark written once the records are on the disk.
    db::WorkArea& nagl = journal_area_or_throw("TRANNAGL");
    const int field = mark == kStageComplete ? sum_field(nagl) : -1;
    const std::string sum = field >= 0 ? records_sum() : std::string();
    g_commit_mark = mark;
    g_commit_summed = field >= 0;
    // The names the journal's making gave go to the disk in the same forcing (its folder's):
    // the header table's own among them, so a mark on the disk is found under its name only
    // with the others.
    put_mark(mark, [&](db::WorkArea& j) {
        if (field >= 0) {
            db::put_field(j, kSumField, Value(sum));
            g_commit.emplace(tables, j.table(), false, true);
        } else {
            // A journal not summed has no tag of a sum to come beside its mark 30 (the mark is
            // written once the records are on the disk).
            if (const int f = sum_field_of(j.table()); f >= 0 && mark == kStageComplete)
                db::put_field(j, kSumField, Value(std::string()));
            g_commit.emplace(tables, j.table(), false);
        }
        try {
            g_commit->start(overlap);
        } catch (...) {
            if (g_commit_summed) take_back_mark();
            throw;
        }
    });
}

bool commit_found_whole(const std::string& folder) {
    db::WorkArea& j = journal_area_or_throw("TRANNAGL");
    const int field = sum_field(j);
    if (field < 0) return true;
    const std::string kept = kept_sum(j, field);
    if (kept.empty()) return true;
    // A sum of another format than this one's (a newer station's, say), or a text another
    // program left there, is not one this run can check: the journal is read as one without a
    // sum. This format's tag alone is the sum to come of a mark the disk kept without it.
    constexpr std::string_view tag = kSumTag.substr(0, kSumTag.size() - 1);
    if (kept.compare(0, tag.size(), tag) != 0 ||
        (kept.size() > tag.size() && kept[tag.size()] != ' '))
        return true;
    for (const char* alias : {"TRANPOZ", "TRANMAG"})
        if (!journal_area(alias) && !open_left_line_table(alias, folder)) return false;
    try {
        return records_sum() == kept;
    } catch (const std::exception&) {
        // A record or memo text the disk did not keep whole.
        return false;
    }
}

void commit_stood() {
    db::WorkArea* j = journal_area("TRANNAGL");
    if (!j) return;
    const int field = sum_field(*j);
    if (field < 0 || kept_sum(*j, field).empty()) return;
    db::KeepArea keep(j, db::KeepArea::kRecord);
    j->go_to(1);
    db::put_field(*j, kSumField, Value(std::string()));
    j->table().flush(true);
}

void finish_journal_commit() {
    if (!g_commit) return;
    struct Done {
        ~Done() { g_commit.reset(); }
    } done;
    try {
        g_commit->finish();
    } catch (...) {
        if (g_commit_summed) take_back_mark();
        throw;
    }
    if (g_commit_mark == kStageComplete) {
        note_save_committed();
        // The saved document owns the lots its editing appended: a save that fails before its
        // commit leaves them to the editing, which drops them when their items go.
        forget_lots_made_while_editing();
    }
    journal_point("stage " + std::to_string(g_commit_mark));
}

bool zazn_wyk(int nCoWyk, bool forced) {
    // What the mark vouches for reaches the disk before the mark does. The mark 30 vouches for
    // the journal: the other two tables, and the header table's own records with its record
    // count (the mark and a header copy appended since the last flush would otherwise go out
    // in one flush, record before count, and a kill between them would leave the mark on a
    // table whose count leaves the copy out). A later mark vouches for a master table, forced
    // by the replay before it; what the replay changed in the journal since the mark 30 is
    // either forced where it is changed (a record number given anew) or the marks of applied
    // records, which nothing reads back: those are written here, and the header table's go
    // to the disk with the mark.
    if (nCoWyk <= kStageComplete) {
        start_journal_commit(nCoWyk, false);
        finish_journal_commit();
        return true;
    }
    for (db::Table* t : journal_tables()) t->flush(false);
    put_mark(nCoWyk, [&](db::WorkArea& j) { j.table().flush(forced); });
    journal_point("stage " + std::to_string(nCoWyk));
    return true;
}

namespace {

void make_tables_ahead() {
    header_ahead().reset();
    const int remembered = db::areas().current_area();
    for (const JournalTable* def : {&poz_def(), &mag_def()}) make_lines_ahead(*def);
    db::areas().select_area(remembered);
    const std::vector<db::FieldDef> fields = journal_fields(nagl_def());
    if (fields.size() <= 3) return;
    const std::string work = header_work_path();
    try {
        bool memo = false;
        std::unique_ptr<db::Table> table;
        if (make_header_work_table(work, fields, kHeaderWorkName, memo, &table)) {
            std::vector<std::string> files = {work + ".dbf"};
            if (memo) files.push_back(work + ".dbt");
            // Its files as they stand now: the taking finds them so, or makes its own.
            const std::optional<FileStand> dbf = stand_of(files[0]);
            const std::optional<FileStand> dbt =
                memo ? stand_of(files[1]) : std::optional<FileStand>();
            // Not forced here: the journal made of it forces its files with its records and
            // mark, and a recovery reads a header table the disk did not keep whole as one
            // that changed nothing.
            if (dbf && (!memo || dbt))
                header_ahead() = HeaderAhead{work, fields, *dbf, dbt, std::move(table)};
        }
    } catch (const std::exception&) {
        // None made: the next journal makes its own.
        if (db::WorkArea* w = db::areas().find(kHeaderWorkName)) db::areas().close(w->number());
    }
    db::areas().select_area(remembered);
}

}  // namespace

void make_journal_tables_ahead(const std::function<void()>& meanwhile) {
    // Its failure is its own: kept apart from the making's, which makes nothing.
    bool ran = false;
    std::exception_ptr failed;
    const std::function<void()> once = [&] {
        ran = true;
        if (!meanwhile) return;
        try {
            meanwhile();
        } catch (...) {
            failed = std::current_exception();
        }
    };
    make_tables_ahead();
    once();
    if (failed) std::rethrow_exception(failed);
}

int pokaz_wyk() {
    db::WorkArea& j = journal_area_or_throw("TRANNAGL");
    const uint32_t remembered = j.recno();
    j.go_to(1);
    int stage = static_cast<int>(db::field_num(j, "TRANSTAT"));
    j.go_to(remembered);
    return stage;
}

std::vector<int> spr_pl_tra(const Value& cPrzeds) {
    const std::string f = journal_folder(cPrzeds) + "/";
    auto file = [&](const char* name) { return exists(f + name) ? 1 : 0; };
    // A table's data file is looked for once, for itself and for its memo file.
    auto memo = [&](int table_there, const char* table, const char* dbt) {
        return exists(f + dbt) || (table_there && !has_memo_field(f + table)) ? 1 : 0;
    };
    const int nagl = file("TRANNAGL.dbf");
    const int mag = file("TRANMAG.dbf");
    return {
        nagl, memo(nagl, "TRANNAGL.dbf", "TRANNAGL.dbt"), file("TRANPOZ.dbf"), file("TRANPOZ.cdx"),
        mag,  memo(mag, "TRANMAG.dbf", "TRANMAG.dbt"),    file("TRANMAG.cdx")};
}

HeaderFileState header_file_state(const Value& cPrzeds) {
    const std::string f = journal_folder(cPrzeds) + "/";
    const std::string dbf = f + "TRANNAGL.dbf";
    HeaderFileState st;
    if (!exists(dbf)) {
        st.present = false;
        // Files of the other two tables mean a journal damaged from outside.
        st.only_own_leftovers = true;
        for (const char* name :
             {"TRANPOZ.dbf", "TRANPOZ.cdx", "TRANMAG.dbf", "TRANMAG.dbt", "TRANMAG.cdx"})
            if (exists(f + name)) st.only_own_leftovers = false;
        st.making_cut = exists(f + kHeaderWorkName + ".dbf");
        return st;
    }
    st.present = true;
    st.memo_missing = has_memo_field(dbf) && !exists(f + "TRANNAGL.dbt");
    std::ifstream in(dbf, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < db::kHeaderPrefix) {
        st.stage = kNoControlRecord;
        return st;
    }
    // The header table is made whole and forced under its work name before it takes its own,
    // and every mark is forced into it: a file under its name that does not hold a whole
    // control record (torn, cut short, by a loss of power or a disk that lost its writes) never
    // had a mark that made the journal count, and is read as one whose control record was not
    // made yet.
    st.stage = kNoControlRecord;
    try {
        const db::Header h = db::parse_header(bytes, bytes.size(), dbf);
        if (h.record_count == 0 ||
            bytes.size() < size_t{h.header_length} + size_t{h.record_length})
            return st;
        for (const db::Field& fd : h.fields) {
            if (fd.name != "TRANSTAT") continue;
            const size_t at = size_t{h.header_length} + fd.offset;
            if (at + static_cast<size_t>(fd.length) > bytes.size()) break;
            const std::string text = platform::alltrim(bytes.substr(at, fd.length));
            st.stage = text.empty() ? 0 : std::stoi(text);
        }
    } catch (const std::exception&) {
        st.stage = kNoControlRecord;
    }
    return st;
}

void erase_journal_work_files(const Value& cPrzeds) {
    header_ahead().reset();
    for (std::optional<LinesAhead>& a : tables_ahead().lines) a.reset();
    const std::string f = journal_folder(cPrzeds) + "/";
    erase(f + kHeaderWorkName + ".dbf");
    erase(f + kHeaderWorkName + ".dbt");
    for (const JournalTable* def : {&poz_def(), &mag_def()})
        for (const char* ext : {".dbf", ".dbt", ".cdx"}) erase(f + def->work + ext);
}

bool del_trans(const Value& cPlikTrans, const Value& cPrzeds) {
    // The names looked at below are the ones the journal's making gave.
    settle_renames();
    forget_numbered_journal();
    const std::string f = journal_folder(cPrzeds) + "/";
    const int remembered = db::areas().current_area();
    for (const char* name : {"TRANPOZ", "TRANMAG", "TRANNAGL"}) {
        if (cPlikTrans.is_char() && cPlikTrans.str() != name) continue;
        if (exists(f + name + ".dbf")) {
            close_journal_area(name);
        }
        // The header table goes last and its data file first: while that is there the stage
        // mark it holds tells the recovery to finish the deletion, and once it is gone what
        // is left is known to be the rest of a deleted journal.
        erase(f + name + ".dbf");
        erase(f + name + ".dbt");
        erase(f + name + ".cdx");
        journal_point(std::string("erased ") + name);
    }
    db::areas().select_area(remembered);
    return true;
}

}  // namespace stock
