// The Pepsi order archive: the orders of the branch whose delivery dates fall in a period moved
// from the register (PSI_NAGL, PSI_POZ) into the archive tables (AR_PSI_N, AR_PSI_P) of the
// Pepsi folder, and copied back from there. The archive tables are held alone by the run and
// the register tables are locked whole for it.
//
// An order that is being made into a document at another station (it holds the order's
// semaphore), or that a saved document names while its own link is still blank, is left where it
// is by both runs: its station finds it to write the link, and it never leaves without its link.
// The run's closing message names each order left so, with the reason.
//
// An order moves whole: its lines and header are copied first, and only when every copy is
// written are they taken out of the source; a copy that cannot be written takes back what was
// written for that order, so an order is never split between the register and the archive.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/pepsi/order_write.h"
#include "exchange/pepsi/pepsi.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/params.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

namespace exchange::pepsi {

using platform::Date;
using platform::Value;
namespace db = platform::db;
namespace tk = platform::tk;
namespace term = platform::term;
namespace memvar = platform::memvar;
namespace suite = platform::suite;

bool psi_arch_zrob(std::string& cSciezka) {
    cSciezka = psi_katalog();
    if (!platform::fs::isdir(cSciezka)) platform::fs::makedir(cSciezka);
    if (!platform::fs::isdir(cSciezka)) return false;
    return psi_cr_baza(cSciezka, false, Value("AR_PSI_N")) &&
           psi_cr_baza(cSciezka, false, Value("AR_PSI_P"));
}

Date daj_d_dom(std::string_view cAlias, bool lDataPocz) {
    db::WorkArea* w = db::areas().find(cAlias);
    if (!w) return Date{};
    db::KeepArea keep(w);
    w->set_order(2);
    if (!w->seek(Value(suite::zaklad()), false, !lDataPocz)) {
        if (lDataPocz) return Date{};
        return Date{};
    }
    return db::field_value(*w, "data_dost").date();
}

bool psi_period(Date& d_od, Date& d_do) {
    const Value before = term::k_set_zestaw(Value(38));
    Value od(d_od), dd(d_do);
    bool left;
    {
        tk::WindowGuard win(tk::_rozwin(-2, 11, 27, 14, 59, "Podaj okres", Value(38)));
        term::devpos(13, 29);
        term::devout("od:");
        term::devpos(13, 44);
        term::devout("do:");
        auto f1 = tk::Get::ref(13, 33, od, "d_od");
        f1->valid([&od](tk::Get&) { return !od.date().empty(); });
        auto f2 = tk::Get::ref(13, 48, dd, "d_do");
        f2->valid([&od, &dd](tk::Get&) { return !dd.date().empty() && !(dd.date() < od.date()); });
        tk::StatlineGuard help("Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja");
        tk::GetList list{f1, f2};
        tk::readmodal(list);
        left = term::lastkey() == term::K_ESC;
    }
    term::k_set_zestaw(before);
    if (left) return false;
    d_od = od.date();
    d_do = dd.date();
    return true;
}

namespace {

class WholeLock {
  public:
    explicit WholeLock(std::string_view alias) : w_(db::areas().find(alias)) {
        if (!w_) return;
        db::AreaGuard g(w_->number());
        held_ = db::_file_lock();
    }
    ~WholeLock() {
        if (!held_) return;
        db::AreaGuard g(w_->number());
        db::_db_unlock(0);
    }
    bool held() const { return held_; }

  private:
    db::WorkArea* w_;
    bool held_ = false;
};

// Opens the archive tables shared and locks each whole for the run; gives both back at the end
// of the scope. A station that only reads the archive (the route browser, a print looking up an
// order's kind) keeps it open meanwhile and goes on reading; a run at another station waits for
// the locks (the lock's own question). A table that cannot be opened is said.
class ArchiveOpen {
  public:
    explicit ArchiveOpen(const std::string& folder) {
        const std::string f = platform::fs::map_path(folder);
        n_ = open(f, "AR_PSI_N");
        p_ = n_ && open(f, "AR_PSI_P");
        if (!p_) return;
        ln_.emplace("ar_psi_n");
        if (ln_->held()) lp_.emplace("ar_psi_p");
    }
    ~ArchiveOpen() {
        lp_.reset();
        ln_.reset();
        if (p_) db::_close_local("AR_PSI_P");
        if (n_) db::_close_local("AR_PSI_N");
    }
    bool ok() const { return lp_ && lp_->held(); }

  private:
    static bool open(const std::string& f, const std::string& alias) {
        if (db::_open_local(f, alias + ".DBF", alias, "S")) return true;
        tk::kom3(Value::array({Value("Nie otwarto bazy " + alias + ".DBF"),
                               Value(db::last_table_error())}),
                 0, 0, 3);
        return false;
    }
    bool n_ = false, p_ = false;
    std::optional<WholeLock> ln_, lp_;
};

// The record of `from` written into `to` under its key (order 1): over the record there, or
// into a new one. Both kept in the undo list; false when no record can be added.
// `to` keeps its order: the register shows its orders in delivery-date order throughout.
bool copy_record(db::WorkArea& from, db::WorkArea& to, const std::string& key, OrderUndo& undo) {
    db::AreaGuard gf(from.number());
    const Value rec = db::read_rekord();
    db::AreaGuard gt(to.number());
    db::KeepArea keep(&to, db::KeepArea::kOrder);
    to.set_order(1);
    if (to.seek(Value(key))) {
        const bool locked = to.table().exclusive() || db::_rec_lock();
        if (!locked) return false;
        undo.changed(to, db::read_rekord());
    } else {
        if (!undo.append(to)) return false;
    }
    db::write_rekord(rec);
    return true;
}

// Why the register's order odn may not be taken out or written over: empty when it may. When the
// register holds it, its semaphore is taken into hold for the time of the order's run; it is not
// free when another station holds it (a document is being made from the order) or when a saved
// document names the order while the order's own link is still blank.
std::string register_order_busy(db::WorkArea& reg, const std::string& odn,
                                std::unique_ptr<db::SemaphoreHold>& hold) {
    db::AreaGuard g(reg.number());
    db::KeepArea keep(&reg, db::KeepArea::kOrderRecord);
    reg.set_order(1);
    if (!reg.seek(Value(suite::zaklad() + odn))) return "";
    hold = std::make_unique<db::SemaphoreHold>();
    if (!*hold) return "tworzony jest dokument na innym stanowisku";
    if (platform::alltrim(db::field_text(reg, "odn_vor")).empty() &&
        !document_of_order(odn).empty())
        return "zapisany z niego dokument nie jest jeszcze z nim powia`zany";
    return "";
}

// Moves (or copies) the orders of the period from one pair of tables to the other; false when
// an order could not be written whole (that order stays as it was, none after it is handled).
// Each order left where it was, because the register's order is busy, is named in `left` with
// the reason.
bool transfer(db::WorkArea& nagl, db::WorkArea& poz, db::WorkArea& to_nagl, db::WorkArea& to_poz,
              Date d_od, Date d_do, bool take_out, long* odn_max, std::vector<std::string>& left) {
    const std::string br = suite::zaklad();
    db::KeepArea keep_n(&nagl);
    db::KeepArea keep_p(&poz);
    nagl.set_order(2);
    poz.set_order(1);
    // The orders of the period first, as the scope holds them (a move takes them out).
    std::vector<uint32_t> orders;
    {
        db::cmx_set_scope(nagl, 0, Value(br + platform::dtos(d_od)));
        db::cmx_set_scope(nagl, 1, Value(br + platform::dtos(d_do)));
        for (nagl.go_top(); !nagl.eof(); nagl.skip(1)) orders.push_back(nagl.recno());
        db::cmx_set_scope(nagl, 0, Value());
        db::cmx_set_scope(nagl, 1, Value());
    }
    if (odn_max)
        for (uint32_t r : orders) {
            nagl.go_to(r);
            *odn_max = std::max(
                *odn_max, std::atol(platform::alltrim(db::field_text(nagl, "odnosnik")).c_str()));
        }
    const uint64_t total = orders.size();
    const Value bar = tk::initprogres();
    uint64_t done = 0;
    bool ok = true;
    db::WorkArea& reg = take_out ? nagl : to_nagl;
    for (uint32_t r : orders) {
        nagl.go_to(r);
        const std::string odn = db::field_text(nagl, "odnosnik");
        std::unique_ptr<db::SemaphoreHold> hold;
        if (const std::string busy = register_order_busy(reg, odn, hold); !busy.empty()) {
            left.push_back("odnos`nik " + platform::alltrim(odn) + ": " + busy);
            tk::goprogres(static_cast<double>(++done), static_cast<double>(total));
            continue;
        }
        nagl.go_to(r);
        OrderUndo undo;
        std::vector<uint32_t> lines;
        for (bool f = poz.seek(Value(br + odn)); f && !poz.eof(); poz.skip(1)) {
            if (db::field_text(poz, "zaklad") != br || db::field_text(poz, "odnosnik") != odn)
                break;
            lines.push_back(poz.recno());
        }
        for (uint32_t l : lines) {
            poz.go_to(l);
            if (!copy_record(poz, to_poz, br + odn + db::field_text(poz, "nr_poz"), undo))
                ok = false;
            if (!ok) break;
        }
        nagl.go_to(r);
        if (ok && !copy_record(nagl, to_nagl, br + odn, undo)) ok = false;
        if (!ok) {
            undo.take_back();
            break;
        }
        try {
            if (take_out) {
                for (uint32_t l : lines) {
                    poz.go_to(l);
                    undo.deleting(poz);
                    poz.delete_record();
                }
                nagl.go_to(r);
                undo.deleting(nagl);
                nagl.delete_record();
            }
            ok = undo.commit();
        } catch (const std::exception&) {
            ok = false;
        }
        if (!ok) {
            undo.take_back();
            break;
        }
        tk::goprogres(static_cast<double>(++done), static_cast<double>(total));
    }
    tk::zwin(bar);
    db::flush_all();
    return ok;
}

// The run's closing message: the period, whether its orders went, and the orders left where
// they were with the reason of each (the first ones, and how many more).
void tell_period(Date d_od, Date d_do, bool ok, const char* what, const char* left_heading,
                 const std::vector<std::string>& left) {
    platform::Array lines = {
        Value("Dokumenty z okresu: " + platform::dtoc(d_od) + " - " + platform::dtoc(d_do)),
        Value(std::string(ok ? "" : "nie ") + what)};
    if (!left.empty()) {
        constexpr size_t kShown = 8;
        lines.emplace_back(left_heading);
        for (size_t i = 0; i < left.size() && i < kShown; ++i) lines.emplace_back(left[i]);
        if (left.size() > kShown)
            lines.emplace_back("oraz " + std::to_string(left.size() - kShown) + " innych");
    }
    tk::kom3(Value::array(lines), 0, 0, 3);
}

}  // namespace

bool doki2arch() {
    Date d_od = daj_d_dom("PSI_NAGL", true);
    Date d_do = daj_d_dom("PSI_NAGL", false);
    if (!d_do.empty()) d_do.jd -= 1;
    if (!tk::decyzja(true, Value("Chcesz przenies`c` zamo`wienia pepsi do archiwum?")))
        return false;
    if (d_do < d_od) d_do = d_od;
    if (!psi_period(d_od, d_do)) return false;
    const Value note = tk::kom4(Value("przenoszenie dokumento`w do archiwum... "));
    bool ok = false;
    bool ran = false;               // the register was locked: the run's closing message is due
    std::string unsaved;            // the parameter file the highest reference did not reach
    std::vector<std::string> left;  // the orders that stay in the register, with the reason
    std::string folder;
    if (psi_arch_zrob(folder)) {
        ArchiveOpen archive(folder);
        if (archive.ok()) {
            WholeLock ln("psi_nagl");
            WholeLock lp(ln.held() ? "psi_poz" : "");
            if (ln.held() && lp.held()) {
                ran = true;
                // An order this station was moving when it died is put back first.
                recover_order_journal();
                const Value kept = memvar::get("sp_psi_odn");
                long odn_max = archived_reference();
                const long before = odn_max;
                db::WorkArea& n = *db::areas().find("psi_nagl");
                db::WorkArea& p = *db::areas().find("psi_poz");
                db::WorkArea& an = *db::areas().find("ar_psi_n");
                db::WorkArea& ap = *db::areas().find("ar_psi_p");
                // The highest reference moved is kept before any order moves.
                {
                    db::KeepArea keep(&n);
                    n.set_order(2);
                    db::cmx_set_scope(n, 0, Value(suite::zaklad() + platform::dtos(d_od)));
                    db::cmx_set_scope(n, 1, Value(suite::zaklad() + platform::dtos(d_do)));
                    for (n.go_top(); !n.eof(); n.skip(1))
                        odn_max = std::max(
                            odn_max,
                            std::atol(platform::alltrim(db::field_text(n, "odnosnik")).c_str()));
                    db::cmx_set_scope(n, 0, Value());
                    db::cmx_set_scope(n, 1, Value());
                }
                bool saved = true;
                if (odn_max > before) {
                    memvar::assign("sp_psi_odn", Value(platform::padl(std::to_string(odn_max), 6)));
                    const std::string file =
                        suite::parameter_file(suite::przeds(), suite::zaklad());
                    if (!suite::save_sp_changes(file)) {
                        // Orders moved out without their references kept in the file would let
                        // a new order of the branch take one of them again: none moves.
                        memvar::assign("sp_psi_odn", kept);
                        unsaved = file;
                        saved = false;
                    }
                }
                if (saved) ok = transfer(n, p, an, ap, d_od, d_do, true, nullptr, left);
            }
        }
    }
    // Told once the register is unlocked and the archive closed.
    if (!unsaved.empty())
        tk::kom3(Value::array({Value("Nie zapisano ustawien`"), Value(unsaved)}), 0, 0, 3);
    if (ran)
        tell_period(d_od, d_do, ok, "zostal`y przeniesione do archiwum!",
                    "Pozostawiono w rejestrze zamo`wienia Pepsi:", left);
    tk::zwin(note);
    return ok;
}

bool arch2doki() {
    std::string folder = psi_katalog();
    if (!tk::decyzja(true, Value("Chcesz odtworzyc` zamo`wienia pepsi z archiwum?"))) return false;
    const std::string native = platform::fs::map_path(folder);
    if (platform::fs::find_in_folder(native, "AR_PSI_N.dbf").empty() ||
        platform::fs::find_in_folder(native, "AR_PSI_P.dbf").empty()) {
        tk::kom3(Value("Brak baz archiwalnych!"), 0, 0, 3);
        return false;
    }
    if (!psi_arch_zrob(folder)) return false;
    ArchiveOpen archive(folder);
    if (!archive.ok()) return false;
    Date d_od = daj_d_dom("AR_PSI_N", true);
    Date d_do = daj_d_dom("AR_PSI_N", false);
    if (!psi_period(d_od, d_do)) return false;
    const Value note = tk::kom4(Value("kopiowanie dokumento`w z archiwum... "));
    bool ok = false;
    bool ran = false;
    std::vector<std::string> left;  // the register's orders not written over, with the reason
    {
        WholeLock ln("psi_nagl");
        WholeLock lp(ln.held() ? "psi_poz" : "");
        if (ln.held() && lp.held()) {
            ran = true;
            recover_order_journal();
            ok = transfer(*db::areas().find("ar_psi_n"), *db::areas().find("ar_psi_p"),
                          *db::areas().find("psi_nagl"), *db::areas().find("psi_poz"), d_od, d_do,
                          false, nullptr, left);
        }
    }
    // Told once the register is unlocked.
    if (ran)
        tell_period(d_od, d_do, ok, "zostal`y skopiowane z archiwum!",
                    "Nie skopiowano zamo`wien` Pepsi:", left);
    tk::zwin(note);
    return ok;
}

}  // namespace exchange::pepsi
