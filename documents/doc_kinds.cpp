#include "documents/doc_kinds.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "documents/order_settings.h"
#include "documents/serial_reminder.h"
#include "documents/settings_loaders.h"
#include "platform/core/file_io.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_order.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/dead_process_files.h"
#include "platform/fs/identity.h"
#include "platform/suite/current.h"
#include "platform/suite/params.h"
#include "platform/suite/startup.h"
#include "platform/toolkit/mainmenu.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/table_messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace documents {
namespace {

// The work copy this process built last (its path without the extension) and the process
// that built it: a forked child inherits the name but not the copy.
struct BuiltCopy {
    std::string base;
    pid_t builder = 0;
};
BuiltCopy& built_copy() {
    // Never destroyed: the end of the run reads it after the statics are gone.
    static BuiltCopy* c = new BuiltCopy;
    return *c;
}

void erase_copy(const std::string& base) {
    fileio::remove_file(base + ".dbf");
    fileio::remove_file(base + std::string(db::kIndexExtension));
}

// A normal end of the run takes the copy with it (its files only: the work areas may be gone
// by then); a killed process's copy goes at the next build of a copy in its folder.
void remove_copy_at_exit() {
    const BuiltCopy& c = built_copy();
    if (!c.base.empty() && c.builder == ::getpid()) erase_copy(c.base);
}

// Remembers the copy about to be built; the one built before it (another enterprise's
// folder) goes, and so do the copies of processes that are gone.
void remember_copy(const std::string& folder, const std::string& base) {
    static std::once_flag once;
    std::call_once(once, [] { std::atexit(remove_copy_at_exit); });
    BuiltCopy& c = built_copy();
    if (!c.base.empty() && c.base != base && c.builder == ::getpid()) erase_copy(c.base);
    c = {base, ::getpid()};
    fs::remove_dead_process_files(folder, 0, {"dbf", std::string(db::kIndexExtension.substr(1))});
}

}  // namespace

bool przep_dok() {
    db::WorkAreas& areas = db::areas();
    const int area = areas.current_area();
    memvar::PrivateScope scope;
    scope.declare("_file_error", Value(0));
    const std::string base = fs::nazwa_procesu();
    const std::string folder = db::przeds_path();
    const std::string dbf = folder + "/" + base + ".dbf";
    const std::string branch = suite::branch_key();
    bool result = false;
    auto finish = [&] {
        areas.select_area(area);
        return result;
    };

    remember_copy(folder, folder + "/" + base);
    db::WorkArea* dok = areas.find("dokument");
    if (!dok || !dok->seek(Value(branch))) {
        tk::kom3(Value("Brak dokumento`w w bazie dokument.dbf dla wybranego zakl`adu !"), 0, 0, 3);
        return finish();
    }
    // Export: every field, the rows of the branch from the one found onwards.
    try {
        std::vector<db::FieldDef> defs;
        for (const db::Field& f : dok->table().fields())
            defs.push_back({f.name, f.type, f.length, f.decimals});
        db::Table::create(dbf, defs);
        std::unique_ptr<db::Table> out = db::Table::open(dbf, {.exclusive = true});
        int fp = dok->field_index("przeds"), fz = dok->field_index("zaklad");
        const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
        while (!dok->eof() && dok->get(fp).as_str() == przeds && dok->get(fz).as_str() == zaklad) {
            out->append_blank();
            for (int i = 0; i < dok->table().field_count(); ++i) out->put(i, dok->get(i));
            if (dok->table().deleted()) out->set_deleted(true);
            dok->skip(1);
        }
        out->close();
    } catch (const RuntimeError& e) {
        memvar::assign("_file_error", Value(1));
        // The document kinds cannot be read (a damaged table or index): said, and the half
        // copy goes.
        std::remove(dbf.c_str());
        tk::kom3(Value::array({Value("Nie mox`na odczytac` rodzajo`w dokumento`w !"),
                               Value(tk::failure_text(e))}),
                 0, 0, 0);
    }
    if (memvar::get("_file_error").as_num() != 0) return finish();

    int n = 0;
    try {
        n = areas.open(dbf, "baza_dok", {.exclusive = true}, 0, true);
    } catch (const RuntimeError&) {
        n = 0;
    }
    if (n == 0 || !areas.area(n)) {
        tk::kom3(Value::array({Value("Bl`a`d otwarcia bazy tymczasowej \"" + base + ".dbf\" ."),
                               Value("Biex`a`ca operacja nie jest mox`liwa !")}),
                 0, 0, 10);
        return finish();
    }
    db::WorkArea& w = *areas.area(n);
    memvar::assign("_file_error", Value(0));
    try {
        std::unique_ptr<db::CdxBag> bag =
            db::CdxBag::create(w.table(), folder + "/" + base + ".cdx", false);
        db::CdxBag& b = *bag;
        w.table().attach(std::move(bag));
        // The key names the fields alone, so the index opens with the table under any alias.
        b.index_on({base, "przeds + zaklad + dokument", "!DELETED ()"});
        w.set_order(1);
    } catch (const RuntimeError&) {
        memvar::assign("_file_error", Value(1));
    }
    if (memvar::get("_file_error").as_num() == 0) {
        w.clear_relations();
        w.set_relation(dok->number(), "p_przds + p_zkld + baza_dok->dokument");
        w.go_top();
        result = true;
    } else {
        areas.close(n);
        fileio::remove_file(dbf);
    }
    return finish();
}

bool czy_sa_doki() {
    db::WorkAreas& areas = db::areas();
    bool found = false;
    if (db::WorkArea* dok = areas.find("dokument")) {
        db::KeepArea keep(dok, db::KeepArea::kSelection | db::KeepArea::kOrder);
        areas.select_area(dok->number());
        try {
            dok->set_order(1);
            found = dok->seek(Value(suite::branch_key()));
        } catch (const RuntimeError&) {
            found = false;
        }
    }
    if (!found)
        tk::kom3(
            Value::array({Value("Baza dokumento`w dla wybranego przeds. i zakl`adu jest pusta."),
                          Value("Nalex`y ja` uzupel`nic` w module BRELSTAN (opcja "
                                "\"Dokumenty\") !")}),
            0, 0, 10);
    return found;
}

namespace {

std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string same_folder(std::string f) {
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    return f;
}

}  // namespace

std::vector<std::string> reopen_tables(const std::string& old_folder,
                                       const std::string& new_folder) {
    std::vector<std::string> failed;
    const std::string from = same_folder(old_folder), to = same_folder(new_folder);
    if (from == to) return failed;
    db::WorkAreas& areas = db::areas();
    struct Open {
        int number;
        std::string alias, file;
        db::OpenOptions options;
        int order;
        std::vector<std::pair<int, std::string>> relations;
    };
    std::vector<Open> moved;
    std::vector<std::string> scratch_files;
    for (int n = 1; n <= areas.highest_used(); ++n) {
        db::WorkArea* w = areas.area(n);
        if (!w || same_folder(folder_of(w->table().path())) != from) continue;
        if (w->table().scratch()) {
            // This process's own work table: its owner makes it anew in the folder in force.
            const std::string& dbf = w->table().path();
            const size_t dot = dbf.rfind('.');
            scratch_files.push_back(dbf);
            scratch_files.push_back(dbf.substr(0, dot) + std::string(db::kIndexExtension));
            scratch_files.push_back(w->table().memo_path());
            areas.close(n);
            continue;
        }
        Open o{n,
               w->alias(),
               name_of(w->table().path()),
               {.exclusive = w->table().exclusive(), .read_only = w->table().read_only()},
               w->order_number(),
               {}};
        for (const db::WorkArea::Relation& r : w->relations())
            o.relations.push_back({r.child, r.text});
        moved.push_back(std::move(o));
    }
    for (const std::string& f : scratch_files)
        if (!f.empty()) fileio::remove_file(f);
    const int current = areas.current_area();
    for (const Open& o : moved) areas.close(o.number);
    // Opens every moved table from the folder; the aliases that could not be opened are given.
    auto open_all = [&](const std::string& folder) {
        std::vector<std::string> missing;
        for (const Open& o : moved) {
            std::string path = db::find_file_nocase(folder, o.file);
            if (path.empty()) path = folder + "/" + o.file;
            try {
                areas.open(path, o.alias, o.options, o.number, false);
                db::WorkArea* w = areas.area(o.number);
                w->set_order(o.order);
                w->go_top();
            } catch (const RuntimeError&) {
                missing.push_back(o.alias);
            }
        }
        for (const Open& o : moved)
            if (areas.area(o.number))
                for (const auto& [child, text] : o.relations)
                    if (areas.area(child)) areas.area(o.number)->set_relation(child, text);
        return missing;
    };
    failed = open_all(to);
    if (!failed.empty()) {
        // Not half in one enterprise and half in the other: all back as they were.
        for (const Open& o : moved)
            if (areas.area(o.number)) areas.close(o.number);
        open_all(from);
    }
    areas.select_area(current);
    return failed;
}

void go_wyb_zakl() {
    db::WorkAreas& areas = db::areas();
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    const std::string old_folder = db::przeds_path();
    const int area = areas.current_area();
    suite::wyb_zakl();
    if (suite::przeds() == przeds && suite::zaklad() == zaklad) {
        areas.select_area(area);
        return;
    }
    tk::WindowGuard note(tk::kom4(Value("inicjacja parametro`w dla przeds./zakl`adu ...")));
    // Another enterprise: its tables live in its own data folder.
    std::string old_copy;
    if (db::WorkArea* b = areas.find("baza_dok")) old_copy = b->table().path();
    if (suite::przeds() != przeds) {
        if (db::WorkArea* b = areas.find("baza_dok")) areas.close(b->number());
        std::vector<std::string> failed = reopen_tables(old_folder, db::przeds_path());
        if (!failed.empty()) {
            // The tables are open from the old folder again: the program goes on in the
            // enterprise it was in.
            std::string names;
            for (const std::string& f : failed) names += (names.empty() ? "" : ", ") + f;
            suite::set_enterprise_and_branch(przeds, zaklad);
            suite::ini_sp(przeds, zaklad);
            exchange::load_settings();
            note.close();
            tk::kom3(Value::array({Value("Nie udal`o sie` otworzyc` baz nowego przedsie`biorstwa:"),
                                   Value(names)}),
                     0, 0, 10);
            przep_dok();
            areas.select_area(area);
            return;
        }
    }
    suite::ini_sp(suite::przeds(), suite::zaklad());
    orders::ini_tab_par();
    exchange::load_settings();
    if (db::WorkArea* b = areas.find("baza_dok")) areas.close(b->number());
    // A work copy left in the previous enterprise's folder is of no further use.
    if (!old_copy.empty() && folder_of(old_copy) != same_folder(db::przeds_path())) {
        std::remove(old_copy.c_str());
        std::string cdx = old_copy.substr(0, old_copy.size() - 4) + ".cdx";
        std::remove(cdx.c_str());
    }
    if (!przep_dok()) {
        note.close();
        tk::mfkoniec();
        return;
    }
    note.close();
    areas.select_area(area);
    sales::zad2wyk();
    areas.select_area(area);
}

static const expr::Registrar reg_przep_dok("PRZEP_DOK",
                                           [](expr::Args&) { return Value(przep_dok()); });
static const expr::Registrar reg_czy_sa_doki("CZY_SA_DOKI",
                                             [](expr::Args&) { return Value(czy_sa_doki()); });
static const expr::Registrar reg_go_wyb_zakl("GO_WYB_ZAKL", [](expr::Args&) {
    go_wyb_zakl();
    return Value();
});

}  // namespace documents
