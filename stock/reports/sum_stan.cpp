// SUM_STAN: recomputes the on-hand quantity of goods cards (register with price history) as the
// sum of their analytic records, for one card (goods code and warehouse) or for every card of
// the branch.
//
// Invariants: the whole STAN_MAG table is locked from before the first change to after the
// last, so another station never sees a card half summed; each corrected card is written at
// once and logged before (" przed ") and after (" po "). An analytic record priced 0 that holds
// no quantity is removed on the way (a receipt at price 0 is a lot like any other: one holding a
// quantity is kept and summed), and, when the operator agrees, empty ones while the goods item
// keeps another record in that warehouse; every removal is logged (6014). Reserved and
// taken-off quantities and values are not touched.
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/fs/raport.h"
#include "platform/suite/current.h"
#include "platform/suite/operators.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"
#include "stock/records/fields.h"
#include "stock/records/records.h"
#include "stock/reports/reports.h"
#include "stock/stock.h"

using namespace platform;

namespace stock {

using detail::Rec;

namespace {

// The 6011 line of a card's quantity before or after the correction.
void log_quantity(const std::string& material, const std::string& magazyn, const char* when,
                  double ilosc) {
    fs::raport(6011, material + " " + magazyn + when + alltrim(str(ilosc, 13, 5)));
}

}  // namespace

void sum_stan(const std::string& _material, const std::string& _magazyn) {
    db::AreaGuard caller(db::areas().current_area());
    if (suite::blokada(3)) return;
    if (!price_history()) {
        tk::kom3(Value::array({Value("Opcja \"Sumowania stano`w\" dotyczy tylko ux`ytkowniko`w"),
                               Value("wykorzystuja`cych \"historie` cen\" !")}),
                 0, 0, 3);
        return;
    }
    const bool one = !_material.empty();
    const std::string trimmed = alltrim(_material);
    if (!tk::decyzja(false, Value("Dokonac` sumowania stano`w magazynowych " +
                                  (one ? "dla przedmiotu " + trimmed + " ?" : std::string("?")))))
        return;
    const bool kasuj_zerowe = tk::decyzja(
        false, Value("Czy kasowac` rekordy analityczne z zerowa` ilos`cia` ?"), 0, 0,
        Value::array({Value("Usuwanie zerowego rekordu analitycznego"),
                      Value("Usunie`ta analityka nie be`dzie brana pod uwage`"),
                      Value("do obroto`w w wydrukach raporto`w i karty magazynowej !")}));

    db::WorkArea& w = stan_mag();
    db::areas().select_area(w.number());
    if (!db::_file_lock()) return;
    tk::WindowGuard note(
        tk::kom4(Value("sumowanie stano`w magazynowych" +
                       (one ? " dla przedmiotu " + trimmed : std::string()) + " ...")));
    Rec r(w);
    detail::DeletedHidden hidden;
    // Every lot of the card is summed: the goods list calling here may hold a filter (goods in
    // stock, a warehouse, negative stock) that hides some of them.
    reports::WholeTable whole(w);
    const uint32_t rek_mag = w.recno();
    const int order_mag = w.order_number();
    w.set_order(kOrderGoodsWh);
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    const std::string start =
        text::_pl(suite::branch_key() + std::string(kCardFilt) + _material + _magazyn);
    db::db_set_scope(w, 255, Value(start));
    const double ile = static_cast<double>(db::cmx_key_count(w));
    db::db_set_scope(w, 255, Value());
    tk::WindowGuard progress(tk::initprogres());
    const long krok = static_cast<long>(ile / 100);

    long visited = 0, poprawione = 0;
    bool przerwano = false;
    w.seek(Value(start));
    while (!w.eof() && r.text("przeds") == przeds && r.text("zaklad") == zaklad &&
           r.text("filt") == kCardFilt &&
           (!one || (r.text("material") == _material && str(r.num("magazyn"), 3, 0) == _magazyn))) {
        double suma = 0;
        const uint32_t rek = w.recno();
        const std::string material = r.text("material");
        const int mag = static_cast<int>(r.num("magazyn"));
        const std::string mag3 = str(mag, 3, 0);
        if (r.num("cena") != 0) {
            r.put("cena", Value(0.0));
            detail::mark_changed(r);
            w.table().flush_record();
        }
        if (krok == 0 || visited % krok == 0) {
            if (tk::przerwanie()) {
                przerwano = true;
                break;
            }
        }
        for (w.seek(Value(goods_wh_key(kAnalyticFilt, material, mag)));
             detail::is_record_of(r, kAnalyticFilt, material, mag); w.skip(1)) {
            const bool empty = r.num("ilosc") == 0;
            if (empty && (r.num("cena") == 0 || (kasuj_zerowe && jest_choc_jeden(material, mag)))) {
                fs::raport(6014, "Mat.:" + alltrim(material) + "|" + mag3 + "|" +
                                     alltrim(str(r.num("cena"), 13, 2)) + "|sum.stan");
                w.delete_record();
                w.table().flush_record();
            } else {
                suma += r.num("ilosc");
            }
        }
        suma = e_round(suma, 5);
        w.go_to(rek);
        if (r.num("ilosc") != suma) {
            log_quantity(material, mag3, " przed ", r.num("ilosc"));
            ++poprawione;
            r.put("ilosc", Value(suma));
            w.table().flush_record();
            log_quantity(material, mag3, " po ", r.num("ilosc"));
        }
        detail::mark_changed(r);
        w.table().flush_record();
        tk::goprogres(static_cast<double>(++visited), ile);
        w.skip(1);
        if (one) break;
    }

    tk::goprogres(1, 1);
    db::_db_unlock(0);
    w.set_order(order_mag);
    if (one) w.go_to(rek_mag);
    // The bar went up over the note: it goes first, or its closing would bring the note back.
    progress.close();
    note.close();
    fs::raport(6009, przerwano
                         ? "przerwano po " + str(ile > 0 ? visited / ile * 100 : 0, 2, 0) + "%"
                         : std::string("do konca, ok!"));
    if (memvar::num("p_query") > 2) {
        const std::string n = std::to_string(poprawione);
        if (przerwano)
            tk::kom3(Value::array(
                         {Value("Sumowanie stano`w zostal`o przerwane."),
                          Value("Ilos`c` pozycji poprawionych do momentu przerwania " + n + " !")}),
                     0, 0, 3);
        else
            tk::kom3(Value::array({Value("Sumowanie stano`w zostal`o zakon`czone."),
                                   Value("Ilos`c` pozycji poprawionych " + n + " !")}),
                     0, 0, 3);
    }
}

namespace {
const expr::Registrar reg_sum_stan("SUM_STAN", [](expr::Args& a) {
    sum_stan(a[0].is_char() ? a[0].str() : std::string(),
             a[1].is_char() ? a[1].str() : std::string());
    return Value();
});
}  // namespace

}  // namespace stock
