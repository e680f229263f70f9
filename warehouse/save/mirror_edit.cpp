// The mirror document of a purchase edited or made in the sales editor, run nested inside the
// warehouse editor. The sales editor makes its own item and packaging work tables under the same
// file names and aliases as ours and opens its own set of shared tables under ours, so before it
// runs our work tables are closed and their files moved to parking names (the item table's
// letter "t" becomes "s", the packaging table's "d" becomes "e") and our set is closed with each
// table's order and record kept; afterwards the sales editor's leftovers are deleted, the parked
// files get their names back and everything is reopened where it stood.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/order_hooks.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/toolkit/messages.h"
#include "sales/driver.h"
#include "tax/edit_guard.h"
#include "warehouse/save/save_state.h"
#include "warehouse/warehouse.h"

namespace warehouse {

using platform::Value;
namespace db = platform::db;
namespace fs = platform::fs;
namespace mv = platform::memvar;
namespace tk = platform::tk;
using namespace save_detail;

namespace {

// A parked work table: its alias, order and record, and its file name without the letter
// (folder and process name), the letter it works under and the one it is parked under.
struct Parked {
    std::string alias;
    int order = 0;
    uint32_t recno = 0;
    std::string stem;
    char work = 't', park = 's';
    // The files of the table: the table, its memo and its index, those it has.
    std::vector<std::string> exts;
};
// A table of the editor's set closed for the nested editor.
struct Closed {
    std::string name;
    int order = 0;
    uint32_t recno = 0;
};

const std::vector<std::string>& extensions(const Parked& p) {
    return p.exts;
}

// Deletes the files of p under the letter when they exist; false when one could not go.
bool clear(const Parked& p, char letter) {
    bool ok = true;
    for (const std::string& ext : extensions(p)) {
        const std::string f = p.stem + letter + ext;
        if (fs::file(f) && fs::ferase(f) != 0) {
            tk::kom3(Value("Nie mox`na usuna`c pliku " + f), 0, 0, 3);
            ok = false;
        }
    }
    return ok;
}

// Renames the files of p from one letter to the other, stopping at the first failure; how
// many were renamed.
size_t rename(const Parked& p, char from, char to) {
    const std::vector<std::string> exts = extensions(p);
    for (size_t i = 0; i < exts.size(); ++i) {
        const std::string a = p.stem + from + exts[i], b = p.stem + to + exts[i];
        if (fs::frename(a, b) != 0) {
            tk::kom3(Value::array({Value("Nie mox`na zmienic` nazwy pliku:"), Value("z " + a),
                                   Value("na " + b)}),
                     0, 0, 4);
            return i;
        }
    }
    return exts.size();
}

// Opens the work table of p under its working letter on its order and record.
bool reopen(const Parked& p) {
    const std::string file = p.stem + p.work + ".dbf";
    const size_t slash = file.find_last_of('/');
    const bool ok =
        slash == std::string::npos
            ? db::_open_local("", file, p.alias, "E")
            : db::_open_local(file.substr(0, slash), file.substr(slash + 1), p.alias, "E");
    if (ok) {
        db::WorkArea* w = db::areas().find(p.alias);
        w->set_order(p.order);
        w->go_to(p.recno);
    }
    return ok;
}

// Closes the work table of the alias and moves its files to the parking letter.
bool park_one(std::vector<Parked>& parked, const char* alias, char park) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) return true;
    Parked p;
    p.alias = alias;
    p.order = w->order_number();
    p.recno = w->recno();
    // The file is the process name and the table's letter: the letter alone changes.
    const std::string path = w->table().path();
    if (path.size() < 5) return true;
    p.stem = path.substr(0, path.size() - 5);
    p.work = path[path.size() - 5];
    p.park = park;
    for (const std::string& ext :
         {std::string(".dbf"), std::string(".dbt"), std::string(db::kIndexExtension)})
        if (fs::file(p.stem + p.work + ext)) p.exts.push_back(ext);
    db::areas().close(w->number());
    // A failed step puts the files it moved back and the table open again, so that the editor
    // never goes on without its work table.
    if (!clear(p, park)) {
        reopen(p);
        return false;
    }
    const size_t moved = rename(p, p.work, park);
    if (moved < extensions(p).size()) {
        for (size_t i = 0; i < moved; ++i) {
            const std::string& ext = extensions(p)[i];
            fs::frename(p.stem + p.park + ext, p.stem + p.work + ext);
        }
        reopen(p);
        return false;
    }
    parked.push_back(p);
    return true;
}

// ODTW_BAZY: the editor's set reopened and the parked work tables back under their names, each
// on its order and record; false when a step failed.
bool odtw_bazy(const std::vector<Closed>& aSrodow, const std::vector<Parked>& aTym) {
    bool ok = true;
    // The set comes back as one set, so that the editor's end closes it by its first name as
    // before; when that cannot be, table by table, each that opens.
    std::string names;
    for (const Closed& c : aSrodow) names += (names.empty() ? "" : "|") + c.name;
    const bool whole = !names.empty() && db::_open_set(names, std::string(aSrodow.size(), 'S'));
    for (const Closed& c : aSrodow) {
        if (!whole && !db::_open_set(c.name, "S")) {
            ok = false;
            continue;
        }
        if (db::WorkArea* w = db::areas().find(c.name)) {
            w->set_order(c.order);
            w->go_to(c.recno);
        }
    }
    // The work tables come back whatever became of the set: a table of the set that did not
    // open again leaves the editor short of that table, never of its own rows.
    bool tables = true;
    for (const Parked& p : aTym) {
        if (!clear(p, p.work)) tables = false;
        if (!tables) continue;
        tables = rename(p, p.park, p.work) == extensions(p).size() && reopen(p);
    }
    return ok && tables;
}

// ZAMK_BAZY: the work tables parked and the editor's set closed; false (with a message) when
// a step failed, the set then still open.
bool zamk_bazy(const std::string& cBaza, std::vector<Closed>& aBazy, std::vector<Parked>& aTym) {
    if (!park_one(aTym, "TYMCZAS", 's')) return false;
    if (!park_one(aTym, "TYMOPAK", 'e')) {
        odtw_bazy({}, aTym);
        aTym.clear();
        return false;
    }
    if (platform::alltrim(cBaza).empty()) return true;
    // The editor names its set by the set's first table: what the closing takes with it is
    // every table of the set, each kept with its order and record for the reopening (the set's
    // first name first, so that the reopened set answers to it). A table the set shares with
    // another holder stays open and is not kept.
    std::vector<Closed> open_before;
    for (int i = 1; i <= db::areas().highest_used(); ++i)
        if (db::WorkArea* w = db::areas().area(i))
            open_before.push_back({w->alias(), w->order_number(), w->recno()});
    const std::string first =
        platform::upper_ascii(platform::alltrim(cBaza.substr(0, cBaza.find('|'))));
    std::stable_partition(open_before.begin(), open_before.end(),
                          [&](const Closed& c) { return platform::upper_ascii(c.name) == first; });
    db::_close_set(cBaza);
    for (const Closed& c : open_before)
        if (!db::areas().find(c.name) || (aBazy.empty() && platform::upper_ascii(c.name) == first))
            aBazy.push_back(c);
    return true;
}

}  // namespace

bool ed_flustrz(const std::string& cOdnPz, const std::string& cKontrah, const std::string& cDoksp,
                std::string& cOdnSp, const Value& cTextClose, const Value& aObcy) {
    std::vector<Value> lustro{Value(cOdnPz), Value(cDoksp), Value(cOdnSp), mv::value("_data_dok")};
    if (aObcy.is_array())
        for (const Value& v : aObcy.arr()) lustro.push_back(v);
    Value aLustrz = Value::array(lustro);
    db::WorkArea& dok = area("dokument");
    db::WorkArea& nag = area("naglowek");
    db::KeepArea keep_dok(&dok, db::KeepArea::kAll);
    db::KeepArea keep_nag(&nag, db::KeepArea::kAll);
    nag.set_order(3);
    const int selected = db::areas().current_area();
    int mode = 1;
    // The stored mirror document is edited under the e-invoice guard as any sale: one sent or
    // being sent is not changed (its reference kept: it still stands), and one waiting in the
    // queue is taken out by its save only.
    tax::EditHold e_invoice;
    if (!platform::alltrim(cOdnSp).empty()) {
        if (nag.seek(Value(T("p_przds") + T("p_zkld") + cOdnSp))) {
            mode = 3;
            select(nag);
            if (!e_invoice.take()) {
                tk::kom3(Value("Zmiany w dokumencie lustrzanym nie zostal`y zapisane!"), 0, 0, 3);
                db::areas().select_area(selected);
                return false;
            }
        } else {
            tk::kom3(
                Value::array({Value("Edycja dokumentu lustrzanego"),
                              Value("Brak dokumentu o odnos`niku: " + platform::alltrim(cOdnSp)),
                              Value("Zostanie utworzony nowy dokument!")}),
                0, 0, 3);
        }
    }
    bool result = false;
    std::vector<Closed> aSrodow;
    std::vector<Parked> aTymBazy;
    const std::string close_text = cTextClose.is_char() ? cTextClose.str() : "";
    if (zamk_bazy(close_text, aSrodow, aTymBazy)) {
        select(nag);
        if (exists_as("czy_magazyn", 'L')) mv::get("czy_magazyn") = Value(false);
        Value kontr(cKontrah);
        platform::expr::Args a;
        a.push(Value(mode));
        a.push(Value());
        a.push(Value());
        a.push_ref(kontr);
        for (int i = 0; i < 6; ++i) a.push(Value());
        a.push_ref(aLustrz);
        try {
            const tax::HandedHold handed(&e_invoice);
            result = sales::faktura(a);
        } catch (...) {
            odtw_bazy(aSrodow, aTymBazy);
            throw;
        }
        if (!result)
            tk::kom3(Value(mode == 3 ? "Zmiany w dokumencie lustrzanym nie zostal`y zapisane!"
                                     : "Dokument lustrzany nie zostal` zapisany!"),
                     0, 0, 3);
        odtw_bazy(aSrodow, aTymBazy);
    }
    const Value saved =
        aLustrz.is_array() && aLustrz.arr().size() >= 3 ? aLustrz.arr()[2] : Value();
    cOdnSp = result && saved.is_char() ? saved.str() : std::string();
    db::areas().select_area(selected);
    return result;
}

}  // namespace warehouse
