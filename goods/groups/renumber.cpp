// Renumbering of one goods group across every table that carries its number (GRUPY,
// MATGRUPY, the group entries of CEN_TOW and, with the accounting link, GRKONTA), and its
// completion after an interruption.
//
// The run first gives every record that carries the old number its semaphore and its lock and
// lists it in a per-process lock list; nothing changes until all are held. Then the renumbering
// file (CZMPLIK in the enterprise's data folder, written whole or not at all) names the old and
// the new number, the records are rewritten newest lock first so that the group's own record
// changes last, every touched table is forced to disk, and only then is the file deleted. A
// station that stops anywhere in between leaves the file; the next start (or the group
// register) completes the run from it: what still carries the old number is locked and
// rewritten, the group record included when it was not reached. A renumbering never gives a
// number that another group of the branch holds.
#include <algorithm>
#include <string>
#include <vector>

#include "goods/groups/groups.h"
#include "goods/groups/groups_internal.h"
#include "goods/lock_list.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/suite/current.h"
#include "platform/suite/folders.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace goods {

using namespace groups_detail;

namespace {

const char* const kNotCompleted = "Odtwarzanie zmiany numeracji grup nie zostal`o dokon`czone !";

std::string g_lock_list;  // the base of the open lock list ("" when none)

void drop_lock_list() {
    if (db::WorkArea* b = db::areas().find("blokady")) db::areas().close(b->number());
    if (!g_lock_list.empty()) {
        fs::ferase(g_lock_list + ".dbf");
        fs::ferase(g_lock_list + ".cdx");
    }
    g_lock_list.clear();
}

// Appends an entry to the lock list.
bool list_entry(const std::string& baza, uint32_t rekord) {
    db::WorkArea* b = db::areas().find("blokady");
    if (!b || !b->append_blank()) return false;
    db::put_field(*b, "baza", Value(baza));
    db::put_field(*b, "rekord", Value(static_cast<double>(rekord)));
    return true;
}

// Releases every record lock and semaphore of a table held here.
void release_table(const char* alias) {
    // A table that is not open is passed over, so callers may name GRKONTA without the accounting
    // link. The unlock and semaphore calls name no table: they act on the selected area, hence the
    // guard.
    if (db::WorkArea* w = db::areas().find(alias)) {
        db::AreaGuard sel(w->number());
        db::_db_unlock(0);
        db::semaf_f(true);
    }
}

std::string renumbering_file() {
    return suite::przeds_path(suite::przeds()) + czmplik();
}

// The value of a line of the renumbering file: the text between its first two double quotes.
std::string line_value(const std::vector<std::string>& lines, size_t n) {
    return n <= lines.size() ? token(lines[n - 1], "\"", 2) : std::string();
}

// A group number read from the file, or "" when the line holds no whole number.
std::string number_of(const std::string& text) {
    const std::string t = alltrim(text);
    // A sign, a point or a letter gives "" and the callers then refuse to run. A good number goes
    // through val and group_number, so blanks around it do not matter: "   12" and "12" come out
    // the same.
    if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) return {};
    return group_number(val(t));
}

}  // namespace

std::string czmplik() {
    // The branch is part of the name, so two branches can have unfinished runs side by side. With
    // przeds " 1" and zaklad "02" the name is ZMG_102.INF.
    return "ZMG" + strtran(suite::przeds(), " ", "_") + suite::zaklad() + ".INF";
}

// Creates the empty lock list under the alias blokady with its two orders. On success blokady is
// left as the selected area, so a caller that goes on with another table must select it again; on
// failure the former area is selected.
bool zr_b_blokad(const Value& nazwa_bazy) {
    const int selected = db::areas().current_area();
    const std::string base = lock_list_base(nazwa_bazy);
    fs::ferase(base + ".cdx");
    // BAZA has 8 characters, just enough for MATGRUPY, the longest name listed; REKORD has 7
    // digits, the width used in the index keys below.
    const Value structure =
        Value::array({Value::array({Value("BAZA"), Value("C"), Value(8.0), Value(0.0)}),
                      Value::array({Value("REKORD"), Value("N"), Value(7.0), Value(0.0)})});
    if (!db::create_dbf(base, "blokady", structure)) {
        db::areas().select_area(selected);
        return false;
    }
    // Set before the indexes are built: if that throws, drop_lock_list needs the base to erase the
    // files.
    g_lock_list = base;
    db::WorkArea& b = *db::areas().find("blokady");
    try {
        // Order 1 follows the sequence of appending; the fixed width of 7 makes text order equal
        // number order (record 9 sorts before 10). zm_grupy0 walks it backwards.
        db::ord_create(b, "", {"jeden", "str( RECNO(), 7 )", "!DELETED()"});
        db::ord_create(b, "", {"dwa", "blokady->baza + str( blokady->rekord, 7 )", "!DELETED()"});
        b.set_order(1);
        db::areas().select_area(b.number());
        return true;
    } catch (const RuntimeError&) {
        drop_lock_list();
        tk::kom3(Value::array({Value("Bl`a`d otwarcia bazy tymczasowej zapisu blokad"),
                               Value("Biex`a`ca operacja nie jest mox`liwa !")}),
                 0, 0, 10);
    }
    db::areas().select_area(selected);
    return false;
}

// Locks one group with its dependent records and fills the lock list. A cGrupa that is not text
// means the group at the current record of GRUPY. True leaves the locks and the list in place for
// zm_grupy0, which works from them and releases them; false means that what was taken here has
// been let go again. lOdtwarzanie accepts a group that is no longer found, and lBlokSem false
// skips the semaphore of the group's own record.
bool blok_grupa(const Value& cGrupa, bool lBlokSem, bool lOdtwarzanie) {
    db::WorkArea& g = need("BLOK_GRUPA", "grupy");
    db::WorkArea& m = need("BLOK_GRUPA", "matgrupy");
    db::WorkArea& ct = need("BLOK_GRUPA", "cen_tow");
    const bool fk = accounting_link();
    db::WorkArea* gk = fk ? &need("BLOK_GRUPA", "grkonta") : nullptr;
    const Value row23 = tk::save_window(23, 0, 23, 79);
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    db::SavedAreas saved;
    saved.save("GRUPY", 2);
    // Common way out for refusals before the dependent tables are touched. It restores areas and
    // screen but no locks, so these must be released before it is called.
    auto refuse = [&](const Value& message) {
        saved.restore();
        tk::zwin(row23);
        tk::kom3(message, 0, 0, 3);
        return false;
    };
    // Total for the progress bar: 1 for the group's record plus the index keys that set_range
    // counts. With 4, 2 and 10 keys it is 17; the loops bring the bar to 16 and the closing step
    // fills it.
    double total = 1;
    bool present = true;
    if (cGrupa.is_char() && !seek_group(g, cGrupa.str())) {
        if (!lOdtwarzanie)
            return refuse(
                Value("Nie znaleziono grupy o numerze: \"" + alltrim(cGrupa.str()) + "\" !"));
        // A recovery may find the group gone under the old number, because its record is rewritten
        // last and the run may have stopped just after that. There is then no group record to lock
        // or list, only dependents to look for.
        present = false;
        total = 0;
    }
    const std::string grupa = present ? db::field_text(g, "grupa") : cGrupa.str();
    if (!present) {
        if (!zr_b_blokad()) return refuse(Value(kNotCompleted));
        db::areas().find("blokady")->set_order(2);
    } else {
        db::AreaGuard sel(g.number());
        if (lBlokSem && !db::semaf_t(true)) return refuse(Value(kNotCompleted));
        if (!db::_rec_lock()) {
            db::semaf_f(true);
            return refuse(Value(kNotCompleted));
        }
        const uint32_t rec = g.recno();
        if (!zr_b_blokad()) {
            db::areas().select_area(g.number());
            db::_db_unlock(1);
            db::semaf_f(true);
            return refuse(Value(kNotCompleted));
        }
        db::areas().find("blokady")->set_order(2);
        // The group must be the first entry: it gets the lowest record number of the list, and the
        // backward walk in zm_grupy0 therefore reaches it last.
        if (!list_entry("GRUPY", rec)) {
            drop_lock_list();
            // zr_b_blokad left blokady selected, and the unlock calls work on the selected area.
            db::areas().select_area(g.number());
            db::_db_unlock(1);
            db::semaf_f(true);
            return refuse(Value(kNotCompleted));
        }
    }

    saved.save("MATGRUPY", 1);
    saved.save("CEN_TOW", 3);
    if (fk) saved.save("GRKONTA", 3);
    // The MATGRUPY and CEN_TOW keys reach down to the group, "G" being the czy_grupa mark tested
    // below. The GRKONTA key stops at the branch, so its loop has to test the group in klucz
    // record by record.
    const std::string m_key = przeds + zaklad + grupa;
    const std::string ct_key = text::_pl(zaklad + "G" + grupa);
    const std::string gk_key = text::_pl(przeds + zaklad);
    struct Range {
        db::WorkArea* w;
        Value top, bottom;
    };
    std::vector<Range> ranges;
    auto set_range = [&](db::WorkArea& w, const std::string& key) {
        // cmx_set_scope returns the former limit, kept for the reset after the loops. Braces
        // evaluate from left to right, so the old top is taken before the old bottom. The same key
        // at both ends narrows the table to that key.
        Range r{&w, db::cmx_set_scope(w, 0, Value(key)), db::cmx_set_scope(w, 1, Value(key))};
        ranges.push_back(r);
        total += static_cast<double>(db::cmx_key_count(w));
    };
    set_range(m, m_key);
    set_range(ct, ct_key);
    if (gk) set_range(*gk, gk_key);

    bool failed = false;
    {
        tk::WindowGuard note(tk::kom4(Value("blokowanie baz z grupa`...")));
        tk::ProgressBar bar;
        double done = 0;
        // Takes the semaphore and the lock of the current record and lists it; a record that
        // no longer carries the number once locked is let go.
        auto take = [&](db::WorkArea& w, const char* baza, const std::function<bool()>& carries) {
            bar.step(++done, total);
            tk::daj_wzorzec(Value("Rekord: " + str(w.recno(), 10, 0)),
                            Value(std::string("Baza ") + baza));
            db::AreaGuard sel(w.number());
            // On false the semaphore or the lock may still be held; the release after the loops
            // clears it.
            if (!db::semaf_t(true)) return false;
            if (!db::_rec_lock()) return false;
            // Tested again under the lock, since another station may have changed the record
            // between the search and the lock. A record let go counts as handled: true without an
            // entry, so the loop goes on and zm_grupy0 does not touch it.
            if (!carries()) {
                db::_db_unlock(1);
                db::semaf_f();
                return true;
            }
            return list_entry(baza, w.recno());
        };
        if (m.seek(Value(m_key))) {
            for (; !m.eof() && db::field_text(m, "grupa") == grupa &&
                   db::field_text(m, "zaklad") == zaklad && db::field_text(m, "przeds") == przeds;
                 m.skip(1)) {
                if (!take(m, "MATGRUPY", [&] { return db::field_text(m, "grupa") == grupa; })) {
                    failed = true;
                    tk::kom3(Value::array({Value("Niewykonana blokada bazy MATGRUPY.dbf !"),
                                           Value("Zmiana priorytetu nie zostanie przeprowadzona")}),
                             0, 0, 4);
                    break;
                }
            }
        }
        if (!failed && ct.seek(Value(ct_key))) {
            auto carries = [&] {
                return db::field_text(ct, "grupa") == grupa &&
                       db::field_text(ct, "czy_grupa") == "G" &&
                       db::field_text(ct, "zaklad") == zaklad;
            };
            for (; !ct.eof() && carries(); ct.skip(1))
                if (!take(ct, "CEN_TOW", carries)) {
                    failed = true;
                    break;
                }
        }
        if (!failed && gk) {
            // The first 5 characters of klucz are the group number. Records of other groups still
            // move the bar, because total counted the keys of the whole branch.
            auto carries = [&] { return left(db::field_text(*gk, "klucz"), 5) == grupa; };
            for (gk->go_top(); !gk->eof() && db::field_text(*gk, "zaklad") == zaklad &&
                               db::field_text(*gk, "przeds") == przeds;
                 gk->skip(1)) {
                if (!carries()) {
                    bar.step(++done, total);
                    continue;
                }
                if (!take(*gk, "GRKONTA", carries)) {
                    failed = true;
                    break;
                }
            }
        }
        if (!failed) bar.step(total, total);
    }
    for (const Range& r : ranges) {
        db::cmx_set_scope(*r.w, 0, r.top);
        db::cmx_set_scope(*r.w, 1, r.bottom);
    }
    // After a failure nothing may stay locked: the tables are released whole, including records
    // that were locked but not listed.
    if (failed) {
        for (const char* t : {"CEN_TOW", "MATGRUPY", "GRUPY", "GRKONTA"})
            if (fk || std::string(t) != "GRKONTA") release_table(t);
        drop_lock_list();
    }
    tk::zwin(row23);
    saved.restore();
    if (!failed) {
        db::WorkArea* b = db::areas().find("blokady");
        if (b) b->set_order(2);
    }
    return !failed;
}

// Rewrites the listed records to cGrupaNew, then releases the locks and the list, also when the
// renumbering file could not be written. It needs the list filled by blok_grupa and returns false
// without one. lBylaZmiana tells whether a record was rewritten, the result whether the run went
// to its end; jest_plik says that the file exists already and is not to be written again.
bool zm_grupy0(const std::string& cGrupaNew, bool& lBylaZmiana, bool jest_plik) {
    db::WorkArea* b = db::areas().find("blokady");
    if (!b) return false;
    const Value row23 = tk::save_window(23, 0, 23, 79);
    lBylaZmiana = false;
    bool result = true;
    const std::string file = renumbering_file();
    std::vector<std::string> met;  // tables in the order the backward walk meets them
    {
        const double total = static_cast<double>(b->table().record_count());
        tk::WindowGuard note(tk::kom4(Value("zmiana numeru grupy...")));
        tk::ProgressBar bar;
        double done = 0;
        b->set_order(1);
        // An empty list ends the loop at once; stepping back past the first entry sets bof and
        // ends it too.
        for (b->go_bottom(); !b->eof() && !b->bof(); b->skip(-1)) {
            bar.step(++done, total);
            const std::string baza = upper_ascii(alltrim(db::field_text(*b, "baza")));
            const uint32_t rekord = static_cast<uint32_t>(db::field_num(*b, "rekord"));
            tk::daj_wzorzec(Value("Rekord: " + str(rekord, 7, 0)), Value("Baza: " + baza));
            db::WorkArea& w = need("ZM_GRUPY0", baza);
            w.go_to(rekord);
            const char* field = baza == "GRKONTA" ? "klucz" : "grupa";
            if (!jest_plik) {
                // The old number is taken from the first record reached, before it is changed.
                const std::string now = left(db::field_text(w, field), 5);
                const std::vector<std::string> lines = {
                    "Przedsiebiorstwo: \"" + suite::przeds() + "\"",
                    "Zaklad: \"" + suite::zaklad() + "\"",
                    "",
                    "Zmiana numeru grupy",
                    "Stary numer grupy= \"" + now + "\"",
                    "Nowy numer grupy= \"" + cGrupaNew + "\""};
                // The file is written while the first record is still unchanged, so a failure here
                // leaves the data as it was. The locks are still released below the loop.
                if (!fs::array2file(file, lines)) {
                    tk::kom3(
                        Value::array(
                            {Value("Nie zal`ox`ony plik ochrony zmiany numeru grupy: " + czmplik()),
                             Value("Dalsza operacja niemox`liwa !")}),
                        0, 0, 3);
                    result = false;
                    break;
                }
                jest_plik = true;
            }
            db::put_field(w, field, Value(cGrupaNew));
            w.table().flush_record();
            lBylaZmiana = true;
            if (std::find(met.begin(), met.end(), baza) == met.end()) met.push_back(baza);
        }
        // In a recovery with an empty list there is nothing left to rewrite, and the file is
        // deleted all the same.
        if (result && jest_plik) {
            // Every rewritten record reaches the disk before the file that protects it goes.
            for (const std::string& t : met) need("ZM_GRUPY0", t).table().flush(true);
            fs::ferase(file);
        }
    }
    for (const std::string& t : met) release_table(t.c_str());
    // Covers tables that hold locks but had no record rewritten, as happens when the file could
    // not be written.
    for (const char* t : {"GRUPY", "MATGRUPY", "CEN_TOW", "GRKONTA"}) release_table(t);
    drop_lock_list();
    tk::zwin(row23);
    return result;
}

// Checks the numbers, then runs blok_grupa and zm_grupy0. There are two answers: the return value
// says whether a record was rewritten, zwrot whether the run reached its end. A recovery that
// finds nothing left to rewrite returns false with zwrot true; a failed lock leaves both false.
bool zm_grupy(const Value& oldGrupa, const std::string& newGrupa, bool& zwrot, bool lBlokSem,
              bool jest_plik) {
    zwrot = false;
    db::WorkArea& g = need("ZM_GRUPY", "grupy");
    bool byla_zmiana = false;
    db::SavedAreas saved;
    saved.save("GRUPY", 2);
    const bool old_present = oldGrupa.is_char() ? seek_group(g, oldGrupa.str()) : !g.eof();
    if (oldGrupa.is_char() && !old_present && !jest_plik) {
        saved.restore();
        tk::kom3(Value("Brak grupy o numerze: \"" + alltrim(oldGrupa.str()) + "\" !"), 0, 0, 3);
        return false;
    }
    const std::string old_number = oldGrupa.is_char() ? oldGrupa.str() : db::field_text(g, "grupa");
    // The new number must be free: a group that still holds the old number and another that
    // holds the new one would end up with one number.
    if (old_present && old_number != newGrupa && seek_group(g, newGrupa)) {
        saved.restore();
        tk::kom3(
            Value::array({Value("Grupa o numerze: \"" + alltrim(newGrupa) + "\" jux` istnieje !"),
                          Value(kNotCompleted)}),
            0, 0, 3);
        return false;
    }
    if (!oldGrupa.is_char()) seek_group(g, old_number);
    if (blok_grupa(Value(old_number), lBlokSem, jest_plik))
        zwrot = zm_grupy0(newGrupa, byla_zmiana, jest_plik);
    saved.restore();
    return byla_zmiana;
}

// True means that nothing is left to complete: there was no file, or the run from it reached its
// end. False leaves the file in place for another attempt.
bool okoldzmgr() {
    const std::string file = renumbering_file();
    if (!fs::file(file)) return true;
    const std::vector<std::string> lines = fs::file2array(file);
    if (alltrim(line_value(lines, 1)) != alltrim(suite::przeds()) ||
        alltrim(line_value(lines, 2)) != alltrim(suite::zaklad())) {
        tk::kom3(Value::array({Value("Plik: \"" + czmplik() + "\" zawiera numer zakl`adu lub"),
                               Value("przedsie`biorstwa niezgodny z nazwa` pliku !"),
                               Value("Dalsza praca programu jest niemox`liwa,"),
                               Value("ze wzgle`du na niedkon`czona` zmiane` numeru grupy."),
                               Value("Skontaktuj sie` z producentem oprogramowania.")}),
                 0, 0, 5);
        return false;
    }
    const std::string stary = number_of(line_value(lines, 5));
    const std::string nowy = number_of(line_value(lines, 6));
    if (stary.empty() || nowy.empty()) {
        tk::kom3(Value(kNotCompleted), 0, 0, 3);
        return false;
    }
    std::vector<std::string> tables{"GRUPY"};
    if (accounting_link()) tables.push_back("GRKONTA");
    tables.push_back("MATGRUPY");
    tables.push_back("CEN_TOW");
    std::vector<std::string> opened;
    bool result = true;
    for (const std::string& t : tables) {
        // Tables already open are used as they are and stay open afterwards; those opened here are
        // closed below, also when a later one fails to open.
        if (db::_test_open(t)) continue;
        if (!db::_open_set(t, "S")) {
            result = false;
            break;
        }
        opened.push_back(t);
    }
    // zm_grupy sets result through zwrot. Its return value is ignored because it is false when
    // there was nothing left to rewrite, which is a good ending here.
    if (result) zm_grupy(Value(stary), nowy, result, true, true);
    for (auto it = opened.rbegin(); it != opened.rend(); ++it) db::_close_only(*it);
    return result;
}

bool spr_zm_gr() {
    const std::string file = renumbering_file();
    if (!fs::file(file)) return true;
    const std::vector<std::string> lines = fs::file2array(file);
    // przeds is compared as a number, so padding does not matter; zaklad has to match as text.
    if (val(line_value(lines, 1)) == val(suite::przeds()) &&
        line_value(lines, 2) == suite::zaklad()) {
        const std::string stary = number_of(line_value(lines, 5));
        const std::string nowy = number_of(line_value(lines, 6));
        bool zwrot = false;
        const bool result = !stary.empty() && !nowy.empty() && zm_grupy(Value(stary), nowy, zwrot);
        if (result) fs::ferase(file);
        return result;
    }
    tk::kom3(Value::array({Value("Bl`e`dny numer przedsie`biorstwa lub zakl`adu"),
                           Value("w pliku: " + czmplik())}),
             0, 0, 4);
    return false;
}

namespace {

const expr::Registrar reg_czmplik("CZMPLIK", [](expr::Args&) { return Value(czmplik()); });
const expr::Registrar reg_okoldzmgr("OKOLDZMGR", [](expr::Args&) { return Value(okoldzmgr()); });
const expr::Registrar reg_spr_zm_gr("SPR_ZM_GR", [](expr::Args&) { return Value(spr_zm_gr()); });
const expr::Registrar reg_zr_b_blokad("ZR_B_BLOKAD",
                                      [](expr::Args& a) { return Value(zr_b_blokad(a[0])); });
const expr::Registrar reg_blok_grupa("BLOK_GRUPA", [](expr::Args& a) {
    return Value(blok_grupa(a[0], a[1].as_log(true), a[2].as_log(false)));
});
const expr::Registrar reg_zm_grupy0("ZM_GRUPY0", [](expr::Args& a) {
    bool zmiana = false;
    const bool r = zm_grupy0(a[0].as_str(), zmiana, a[2].as_log(false));
    // The argument is an output: whatever a[1] held is overwritten with the change flag, as a[2]
    // is with zwrot in ZM_GRUPY.
    a[1] = Value(zmiana);
    return Value(r);
});
const expr::Registrar reg_zm_grupy("ZM_GRUPY", [](expr::Args& a) {
    bool zwrot = false;
    const bool r = zm_grupy(a[0], a[1].as_str(), zwrot, a[3].as_log(true), a[4].as_log(false));
    a[2] = Value(zwrot);
    return Value(r);
});

}  // namespace
}  // namespace goods
