// KAS_ZEROWE: deletes the analytic records whose quantity is 0, for the goods card under the
// cursor or for every card of the branch, always leaving at least one analytic record of each
// goods item and warehouse. Each deletion takes the record's lock and is logged (6014); a
// record another station holds is left and ends the run. Cards are never touched. A record
// from which a document being edited holds a taken-off quantity (zdjety) is not empty for that
// document and stays: its saving or abandoning books on it.
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/fs/raport.h"
#include "platform/suite/current.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"
#include "stock/records/fields.h"
#include "stock/records/records.h"

using namespace platform;

namespace stock {

using detail::Rec;

bool kas_zerowe(std::string_view /*_mm*/, int /*_mg*/) {
    db::WorkArea& w = stan_mag();
    Rec r(w);
    // The list's filter (goods in stock) hides the empty lots, its scopes the other cards: the
    // run sees the whole table, and the list gets both back.
    detail::WholeTable whole(w);
    db::KeepArea back(&w, db::KeepArea::kOrderRecord);
    w.set_order(kOrderGoodsWh);

    const int rodz_kas = tk::_alert(
        Value("Usuwanie zerowych rekordo`w analitycznych."),
        Value::array({Value("Wybrany towar"), Value("Wszystkie towary"), Value("Rezygnacja")}), 1);
    if (rodz_kas != 1 && rodz_kas != 2) return true;
    const bool all = rodz_kas == 2;

    db::AreaGuard selected(w.number());
    detail::DeletedHidden hidden;
    const std::string cards = text::_pl(suite::branch_key() + std::string(kCardFilt));
    double ile_rek = 0;
    tk::WindowGuard progress;
    if (all) {
        db::db_set_scope(w, 255, Value(cards));
        ile_rek = static_cast<double>(db::cmx_key_count(w));
        db::db_set_scope(w, 255, Value());
        progress.reset(tk::initprogres());
        w.seek(Value(cards));
    }
    tk::WindowGuard note(tk::kom4(Value("usuwanie zerowych rekordo`w analitycznych ...")));
    long ile_kas = 0;
    double num = 0;
    bool stop = false;
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    while (!w.eof() && r.text("przeds") == przeds && r.text("zaklad") == zaklad &&
           r.text("filt") == kCardFilt) {
        const uint32_t rek_synt = w.recno();
        const std::string material = r.text("material");
        const int magazyn = static_cast<int>(r.num("magazyn"));
        for (w.seek(Value(goods_wh_key(kAnalyticFilt, material, magazyn)));
             detail::is_record_of(r, kAnalyticFilt, material, magazyn); w.skip(1)) {
            if (!detail::empty_lot(r) || !jest_choc_jeden(material, magazyn)) continue;
            if (db::_rec_lock()) {
                // The lock read the record again: another station may have received stock.
                if (detail::empty_lot(r)) {
                    fs::raport(6014, "Mat.:" + alltrim(material) + "|" + str(magazyn, 3, 0) + "|" +
                                         alltrim(str(r.num("cena"), 13, 2)) + "|kas.zerow.");
                    w.delete_record();
                    w.table().flush_record();
                    ++ile_kas;
                }
                db::_db_unlock(0);
            } else {
                tk::kom3(
                    Value::array({Value("Towar: \"" + alltrim(material) + "\" , magazyn: \"" +
                                        alltrim(str(magazyn, 3, 0)) + "\" "),
                                  Value("nie zostal` skasowany z powodu blokady sieciowej !")}),
                    0, 0, 3);
                // The run ends after this goods item's analytic records; the keys typed
                // meanwhile are dropped, so nothing reaches the list that called.
                stop = true;
                term::clear_keyboard();
            }
        }
        if (!all) break;
        if (stop || tk::przerwanie()) {
            stop = true;
            break;
        }
        w.go_to(rek_synt);
        tk::goprogres(++num, ile_rek);
        w.skip(1);
    }
    db::_db_unlock(0);
    back.restore();
    // Closed in the reverse order of their opening, each putting back what it covered.
    note.close();
    progress.close();
    if (memvar::num("p_query") > 2) {
        const std::string n = std::to_string(ile_kas);
        if (stop)
            tk::kom3(Value::array(
                         {Value("Usuwanie zerowych stano`w zostal`o przerwane."),
                          Value("Liczba pozycji usunie`tych do momentu przerwania : " + n + " !")}),
                     0, 0, 3);
        else
            tk::kom3(Value::array({Value("Usuwanie zerowych stano`w zostal`o zakon`czone."),
                                   Value("Liczba pozycji usunie`tych : " + n + " !")}),
                     0, 0, 3);
    }
    return true;
}

}  // namespace stock
