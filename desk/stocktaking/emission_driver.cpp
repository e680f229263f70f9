// The menu routine that closes a stocktaking: the statement of its differences printed (by
// document or by stock records), then, for a stocktaking not emitted yet, the stock set to the
// counted quantities under the stocktaking's locks, and the transfer to finance-accounting.
#include "desk/stocktaking/stocktaking_internal.h"
#include "documents/documents.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/operators.h"
#include "platform/suite/posting/posting.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/table_messages.h"
#include "platform/toolkit/windows.h"
#include "posting/posting.h"
#include "sales/sales.h"
#include "stock/journal/journal.h"
#include "stock/stock.h"

using namespace platform;

namespace stock {

namespace inw = stocktaking_detail;

namespace {

// The zeroing question's answer: 1 yes, 2 no, 0 give up.
int zeroing_question(const Value& lines) {
    tk::StatlineGuard help("Rezygnacja/Esc - rezygnacja z aktualizacji");
    // Only the third answer is translated. A 0 from the question passes through unchanged and also
    // means giving up, so callers need to test just for 0.
    int a = tk::_alert(Value("Czy przeprowadzic` operacje` zerowania ?"),
                       Value::array({Value("Tak"), Value("Nie"), Value("Rezygnacja")}), 2, Value(),
                       lines);
    return a == 3 ? 0 : a;
}

// Sends the stocktaking to finance-accounting if the settings allow it. With sp_fk equal to 1 it
// goes without asking, otherwise the operator confirms. A missing semaphore or table set ends the
// transfer quietly, with nothing sent.
void finance_transfer(db::WorkArea& n) {
    const int sp_fk = static_cast<int>(memvar::num("sp_fk"));
    const int sp_fktowar = static_cast<int>(memvar::num("sp_fktowar"));
    if (!(memvar::log("_wrk_fk") && memvar::log("p_fk"))) return;
    if (!(sp_fk == 1 || sp_fk == 2 || memvar::log("sp_dodfk"))) return;
    if (sp_fk != 1 && !tk::decyzja(true, Value("Czy przesl`ac` dane do FK ?"))) return;
    db::AreaGuard g(n.number());
    db::SemaphoreHold semaphore;
    if (!semaphore) return;
    if (!db::_open_set("KONTRAHE | OPIS | ZAKLAD | GRUPY | GRKONTA | MATGRUPY | MATKONTA",
                       "SSSSSSS"))
        return;
    // Declared after the semaphore, so the tables are closed before the semaphore is given back,
    // on every way out.
    struct CloseSet {
        ~CloseSet() { db::_close_set("KONTRAHE"); }
    } close_set;
    memvar::PrivateScope scope;
    for (const char* v : {"_global_wart", "_global_sp", "_rozn_nadw", "_rozn_nied"})
        scope.declare(v, Value(0.0));
    bool lEfkowac = true;
    Value acKwoty = Value::array();
    db::areas().select_area(n.number());
    // The value of sp_fktowar picks the preparation: 1 runs inwentfk, 3 runs przygktow, 2 runs
    // both in this order. The second also needs sp_fk to be 1 or 2, and is not started if the
    // first returned false.
    if (sp_fktowar == 1 || sp_fktowar == 2) lEfkowac = suite::inwentfk();
    if (lEfkowac && (sp_fktowar == 2 || sp_fktowar == 3) && (sp_fk == 1 || sp_fk == 2)) {
        const Value* op = memvar::find("operacja");
        const bool zakup = op && op->is_char() && contains(op->str(), "45a5b5c");
        lEfkowac = posting::przygktow(zakup ? "z" : "w", acKwoty);
    }
    db::areas().select_area(n.number());
    // The record lock is tried only after successful preparation, so a refused one leaves no lock
    // behind. It covers the sending and is given back at once.
    if (lEfkowac && db::_rec_lock()) {
        inw::send_to_fk(n, acKwoty);
        db::_db_unlock(0);
    }
    // Depends on the settings alone, so it also runs when the preparation failed or the header
    // could not be locked.
    if ((sp_fktowar == 3 || sp_fktowar == 2) && (sp_fk == 1 || sp_fk == 2))
        suite::zamkzestkwot(acKwoty);
}

}  // namespace

// A character argument asks for the printout only: no locks, no stock update and no transfer. With
// any other value the run goes on to those steps for a stocktaking that is not emitted yet.
void druk_inw(const Value& rodz_wydr) {
    const bool print_only = rodz_wydr.is_char();
    const int area = db::areas().current_area();
    // Declared first and so destroyed last: the caller's area is selected again after the tables
    // opened here have been closed.
    struct Restore {
        int area;
        ~Restore() { db::areas().select_area(area); }
    } restore{area};
    memvar::PrivateScope scope;
    scope.declare("_dokument", Value());
    scope.declare("dev_tytul", Value::array(4));
    scope.declare("dac_stronke", Value(true));
    scope.declare("zn_pp", Value(""));
    if (suite::blokada_kom(2)) return;
    if (!documents::czy_sa_doki()) return;
    if (!db::_open_set("WALUTY", "S")) return;
    bool jest_baza_roznic = false;
    // Holds a pointer because the difference table is built later, at one of two places or not at
    // all. It is closed only if the flag says that it was built.
    struct End {
        bool* built;
        ~End() {
            if (*built) sales::zamknij_tymczas();
            db::_close_only("WALUTY");
        }
    } end{&jest_baza_roznic};
    std::string zn_pp = memvar::log("p_graf") ? std::string(1, '\xB3') : "|";
    if (!memvar::log("sp_waski")) zn_pp = memvar::text("zn_pion");
    memvar::assign("zn_pp", Value(zn_pp));
    const std::string kind = inw::choose_kind(10, 15);
    memvar::assign("_dokument", Value(kind));
    if (kind == "???") return;
    // Only 1 lets the run go on. For -1 the operator is told that there is no stocktaking of this
    // kind; other values leave without a message.
    const int steruj = jaka_inw(kind, false, 2);
    if (steruj != 1) {
        if (steruj == -1)
            tk::kom3(Value("Brak inwentaryzacji wg dokumentu: " + kind + " !"), 0, 0, 3);
        return;
    }
    db::WorkArea& n = inw::table("naglowek");
    const uint32_t header = n.recno();
    const int czyem_inna = tk::_alert(
        Value("Zestawienie ro`x`nic drukowac` wedl`ug:"),
        Value::array({Value("Dokumentu"), Value("Stano`w magazynowych")}), 1, Value(true));
    if (_rodz_cen() == "-1") return;
    // True while the stocktaking is not emitted. It returns to the header and reads the field anew
    // each time, so it also leaves naglowek correctly placed for the code that follows.
    auto czy_nic = [&] {
        n.go_to(header);
        return db::field_value(n, "czy_nic").as_log();
    };
    StocktakingLocks locks;
    bool blokada_ok = false;
    // In a statement by document the locks are taken before printing, and the same difference
    // table later serves the update, so the stock cannot move between the two. Without the locks
    // the printout is still possible, but the update is not.
    if (czyem_inna == 1 && !print_only) {
        if (czy_nic()) blokada_ok = blokuj_inwent(locks);
        if (!blokada_ok && czy_nic() &&
            !tk::decyzja(
                false, Value("Czy mimo to sporza`dzic` wydruk ro`x`nic inwentaryzacyjnych ?"), 0, 0,
                Value::array({Value("Brak blokady baz uniemox`liwi aktualizacje`"),
                              Value("stano`w magazynowych !")})))
            return;
    }
    // The printout.
    // The device chosen once (our DEV and WYB_URZ are the same choice).
    memvar::assign("urzadzenie", Value(0.0));
    memvar::assign("dev_left", memvar::value("sp_lmargin"));
    Value okno_progr;
    try {
        n.go_to(header);
        if (tk::wyb_urz("Zestawienie ro`x`nic " + alltrim(db::field_text(n, "nr_dowodu"))) !=
                tk::Device::None &&
            tk::dev_open()) {
            okno_progr = tk::initprogres();
            if (czyem_inna == 2) {
                _drukow_(db::field_text(n, "odnosnik"), rodz_wydr);
            } else {
                // If the table could not be built or the attempt broke off, the flag stays false,
                // and the update by document is not offered.
                jest_baza_roznic = baza_roznic(db::field_text(n, "odnosnik"));
                n.go_to(header);
                if (jest_baza_roznic) _druk_new(rodz_wydr);
            }
        }
    } catch (const std::exception& e) {
        // A printout broken off: the run goes on after it.
        if (*e.what()) tk::kom3(Value(tk::failure_text(e)), 0, 0, 5);
    }
    // Stands outside the try block, so the progress window and the device are closed after a
    // broken printout as well.
    if (!okno_progr.is_nil()) tk::zwin(okno_progr);
    if (tk::dev_is_open()) tk::dev_close();
    if ((czyem_inna == 1 && !blokada_ok) || !czy_nic()) return;
    // The stock update.
    if (!print_only && czy_nic() && (czyem_inna != 1 || (blokada_ok && jest_baza_roznic)) &&
        memvar::num("urzadzenie") != 0 &&
        tk::decyzja(false,
                    Value("Czy aktualizowac` stany magazynowe na podstawie spisu z natury ?"))) {
        const bool ceny = memvar::log("sp_ceny");
        // Starts as 2, the answer no. For an export stocktaking the question is not asked and this
        // value remains, so goods not included are not zeroed.
        int czy_zerowac = 2;
        std::string magi;
        if (!db::field_value(n, "eksport").as_log()) {
            czy_zerowac = zeroing_question(Value::array(
                {Value(ceny ? "Procedura ma mox`liwosc zerowania stano`w magazynowych"
                            : "Procedura ma mox`liwos`c` zerowania ilos`ci syntetycznych i "
                              "analitycznych"),
                 Value("dla towaro`w nie uje`tych w dokumencie inwentaryzacji !")}));
            if (czy_zerowac == 1) {
                Value okienko =
                    tk::kom5(Value("Wybierz magazyny, w kto`rych zerujesz stany"), 5, 0);
                bool given_up = false;
                magi = suite::wyb_mag_oznacz(&given_up);
                tk::zwin(okienko);
                // Leaving the choice gives up the update: it would zero every warehouse.
                if (given_up) czy_zerowac = 0;
            }
        }
        // Stays 0 if the first question was given up, which skips the second one. The update needs
        // both answers to be nonzero: yes and no both go on, giving up either stops it.
        int zerow_ujete = 0;
        if (czy_zerowac != 0)
            zerow_ujete = zeroing_question(Value::array(
                {Value("Procedura przed aktualizacja` stano`w magazynowych"),
                 Value(ceny ? "ma mox`liwosc zerowania stano`w magazynowych"
                            : "ma mox`liwosc zerowania ilos`ci syntetycznych i analitycznych"),
                 Value("dla towaro`w uje`tych w dokumencie inwentaryzacji !")}));
        if (czy_zerowac != 0 && zerow_ujete != 0) {
            n.go_to(header);
            if (czyem_inna == 2) {
                blokada_ok = blokuj_inwent(locks);
                // The questions stood with nothing locked (the lock question too, the header's
                // semaphore given back): another station may have emitted the document
                // meanwhile, and its stock, moved since, is not set to the count again.
                if (blokada_ok && !czy_nic()) {
                    locks.release();
                    blokada_ok = false;
                    tk::kom3(Value::array({Value("Emisja ro`x`nic dla wybranego dokumentu"),
                                           Value("zostal`a przeprowadzona na innym stanowisku."),
                                           Value("Stany magazynowe pozostal`y bez zmian.")}),
                             0, 0, 3);
                }
                if (blokada_ok) {
                    // Built only now that the locks are held, so the old quantities compared with
                    // the count are those that the update will replace.
                    jest_baza_roznic = baza_roznic(db::field_text(n, "odnosnik"));
                    // Building the table may move naglowek, and akt_stany reads the document's
                    // number and settings from the record on which it stands.
                    n.go_to(header);
                }
            }
            if (blokada_ok && jest_baza_roznic) akt_stany(magi, czy_zerowac == 1, zerow_ujete == 1);
        }
    }
    // The stocktaking's locks go before the transfer, which takes its own semaphore and record
    // lock on the same header.
    locks.release();
    n.go_to(header);
    if (!print_only) finance_transfer(n);
}

namespace {
const expr::Registrar reg_druk_inw("DRUK_INW", [](expr::Args& a) {
    // A call without an argument passes an empty value, which is not a character one, and so gives
    // the full run.
    druk_inw(a.size() > 0 ? a[0] : Value());
    return Value();
});
}  // namespace

}  // namespace stock
