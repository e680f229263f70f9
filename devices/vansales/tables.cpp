// The intermediate tables of a device warehouse folder: SET_NAGL and SET_POZ (documents read
// from the device) and SET_KONT (customers sent to it), made from their schemas with their
// compound indexes, re-indexed on request, and a document table of an older layout rewritten
// into the current one on its first opening.
//
// An upgrade never leaves the records in one file only while they are being copied: the old
// table is first renamed to its work name (TYM_NAGL, TYM_POZ), the new table is made and filled
// from it, and only then is the old one removed; a failure puts the old table back under its
// own name.
#include <filesystem>
#include <optional>

#include "devices/vansales/vansales.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/errors.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/order_hooks.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/paths.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/schema.h"
#include "platform/suite/vansales_folders.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace devices::vansales {
namespace {

namespace fsys = std::filesystem;

constexpr uint32_t kNoteAbove = 10;  // records above which an indexing note is shown

struct TableNames {
    const char* table;  // schema name
    const char* alias;
    const char* lower;  // for the messages
    const char* work;   // the upgrade's work table, or nullptr
    const char* kind;   // what the table is, in the messages
};
const TableNames kNagl{"SET_NAGL", "set_nagl", "set_nagl", "TYM_NAGL", "pos`redniej"};
const TableNames kPoz{"SET_POZ", "set_poz", "set_poz", "TYM_POZ", "pos`redniej"};
const TableNames kKont{"SET_KONT", "set_kont", "set_kont", "TYM_KONT", "kontrahento`w"};

std::string index_file(const std::string& native_folder, const std::string& table) {
    const std::string dbf = suite::table_file(native_folder, table);
    return dbf.substr(0, dbf.size() - 4) + std::string(db::kIndexExtension);
}

// Opens an existing table exclusively and packs it, which builds every tag again; quiet: the
// caller says a failure itself.
bool reindex(const std::string& native_folder, const TableNames& t, bool quiet = false) {
    // The tags name their fields through the table's alias.
    const std::string temp_alias = t.alias;
    if (db::areas().find(temp_alias)) db::_close_local(temp_alias);
    if (!db::_open_local(native_folder, t.table, temp_alias, "E")) {
        if (!quiet)
            tk::kom3(Value::array(
                         {Value(std::string("Nie otwarto bazy ") + t.kind + " " + t.table + ".DBF"),
                          Value("sprawdz` czy ktos` jux` z niej nie korzysta !")}),
                     0, 0, 3);
        return false;
    }
    struct CloseBack {
        std::string alias;
        ~CloseBack() { db::_close_local(alias); }
    } close_back{temp_alias};
    db::WorkArea& w = *db::areas().find(temp_alias);
    std::optional<tk::WindowGuard> note;
    if (w.table().record_count() > kNoteAbove)
        note.emplace(tk::kom4(Value(std::string("indeksowanie bazy ") + t.lower + ".dbf")));
    try {
        db::AreaGuard g(w.number());
        w.table().pack();
    } catch (const std::exception&) {
        if (!quiet)
            tk::kom3(Value(std::string("Bl`a`d przy tworzeniu indekso`w bazy ") + t.lower + " !"),
                     0, 0, 3);
        return false;
    }
    return true;
}

bool upgrade(const std::string& folder, const TableNames& t);

// The table made in the folder when missing (a stale index file removed first), else re-indexed
// when asked.
bool create_or_reindex(std::string_view cSciezka, const TableNames& t, bool reindex_existing,
                       bool quiet = false) {
    const std::string folder = fs::map_path(cSciezka);
    const suite::TableSchema* schema = suite::find_schema(t.table);
    if (!schema) return false;
    if (suite::table_exists(folder, t.table)) {
        if (!reindex_existing) return true;
        // A table without its index file has no tags a pack could build again: it is made
        // afresh from its records, with its tags.
        if (!fsys::exists(index_file(folder, t.table)) && t.work) return upgrade(folder, t);
        return reindex(folder, t, quiet);
    }
    const std::string stale = index_file(folder, t.table);
    std::error_code ec;
    if (fsys::exists(stale) && !fsys::remove(stale, ec)) {
        tk::kom3(Value("Bl`a`d przy usuwania starego pliku: \"" + stale + "\" !"), 0, 0, 3);
        return false;
    }
    try {
        suite::create_table(folder, *schema);
    } catch (const std::exception&) {
        fsys::remove(suite::table_file(folder, t.table), ec);
        fsys::remove(index_file(folder, t.table), ec);
        tk::kom3(
            Value(std::string("Bl`a`d przy zakl`adaniu bazy ") + t.kind + " " + t.lower + ".dbf !"),
            0, 0, 3);
        return false;
    }
    return true;
}

// True when the open table lacks the current layout: rodz_dok one digit wide, or no rabat.
bool old_layout(db::WorkArea& w, const TableNames& t) {
    if (std::string_view(t.table) == "SET_NAGL") {
        const int i = w.field_index("rodz_dok");
        return i < 0 || w.table().fields()[static_cast<size_t>(i)].length != 2;
    }
    const int i = w.field_index("rabat");
    return i < 0 || w.table().fields()[static_cast<size_t>(i)].type != 'N';
}

// The old table renamed to the work name, the current table made and filled from it field by
// field name, the old one removed. False with the old table back under its name on failure.
bool upgrade(const std::string& folder, const TableNames& t) {
    const std::string old_dbf = suite::table_file(folder, t.table);
    const std::string old_cdx = index_file(folder, t.table);
    const std::string work_dbf = folder + "/" + t.work + ".DBF";
    const std::string work_cdx = folder + "/" + t.work + std::string(db::kIndexExtension);
    std::error_code ec;
    fsys::remove(work_dbf, ec);
    fsys::remove(work_cdx, ec);
    fsys::rename(old_dbf, work_dbf, ec);
    if (ec) return false;
    if (fsys::exists(old_cdx)) fsys::rename(old_cdx, work_cdx, ec);
    const auto put_back = [&] {
        std::error_code e;
        fsys::remove(suite::table_file(folder, t.table), e);
        fsys::remove(index_file(folder, t.table), e);
        fsys::rename(work_dbf, old_dbf, e);
        if (fsys::exists(work_cdx)) fsys::rename(work_cdx, old_cdx, e);
    };
    const std::string old_alias = t.work;
    // Only read: a table whose index file is gone opens so too.
    try {
        db::areas().open(work_dbf, old_alias, {.exclusive = true, .read_only = true}, 0, false);
    } catch (const std::exception&) {
        put_back();
        return false;
    }
    bool copied = true;
    {
        struct CloseBack {
            std::string alias;
            ~CloseBack() { db::_close_local(alias); }
        } close_back{old_alias};
        db::WorkArea& old = *db::areas().find(old_alias);
        tk::WindowGuard note(
            tk::kom4(Value(std::string("tworzenie nowej struktury bazy ") + t.table + ".dbf..")));
        try {
            suite::create_table(folder, *suite::find_schema(t.table), [&](db::WorkArea& fresh) {
                for (uint32_t r = 1; r <= old.table().record_count(); ++r) {
                    old.go_to(r);
                    if (old.table().deleted()) continue;
                    suite::append(fresh);
                    for (const db::Field& f : old.table().fields()) {
                        const int to = fresh.field_index(f.name);
                        if (to >= 0) fresh.put(to, old.get(old.field_index(f.name)));
                    }
                }
            });
        } catch (const std::exception&) {
            tk::kom3(Value::array(
                         {Value("Bl`a`d w trakcie przepisywania rekordo`w"),
                          Value(std::string("do bazy ") + t.table + ".dbf z nowa` struktura` !")}),
                     0, 0, 3);
            copied = false;
        }
    }
    if (!copied) {
        put_back();
        return false;
    }
    fsys::remove(work_dbf, ec);
    fsys::remove(work_cdx, ec);
    return true;
}

bool open_upgraded(std::string_view cSciezka, std::string_view tryb, const TableNames& t) {
    const std::string folder = fs::map_path(cSciezka);
    if (db::areas().find(t.alias)) db::_close_local(t.alias);
    const std::string mode = tryb == "E" ? "E" : "S";
    if (!db::_open_local(folder, t.table, t.alias, mode)) return false;
    if (!old_layout(*db::areas().find(t.alias), t)) return true;
    db::_close_local(t.alias);
    if (!upgrade(folder, t)) return false;
    return db::_open_local(folder, t.table, t.alias, mode);
}

}  // namespace

bool set_cr_nagl(std::string_view cSciezka, bool reindex_existing) {
    return create_or_reindex(cSciezka, kNagl, reindex_existing);
}
bool set_cr_poz(std::string_view cSciezka, bool reindex_existing) {
    return create_or_reindex(cSciezka, kPoz, reindex_existing);
}
bool set_cr_kontr(std::string_view cSciezka, bool reindex_existing) {
    return create_or_reindex(cSciezka, kKont, reindex_existing);
}

bool _open_s_nagl(std::string_view cSciezka, std::string_view tryb) {
    return open_upgraded(cSciezka, tryb, kNagl);
}
bool _open_s_poz(std::string_view cSciezka, std::string_view tryb) {
    return open_upgraded(cSciezka, tryb, kPoz);
}

bool set_indeksy(const Value& lWymus) {
    const int caller = db::areas().current_area();
    db::WorkArea* w = db::areas().find("setslo");
    if (!w) return false;
    const bool forced = lWymus.is_log() && lWymus.log();
    if (!forced && memvar::num("p_query") > 1 &&
        !tk::decyzja(true, Value("Chcesz przeindeksowac` bazy pomocnicze ?")))
        return false;
    const std::string magazyn = db::field_value(*w, "magazyn").as_str();
    if (alltrim(magazyn).empty()) {
        tk::kom3(Value("Brak przypisania magazynu do SETa !"), 0, 0, 3);
        return false;
    }
    struct Back {
        int caller;
        ~Back() { db::areas().select_area(caller); }
    } back{caller};
    db::areas().select_area(w->number());
    db::SemaphoreHold semaphore(true);
    if (!semaphore) return false;
    const std::string folder = suite::set_katalog(static_cast<int>(val(magazyn)));
    tk::ProgressBar bar;
    int step = 0;
    // Each table on its own: one that another station holds is said, and the others are done.
    for (const TableNames* t : {&kNagl, &kPoz, &kKont}) {
        bar.step(++step, 3);
        bool done = false;
        {
            tk::WindowGuard note(
                tk::kom4(Value(std::string("Trwa indeksowanie bazy ") + t->table + ".DBF")));
            done = create_or_reindex(folder, *t, true, true);
        }
        if (!done)
            tk::kom3(Value(std::string("Baza ") + t->table + ".DBF nie zostal`a przeindeksowana !"),
                     0, 0, 3);
    }
    return true;
}

namespace {
const expr::Registrar reg_set_indeksy("SET_INDEKSY",
                                      [](expr::Args& a) { return Value(set_indeksy(a[0])); });
bool flag(const expr::Args& a, size_t i) {
    return a[i].as_log(false);
}
const expr::Registrar reg_set_cr_nagl("SET_CR_NAGL", [](expr::Args& a) {
    return Value(set_cr_nagl(a[0].as_str(), flag(a, 1)));
});
const expr::Registrar reg_set_cr_poz("SET_CR_POZ", [](expr::Args& a) {
    return Value(set_cr_poz(a[0].as_str(), flag(a, 1)));
});
const expr::Registrar reg_set_cr_kontr("SET_CR_KONTR", [](expr::Args& a) {
    return Value(set_cr_kontr(a[0].as_str(), flag(a, 1)));
});
const expr::Registrar reg_open_s_nagl("_OPEN_S_NAGL", [](expr::Args& a) {
    return Value(_open_s_nagl(a[0].as_str(), a[1].as_str("E")));
});
const expr::Registrar reg_open_s_poz("_OPEN_S_POZ", [](expr::Args& a) {
    return Value(_open_s_poz(a[0].as_str(), a[1].as_str("E")));
});
}  // namespace

}  // namespace devices::vansales
