// The choice of a stocktaking document of a kind, and the cancellation of an emission: the
// difference records of the chosen stocktaking deleted, their stock effect reversed on request,
// the header marked not emitted, all in the deletion's one journal replay.
#include "desk/deletion/deletion.h"
#include "documents/documents.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/raport.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "stock/journal/journal.h"
#include "stock/stock.h"
#include "desk/stocktaking/stocktaking_internal.h"

using namespace platform;

namespace stock {

namespace inw = stocktaking_detail;

namespace stocktaking_detail {

std::string choose_kind(int row, int col) {
    db::WorkArea* b = db::areas().find("baza_dok");
    if (!b) return "???";
    db::AreaGuard g(b->number());
    // The filter goes to the selected area, which is why baza_dok is selected first. go_top then
    // moves off a record the filter hides, and the filter is removed before the guard gives the
    // former area back.
    db::cmfilter(std::string_view(kKindFilter));
    b->go_top();
    std::string kind = suite::daj_dokum(row, col, "");
    db::cmfilter(std::nullopt);
    return kind;
}

}  // namespace stocktaking_detail

// Returns -1 when no header matches, 0 when the operator leaves the menu, and 1 with naglowek
// standing on the chosen header. The seek uses the order the caller has set, which must begin with
// branch and document kind. jaki_stat changes only the help text.
int jaka_inw(const std::string& dok, bool czy_lp, int jaki_stat) {
    db::WorkArea& n = inw::table("naglowek");
    const uint32_t rek = n.recno();
    std::vector<std::string> t_inw;
    std::vector<uint32_t> r_inw;
    const std::string key = suite::branch_key() + dok;
    const std::string sep = std::string("  ") + "\xB3" + "  ";
    for (bool f = n.seek(Value(key)); f && !n.eof(); n.skip(1)) {
        if (db::field_text(n, "przeds") + db::field_text(n, "zaklad") + db::field_text(n, "dokument") !=
            key)
            break;
        // With czy_lp set, only headers whose lp is zero are offered.
        if (czy_lp && db::field_num(n, "lp") != 0) continue;
        t_inw.push_back("  " + db::field_text(n, "dokument") + sep + db::field_text(n, "nr_dowodu") +
                        sep + dtoc(db::field_value(n, "data_dok").date()) + "  ");
        // Grows in step with t_inw, so a menu position can be turned back into a record number.
        r_inw.push_back(n.recno());
    }
    // The scan has moved the header table; going back here leaves the caller's record in place for
    // the results -1 and 0.
    n.go_to(rek);
    if (t_inw.empty()) return -1;
    const std::string old = tk::current_statline();
    tk::statline(jaki_stat == 1 ? "Enter-Potwierdzenie wyboru,Esc-Nowa inwentaryzacja"
                                : "Enter-Potwierdzenie wyboru,Esc-Rezygnacja");
    tk::MenuOptions o;
    o.top = 10;
    o.left = 0;
    o.title = "Wybierz numer dokumentu";
    const int co = tk::menu(t_inw, o);
    tk::statline(old);
    if (co == 0) return 0;
    // Menu positions count from 1: choice 1 takes r_inw[0].
    n.go_to(r_inw[static_cast<size_t>(co - 1)]);
    return 1;
}

// Sets way to 1 for deletion without the stock update, 2 for deletion with it, and 0 for
// resignation; the result is false only for 0.
bool sposob_akt(int& way) {
    way = tk::_alert(Value("Sposo`b kasowania:"),
                     Value::array({Value("Bez aktualizacji"), Value("Z aktualizacja`"),
                                   Value("Rezygnacja")}),
                     1, Value(),
                     Value::array({Value("Funkcja umox`liwia usuwanie emisji ro`x`nic"),
                                   Value("inwentaryzacyjnych z pozostawieniem inwentaryzacji.")}));
    if (way == 3) way = 0;
    return way != 0;
}

bool del_emisja() {
    db::WorkArea& n = inw::table("naglowek");
    // Puts the header table back on every way out, since jaka_inw leaves it on the chosen
    // document.
    db::KeepArea keep(&n, db::KeepArea::kAll);
    const std::string kind = inw::choose_kind(10, 15);
    if (kind == "???") return false;
    const int chosen = jaka_inw(kind, false, 2);
    if (chosen == -1) tk::kom3(Value("Brak inwentaryzacji wg dokumentu: " + kind + " !"), 0, 0, 3);
    if (chosen != 1) return false;
    // A header still marked czy_nic has no emission to cancel, so the operator is told before
    // being asked for a method.
    if (db::field_value(n, "czy_nic").as_log()) {
        tk::kom3(Value::array({Value("Nie przeprowadzono emisji ro`x`nic"),
                               Value("dla wybranego dokumentu!")}),
                 0, 0, 3);
        return false;
    }
    int way = 0;
    if (!sposob_akt(way)) return false;
    if (!db::_open_set("KNT_OPAK | ZAMOW", "SS")) return false;
    // Closes the set on every return below, the failed locking included.
    struct CloseSet {
        ~CloseSet() { db::_close_set("KNT_OPAK"); }
    } close_set;
    // The header's semaphore and record lock, and the file locks of the items and of stock:
    // the deletion's journal carries whole stock records, so nobody may change them between
    // the reading and the replay.
    StocktakingLocks locks;
    if (!blokuj_inwent(locks)) {
        tk::kom3(Value::array({Value("Dokument lub baza zwia`zana z nim jest w tej chwili"),
                               Value("ux`ywana na innym stanowisku.")}),
                 0, 0, 3);
        return false;
    }
    documents::DelDokOptions o;
    // The locks are already held from blokuj_inwent above, so del_dok is told not to take its own.
    o.czy_lock = false;
    o.belka = true;
    o.czy_komy = true;
    o.czy_rozn_inw = true;
    o.inw_nie_emitowany = true;
    std::string why;
    const std::string odn = db::field_text(n, "odnosnik");
    const uint32_t header = n.recno();
    const bool result = documents::del_dok(odn, way == 2, o, why);
    // The report below reads nr_dowodu from the current record, so the header is made current
    // again after the deletion.
    n.go_to(header);
    locks.release();
    fs::raport(6004, "Emisja rozn.: " + kind + " Nr " + alltrim(db::field_text(n, "nr_dowodu")) +
                         (way == 2 ? " z aktual." : " bez aktual.") + (result ? " OK !" : " Blad !"));
    // A failure that comes without a reason shows no box here, but it is still logged and returned
    // as false.
    if (!result && !why.empty()) tk::kom3(Value("Emisja nie usunie`ta: " + why), 0, 0, 3);
    return result;
}

namespace {
const expr::Registrar reg_del_emisja("DEL_EMISJA", [](expr::Args&) { return Value(del_emisja()); });
}  // namespace

}  // namespace stock
