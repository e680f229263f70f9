// The posting of a stocktaking: its value at purchase prices entered once into the book of
// revenue and expenses or the lump-sum register (the header's lp holds the entry), and the
// document passed to finance-accounting (do_fk), under the header's semaphore and record lock.
// Each ledger posting carries the stocktaking's reference, so a run killed after the entry was
// written and before the header was marked replaces that entry when it runs again.
#include "documents/book_posting.h"
#include "documents/documents.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/amounts.h"
#include "platform/suite/current.h"
#include "platform/suite/posting/posting.h"
#include "platform/suite/posting/posting_undo.h"
#include "platform/toolkit/messages.h"
#include "posting/posting.h"
#include "desk/stocktaking/stocktaking.h"
#include "desk/stocktaking/stocktaking_internal.h"
#include "warehouse/warehouse.h"

using namespace platform;

namespace stock {

namespace inw = stocktaking_detail;

namespace stocktaking_detail {

bool send_to_fk(db::WorkArea& n, const Value& acKwoty) {
    const int sp_fktowar = static_cast<int>(memvar::num("sp_fktowar"));
    memvar::PrivateScope scope;
    // The ledgers know a document's postings by its reference: posted again, it replaces them.
    scope.declare("_odnosnik", Value(db::field_text(n, "odnosnik")));
    const bool fk_open = suite::ini_fk(suite::przeds(), suite::zaklad());
    struct Release {
        bool open;
        ~Release() {
            if (open) suite::fk_release();
        }
    } release{fk_open};
    suite::FkPosting p;
    p.rodzaj.assign(1, 'S');
    p.kier.assign(1, 'w');
    p.kontrahent = db::field_text(n, "kontrahent");
    p.data = db::field_value(n, "data_dok").date();
    p.dokument = db::field_text(n, "dokument");
    p.nr_dowodu = db::field_text(n, "nr_dowodu");
    p.data_dok = db::field_value(n, "data_dok").date();
    p.ackwoty = acKwoty;
    p.kwoty_dok = sp_fktowar < 3;
    p.uwagi = memvar::text("_uwagi_fk");
    // The mark says the document is in finance-accounting: not when the transfer refused it.
    if (!suite::do_efki(p)) return false;
    db::put_field(n, "do_fk", Value(1.0));
    // Forced: the mark stands for a transfer already on the disk.
    n.table().flush(true);
    return true;
}

}  // namespace stocktaking_detail

namespace {

bool L(const char* name) { return memvar::log(name); }
double N(const char* name) { return memvar::num(name); }

// The book of revenue and expenses or the lump-sum register: the entry number, 0 when nothing
// was entered.
double post_value(db::WorkArea& n, double value) {
    const bool ksiega = L("_wrk_ksiega") && L("p_ksiega");
    memvar::PrivateScope scope;
    scope.declare("_odnosnik", Value(db::field_text(n, "odnosnik")));
    if (ksiega) {
        if (!db::_open_set("KSIEGA | ZAKLAD_S | KONTRAHE | OPIS | ZAKLAD | GRUPY | MATGRUPY",
                           "SSSSSSS"))
            return 0;
        struct Close {
            ~Close() { db::_close_set("KSIEGA"); }
        } close;
        documents::BookPosting b;
        b.data = db::field_value(n, "data_dok");
        b.dok = Value(db::field_text(n, "dokument"));
        b.nr_dowodu = Value(db::field_text(n, "nr_dowodu"));
        b.kontrahent = Value(std::string(6, ' '));
        b.kol = Value(19.0);
        b.wart = Value(value);
        b.uwagi = Value(std::string(25, ' '));
        if (!documents::run_ksieguj(b) || value == 0) return 0;
        db::WorkArea* k = db::areas().find("ksiega");
        return k ? db::field_num(*k, "lp") : 0;
    }
    // The lump-sum register posts into its own tables, opened for the entry.
    if (!db::_open_set("RYCZALT | RYCZAL_S", "SS")) return 0;
    struct Close {
        ~Close() { db::_close_set("RYCZALT"); }
    } close;
    suite::LumpSumEntry e;
    e.data = Value(warehouse::data_wp_rycz(db::field_value(n, "data_dok").date()));
    e.opis = Value("");
    e.kw[0] = value;
    e.data_wpl = db::field_value(n, "data_dok");
    e.uwagi = Value(std::string(25, ' '));
    const double lp = suite::ryczaltuj(e);
    if (lp <= 0) return 0;
    tk::kom3(Value::array({Value("Przesl`ano do ryczaltu kwote`: " +
                                 transform(Value(value), memvar::text("pt_wart_s")) + " ."),
                           Value("Nr pozycji: " + alltrim(str(lp, 10)))}),
             0, 0, 3);
    return lp;
}

}  // namespace

bool inw_ksieg() {
    memvar::PrivateScope scope;
    for (const char* v : {"_global_wart", "_global_sp", "_rozn_nadw", "_rozn_nied"})
        scope.declare(v, Value(0.0));
    scope.declare("_uwagi_fk", Value(std::string(40, ' ')));
    const std::string kind = inw::choose_kind(10, 15);
    db::WorkArea& d = inw::table("dokument");
    db::KeepArea keep_d(&d, db::KeepArea::kOrderRecord);
    d.set_order(1);
    if (kind == "???") return false;
    db::WorkArea& n = inw::table("naglowek");
    const int chosen = jaka_inw(kind, false, 2);
    if (chosen == -1)
        tk::kom3(Value("Brak inwentaryzacji wg dokumentu: " + kind + " !"), 0, 0, 3);
    if (chosen != 1) return false;
    if (!d.seek(Value(suite::branch_key() + kind))) {
        tk::kom3(Value("Brak dokumentu o symbolu: " + kind + " !"), 0, 0, 3);
        return false;
    }
    const std::string ksiega_kind = db::field_text(d, "ksiega");
    db::AreaGuard g(n.number());
    db::SemaphoreHold semaphore;
    if (!semaphore) return false;
    if (!db::_rec_lock()) return false;
    struct Unlock {
        int area;
        ~Unlock() {
            db::AreaGuard g(area);
            db::_db_unlock(0);
        }
    } unlock{n.number()};
    if (!suite::inwentfk()) return false;
    const double value = suite::licz_zaokr(N("_global_wart"), N("sp_zaokr"));
    // The book or the lump-sum register, once.
    const bool ksiega = L("_wrk_ksiega") && L("p_ksiega");
    const bool ryczalt = L("_wrk_ryczalt") && L("p_ryczalt");
    const bool posted = db::field_num(n, "lp") != 0;
    bool entered = false, sent = false;
    if ((ryczalt || ksiega) && ksiega_kind != "0" && !posted) {
        const double s = N("sp_ksieg");
        const bool wanted =
            s == 1 || (s != 3 && tk::decyzja(false, Value(std::string("Czy zaksie`gowac` ") +
                                                           (ksiega ? "(ksie`ga prz.-roz.)"
                                                                   : "(ewidencja ryczal`tu)") +
                                                           " inwentaryzacje` ?")));
        if (wanted) {
            const double lp = post_value(n, value);
            suite::posting_point("stocktaking:entry");
            if (lp > 0) {
                db::put_field(n, "lp", Value(lp));
                n.table().flush(true);
                entered = true;
            }
        }
    }
    // Finance-accounting, posted or not before.
    const int sp_fk = static_cast<int>(N("sp_fk"));
    const int sp_fktowar = static_cast<int>(N("sp_fktowar"));
    if (L("_wrk_fk") && L("p_fk") && (sp_fk == 1 || sp_fk == 2 || L("sp_dodfk")) &&
        (sp_fk == 1 || tk::decyzja(true, Value("Czy przesl`ac` dane do FK ?")))) {
        if (db::_open_set("KONTRAHE | OPIS | ZAKLAD | GRUPY | GRKONTA | MATGRUPY | MATKONTA",
                          "SSSSSSS")) {
            struct Close {
                ~Close() { db::_close_set("KONTRAHE"); }
            } close;
            const bool split = (sp_fktowar == 2 || sp_fktowar == 3) && (sp_fk == 1 || sp_fk == 2);
            Value acKwoty = Value::array();
            bool go = true;
            if (split) {
                db::areas().select_area(n.number());
                go = posting::przygktow("w", acKwoty);
            }
            db::areas().select_area(n.number());
            if (go) sent = inw::send_to_fk(n, acKwoty);
            if (split) suite::zamkzestkwot(acKwoty);
        }
    }
    // The entry into the book or the lump-sum register says itself what it posted; the rest of
    // the run's outcome is said here, so the run never ends without a word.
    const std::string which = alltrim(db::field_text(n, "nr_dowodu"));
    if (sent) {
        tk::kom3(Value("Przesl`ano dane inwentaryzacji " + which + " do FK !"), 0, 0, 3);
    } else if (!entered) {
        Value lines = Value::array({Value("Nie zaksie`gowano inwentaryzacji " + which + " !")});
        if (posted)
            lines.arr().push_back(Value("Jest jux` zaksie`gowana, pozycja: " +
                                        alltrim(str(db::field_num(n, "lp"), 10, 0)) + " ."));
        else if (ksiega_kind == "0")
            lines.arr().push_back(Value("Dokumenty " + alltrim(kind) + " nie sa` ksie`gowane."));
        else if (!ksiega && !ryczalt)
            lines.arr().push_back(Value("Brak ksie`gi prz.-roz. i ewidencji ryczal`tu."));
        tk::kom3(lines, 0, 0, 3);
    }
    return false;
}

namespace {
const expr::Registrar reg_inw_ksieg("INW_KSIEG", [](expr::Args&) { return Value(inw_ksieg()); });
}  // namespace

}  // namespace stock
