// The minimum sale price of goods cards: the computation from the highest purchase price and
// the coefficient (OBL_CMIN), the coefficient window of the card form (PROC_CMIN), the check
// of a typed minimum price (OK_CMIN) and the recomputation of every card of the branch
// (OBLCMINALL, under a lock of the whole table).
//
// The computation only reads; the work area of STAN_MAG comes back as it was.
#include "catalog/card/card.h"
#include "catalog/catalog.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"

using namespace platform;

namespace goods {
namespace {

// Works out a minimum price as the purchase price, with VAT added on request, times a percentage.
// The computing goes through obl_cmin, which takes the goods, warehouse and VAT symbol from the
// current STAN_MAG record, so a caller must stand on the right card first. The coefficient window
// calls it once after the form has been read; the branch run calls it card by card and stores just
// the values that differ.
constexpr int kSet = 38;

// OK_WSPCMIN of the coefficient window: a negative coefficient is refused, one below 100 is
// accepted with a warning.
bool ok_wspcmin(double nProc) {
    // Zero gets past this test, though with the warning below, and obl_cmin then answers a minimum
    // price of 0.
    if (nProc < 0) {
        tk::kom3(Value("Wspo`l`czynnik nie mox`e byc`mniejszy od ZERA!"), 0, 0, 3);
        return false;
    }
    if (nProc < 100)
        tk::kom3(Value::array(Array{Value("Wprowadzenie wspo`l`czynnika procentowego mniejszego"),
                                    Value("od 100 spowoduje wyliczenie ceny minimalnej"),
                                    Value("mnijeszej od ceny zakupu!")}),
                 0, 0, 6);
    return true;
}

}  // namespace

bool obl_cmin(double& nCMin, bool lCzyBrutto, double nWspCmin) {
    db::WorkArea& w = stock::stan_mag();
    // Copied before the search below moves the record; the loop compares the records it finds with
    // these values.
    const std::string mat = db::field_text(w, "material");
    const int mag = static_cast<int>(db::field_num(w, "magazyn"));
    const std::string vat = db::field_text(w, "vat_symbol");
    double p = 0;
    // A zero coefficient gives a zero price at once, without looking for purchase prices.
    if (nWspCmin == 0) {
        nCMin = 0;
        return true;
    }
    if (!stock::price_history()) {
        p = db::field_num(w, "cena");
    } else {
        // Puts the work area back at the end of this block; the branch run depends on it, as it
        // skips on from its own card after each call.
        db::KeepArea back(&w);
        db::areas().select_area(w.number());
        w.set_order(stock::kOrderGoodsWh);
        w.seek(Value(stock::goods_wh_key(stock::kAnalyticFilt, mat, mag)));
        // The search order keeps the records of one goods and warehouse together, so the first
        // record that differs ends the scan.
        while (!w.eof() && db::field_text(w, "przeds") == suite::przeds() &&
               db::field_text(w, "zaklad") == suite::zaklad() &&
               db::field_text(w, "filt") == stock::kAnalyticFilt &&
               db::field_text(w, "material") == mat && db::field_num(w, "magazyn") == mag) {
            const double c = db::field_num(w, "cena");
            // Records with no quantity do not count: with 4.00 at quantity 0, 3.50 at 2 and 3.20
            // at 5 the result is 3.50. When no record counts, p stays 0.
            if (db::field_num(w, "ilosc") > 0 && c > 0 && c > p) p = c;
            w.skip(1);
        }
    }
    // VAT is added and rounded before the coefficient is applied: 10.00 at a rate of 23 becomes
    // 12.30, and a coefficient of 110 then gives 13.53.
    if (lCzyBrutto) p += e_round(p * suite::getprocptu(Value(vat)) / 100, 2);
    nCMin = e_round(p * nWspCmin / 100, 2);
    return true;
}

bool proc_cmin(Value& nCenaMin, bool lCzyBrutto, Value& nProc, bool own_card) {
    tk::ColourSetGuard colours{Value(kSet)};
    tk::WindowGuard win(tk::_rozwin(-2, 10, 8, 17, 72, "Wprowadz` wspo`l`czynnik", Value(kSet)));
    const Value kept_f5 = term::setkey(term::K_F5);
    // F5 is without its action while the form is open; the destructor of F5Back restores it on
    // every way out of the function.
    term::setkey(term::K_F5, Value());
    struct F5Back {
        Value block;
        ~F5Back() { term::setkey(term::K_F5, block); }
    } f5_back{kept_f5};
    const uint8_t norm = term::pair_attr(kSet, 1);
    term::put_text(
        12, 11, tk::screen_form("Wspo`l`czynnik procentowy wyliczania ceny minimalnej:        %"),
        norm);
    term::put_text(14, 11, tk::screen_form("Sposo`b wyliczenia:"), norm);
    term::put_text(16, 11, "      Cena_zak_maks * Wspolczynnik / 100", norm);
    // The field below edits nProc in place with a numeric picture, so it must hold a number first.
    if (!nProc.is_num()) nProc = Value(0.0);
    tk::GetList fields;
    auto g = tk::Get::ref(12, 63, nProc, "nproc", "999.99");
    g->valid([](tk::Get& f) { return ok_wspcmin(f.var_get().as_num()); });
    fields.push_back(g);
    {
        tk::StatlineGuard help(
            "Enter/Ctrl+W/Ctrl+Enter-Wyyjs`cie z wyliczeniem ceny minimalnej"
            ",Esc-Wyjs`cie bez wyliczenia");
        tk::readmodal(fields);
    }
    // Esc leaves nCenaMin as it was; the function returns true either way.
    if (term::lastkey() != term::K_ESC) {
        double c = 0;
        // When own_card is false nothing is computed and the caller gets a price of 0.
        if (own_card) obl_cmin(c, lCzyBrutto, nProc.as_num());
        nCenaMin = Value(c, 13, 2);
    }
    return true;
}

bool ok_cmin(double nMin) {
    if (nMin < 0) {
        tk::kom3(Value("Cena minimalna nie mox`e byc` mniejsza od ZERA !"), 0, 0, 3);
        return false;
    }
    return true;
}

bool oblcminall() {
    tk::WindowGuard note(tk::kom4(Value("wyliczanie cen minimalnych...")));
    tk::WindowGuard row23(tk::save_window(23, 0, 23, 79));
    db::WorkArea& w = stock::stan_mag();
    db::KeepArea back(&w);
    db::areas().select_area(w.number());
    w.set_order(stock::kOrderGoodsWh);
    const std::string prefix = text::_pl(suite::branch_key() + std::string(stock::kCardFilt));
    double total = 0;
    {
        // The number of cards of the branch from the keys in scope.
        w.order()->set_scope(0, Value(prefix));
        w.order()->set_scope(1, Value(prefix));
        total = static_cast<double>(w.order()->key_count());
        // Clears both ends so that the limit does not outlast the count.
        w.order()->set_scope(0, Value());
        w.order()->set_scope(1, Value());
    }
    if (!w.seek(Value(prefix), true) || total == 0) {
        tk::kom3(Value("Brak towaro`w w magazynach!"), 0, 0, 3);
        return true;
    }
    tk::WindowGuard bar(tk::initprogres());
    // One lock covers all the writes of the loop, and it is held until the walk over the branch
    // ends.
    if (db::_file_lock()) {
        double done = 0;
        while (!w.eof() && db::field_text(w, "przeds") == suite::przeds() &&
               db::field_text(w, "zaklad") == suite::zaklad() &&
               db::field_text(w, "filt") == stock::kCardFilt) {
            tk::goprogres(++done, total);
            double c = 0;
            obl_cmin(c, db::field_value(w, "czy_brut").as_log(), db::field_num(w, "mar_cmin"));
            // A card whose minimum price changes is marked changed for the other modules.
            if (db::field_num(w, "csp_min") != c) {
                db::put_field(w, "csp_min", Value(c));
                db::put_field(w, "imp_status", Value(db::get_import(false)));
                db::put_field(w, "stat_kwar", Value(""));
                w.table().flush_record();
            }
            term::put_text(
                23, 0,
                padr("Towar: " + tk::screen_form(alltrim(db::field_text(w, "material"))) +
                         " cena minimalna: " + alltrim(str(c, 15, 2)),
                     80),
                term::pair_attr(kSet, 1));
            w.skip(1);
        }
        db::_db_unlock(0);
    }
    return true;
}

namespace {

// The registrars are static objects, so the names are entered without a call from elsewhere.
const expr::Registrar reg_ok_cmin("OK_CMIN",
                                  [](expr::Args& a) { return Value(ok_cmin(a[0].as_num())); });
const expr::Registrar reg_oblcminall("OBLCMINALL", [](expr::Args&) { return Value(oblcminall()); });

}  // namespace

}  // namespace goods
