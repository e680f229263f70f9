// Change of a price list's number in CENNIK, CEN_TOW and CENKONTR, and its completion after an
// interruption.
//
// The change runs in two steps. The locking step takes the semaphores and record locks of every
// record holding the old number (the list's record first, then its entries in order 1, then its
// customers in order 3) and writes each into the process's lock list. The writing step writes
// the protection file (enterprise, branch, list name, old and new number) before the first
// record changes, then changes the records from the last locked back to the first (customers,
// entries, the list's record last), releases everything and erases the protection file.
// Whatever the moment a change stops after the protection file was written, the records still
// holding the old number are exactly those left to change, so running the same change again
// (the recovery, on the next priority change of the branch) completes it: nothing is doubled,
// nothing lost. At most one change per enterprise and branch can be pending.
#include <algorithm>
#include <vector>

#include "goods/lock_list.h"
#include "goods/pricelists/internal.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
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

namespace goods::pricelists {
namespace {

const char* const kNotCompleted =
    "Odtwarzanie zmiany numeracji cenniko`w nie zostal`o dokon`czone !";

// The lock list of this process's change: its file name without extension.
std::string lock_list_name() {
    return fs::nazwa_procesu() + "c";
}

void list_missing(const std::string& number) {
    tk::kom3(Value("Nie znaleziono cennika o numerze: \"" + alltrim(number) + "\" !"), 0, 0, 3);
}

// Appends {baza, rekord} to the lock list.
bool record_lock(db::WorkArea& b, const char* baza, uint32_t rekord) {
    if (!b.append_blank(false)) return false;
    db::put_field(b, "baza", Value(baza));
    db::put_field(b, "rekord", Value(static_cast<double>(rekord), 7, 0));
    b.table().flush_record();
    return true;
}

// Releases every record lock and semaphore of the table held by this process.
void release_table(const char* alias) {
    if (db::WorkArea* w = db::areas().find(alias)) {
        db::AreaGuard g(w->number());
        db::_db_unlock(0);
        db::semaf_f(true);
    }
}

// Locks, under its table's semaphore, every record of the list's scope in the current order that
// holds the number, recording each in the lock list. The scope holds only keys of the number; a
// record reached through it that holds another number already was changed and is passed over.
bool lock_scope(db::WorkArea& w, const char* baza, const std::string& cennik, db::WorkArea& b,
                double& position, double total) {
    db::AreaGuard g(w.number());
    const int i_cennik = db::field_at(w, "cennik"), i_zaklad = db::field_at(w, "zaklad");
    const std::string zaklad = suite::zaklad();
    for (w.go_top(); !w.eof(); w.skip(1)) {
        if (w.get(i_cennik).str() != cennik || w.get(i_zaklad).str() != zaklad) continue;
        tk::goprogres(++position, total);
        tk::daj_wzorzec(Value("Rekord: " + str(w.recno(), 7, 0)),
                        Value(std::string("Baza ") + baza));
        if (!db::semaf_t(true) || !db::_rec_lock() || !record_lock(b, baza, w.recno()))
            return false;
    }
    return true;
}

}  // namespace

std::string czmplik() {
    return "ZMC" + strtran(suite::przeds(), " ", "_") + suite::zaklad() + ".INF";
}

std::string czmplik_path() {
    return suite::przeds_path(suite::przeds()) + czmplik();
}

bool blok_cennik(const std::string& cennik, bool blok_sem, bool odtwarzanie) {
    db::WorkArea& cn = open_area("cennik");
    db::WorkArea& ct = open_area("cen_tow");
    db::WorkArea& ck = open_area("cenkontr");
    const std::string zaklad = suite::zaklad();
    Value saved;
    db::zap_obszar(saved, "CENNIK", 1);
    const bool present = cn.seek(Value(zaklad + cennik));
    if (!present && !odtwarzanie) {
        list_missing(cennik);
        db::odtw_obszar(saved);
        return false;
    }
    auto refuse = [&] {
        db::odtw_obszar(saved);
        tk::kom3(Value(kNotCompleted), 0, 0, 3);
        return false;
    };
    double total = present ? 1 : 0, position = 0;
    bool sem_taken = false;
    if (present) {
        db::AreaGuard g(cn.number());
        if (blok_sem) {
            if (!db::semaf_t(true)) return refuse();
            sem_taken = true;
        }
        if (!db::_rec_lock()) {
            if (sem_taken) db::semaf_f(true);
            return refuse();
        }
    }
    auto release_list = [&] {
        if (!present) return;
        db::AreaGuard g(cn.number());
        db::_db_unlock(1);
        if (sem_taken) db::semaf_f(true);
    };
    if (!zr_b_blokad(Value(lock_list_name()))) {
        release_list();
        return refuse();
    }
    db::WorkArea& b = open_area("blokady");
    b.set_order("dwa");
    if (present && !record_lock(b, "CENNIK", cn.recno())) {
        drop_lock_list(lock_list_name());
        release_list();
        return refuse();
    }
    db::zap_obszar(saved, "CEN_TOW", 1);
    db::zap_obszar(saved, "CENKONTR", 3);
    const Value scope(text::_pl(zaklad + cennik));
    Value ct_top = db::cmx_set_scope(ct, 0, scope), ct_bottom = db::cmx_set_scope(ct, 1, scope);
    Value ck_top = db::cmx_set_scope(ck, 0, scope), ck_bottom = db::cmx_set_scope(ck, 1, scope);
    total += static_cast<double>(db::cmx_key_count(ct) + db::cmx_key_count(ck));
    Value note = tk::kom4(Value("blokowanie baz z cennikiem..."));
    Value bar = tk::initprogres();
    bool result = lock_scope(ct, "CEN_TOW", cennik, b, position, total) &&
                  lock_scope(ck, "CENKONTR", cennik, b, position, total);
    if (result) tk::goprogres(total, total);
    db::cmx_set_scope(ct, 0, ct_top);
    db::cmx_set_scope(ct, 1, ct_bottom);
    db::cmx_set_scope(ck, 0, ck_top);
    db::cmx_set_scope(ck, 1, ck_bottom);
    tk::zwin(bar);
    tk::zwin(note);
    if (!result) {
        release_table("cen_tow");
        release_table("cennik");
        release_table("cenkontr");
        drop_lock_list(lock_list_name());
    }
    db::odtw_obszar(saved);
    return result;
}

bool zm_cennik0(const std::string& nowy, bool& byla_zmiana, bool jest_plik,
                const std::string& nazwa) {
    byla_zmiana = false;
    db::WorkArea& b = open_area("blokady");
    const int i_baza = db::field_at(b, "baza"), i_rekord = db::field_at(b, "rekord");
    // The tables named in the list, whose locks and semaphores are released at the end.
    std::vector<std::string> tables;
    b.set_order("jeden");
    for (b.go_top(); !b.eof(); b.skip(1)) {
        const std::string baza = alltrim(b.get(i_baza).str());
        if (std::find(tables.begin(), tables.end(), baza) == tables.end()) tables.push_back(baza);
    }
    const double total = static_cast<double>(db::cmx_key_count(b));
    double position = 0;
    bool result = true;
    Value note = tk::kom4(Value("zmiana numeru cennika..."));
    Value bar = tk::initprogres();
    const std::string file = czmplik_path();
    b.go_bottom();
    while (!b.eof() && !b.bof()) {
        const std::string baza = alltrim(b.get(i_baza).str());
        const auto rekord = static_cast<uint32_t>(b.get(i_rekord).num());
        tk::goprogres(++position, total);
        tk::daj_wzorzec(Value("Rekord: " + str(rekord, 7, 0)), Value("Baza: " + baza));
        db::WorkArea& w = open_area(lower_ascii(baza).c_str());
        w.go_to(rekord);
        if (!jest_plik) {
            const std::vector<std::string> lines{
                "Przedsiebiorstwo: \"" + suite::przeds() + "\"",
                "Zaklad: \"" + suite::zaklad() + "\"",
                "",
                "Zmiana numeru cennika: " + nazwa,
                "Stary numer cennika= \"" + db::field_text(w, "cennik") + "\"",
                "Nowy numer cennika= \"" + nowy + "\""};
            if (!fs::array2file(file, lines)) {
                tk::kom3(Value::array({Value("Nie zal`ox`ony plik ochrony zmiany numeru cennika: " +
                                             czmplik()),
                                       Value("Dalsza operacja niemox`liwa !")}),
                         0, 0, 3);
                result = false;
                break;
            }
            jest_plik = true;
        }
        db::put_field(w, "cennik", Value(nowy));
        w.table().flush_record();
        byla_zmiana = true;
        b.skip(-1);
    }
    if (result && jest_plik) fs::ferase(file);
    for (const std::string& t : tables) release_table(lower_ascii(t).c_str());
    drop_lock_list(lock_list_name());
    tk::zwin(bar);
    tk::zwin(note);
    return result;
}

bool zm_cennika(const std::string& stary, const std::string& nowy, bool& zwrot, bool blok_sem,
                bool jest_plik) {
    zwrot = false;
    db::WorkArea& cn = open_area("cennik");
    Value saved;
    db::zap_obszar(saved, "CENNIK", 1);
    const bool found = cn.seek(Value(suite::zaklad() + stary));
    if (!found && !jest_plik) {
        list_missing(stary);
        db::odtw_obszar(saved);
        return false;
    }
    const std::string nazwa = found ? db::field_text(cn, "nazwa") : std::string();
    bool changed = false;
    if (blok_cennik(stary, blok_sem, jest_plik))
        zwrot = zm_cennik0(nowy, changed, jest_plik, nazwa);
    db::odtw_obszar(saved);
    return changed;
}

bool okoldzmce() {
    const std::string file = czmplik_path();
    if (!fs::file(file)) return true;
    const std::vector<std::string> lines = fs::file2array(file);
    auto quoted = [&](size_t n) {
        return n <= lines.size() ? token(lines[n - 1], "\"", 2) : std::string();
    };
    if (alltrim(quoted(1)) != alltrim(suite::przeds()) ||
        alltrim(quoted(2)) != alltrim(suite::zaklad())) {
        tk::kom3(Value::array({Value("Plik: \"" + czmplik() + "\" zawiera numer zakl`adu lub"),
                               Value("przedsie`biorstwa niezgodny z nazwa` pliku !"),
                               Value("Dalsza praca programu jest niemox`liwa,"),
                               Value("ze wzgle`du na niedkon`czona` zmiane` numeru cennika."),
                               Value("Skontaktuj sie` z producentem oprogramowania.")}),
                 0, 0, 5);
        return false;
    }
    // A file cut short names no numbers: nothing can be completed from it.
    if (alltrim(quoted(5)).empty() || alltrim(quoted(6)).empty()) {
        tk::kom3(Value::array({Value("Plik: \"" + czmplik() + "\" jest uszkodzony !"),
                               Value("Skontaktuj sie` z producentem oprogramowania.")}),
                 0, 0, 5);
        return false;
    }
    const std::string stary = list_number(val(quoted(5)));
    const std::string nowy = list_number(val(quoted(6)));
    bool result = true;
    zm_cennika(stary, nowy, result, true, true);
    return result;
}

}  // namespace goods::pricelists
