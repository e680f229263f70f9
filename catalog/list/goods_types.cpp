// The goods card's type chooser (WYB_GRUPE1), the row colour of the goods register by stock
// state (TOW_KOLORY) and the window of the classification code the pane does not show
// (POKAZSWW).
//
// POKAZSWW is the only writer here: it takes the goods record's semaphore, then its lock, and
// releases them in reverse order on every path; nothing is written without both.
#include "catalog/catalog.h"
#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/classification.h"
#include "platform/suite/operators.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"

using namespace platform;

namespace goods {

// Runs the chooser wyb_grupe and returns its answer unchanged. nplu and cnazwa_fis are written
// only when the answer crosses the "o" border in either direction; otherwise both keep what the
// caller put in.
std::string wyb_grupe1(const std::string& symb_grupy, bool czy_usl, int xx, int yy, int rodz_okna,
                       Value& nplu, Value& cnazwa_fis, const Value& get_mag,
                       const Value& get_nazwa) {
    const std::string before = symb_grupy;
    const std::string after = wyb_grupe(symb_grupy, czy_usl, xx, yy, rodz_okna);
    // Two yes/no answers are compared, not the groups: "t" to "o" gives false against true and
    // enters, while "t" to "m" gives false twice and skips.
    if ((before == "o") != (after == "o")) {
        double n = 0;
        const int mag = static_cast<int>(get_mag.as_num());
        // The number has to come first, because daj_naz_fis takes n to build the name.
        dajnewplu(n, mag, Value(true), Value(after));
        nplu = Value(n);
        daj_naz_fis(cnazwa_fis, get_nazwa.as_str(), n, false, Value(""), mag, Value(after));
    }
    return after;
}

// The first test that matches decides, so their order is part of the rule. With ilosc 10, zdjety 7
// and minimum 5 the free stock is 3, which is positive but below the minimum, and the answer is
// {5, 2}.
Value tow_kolory() {
    const auto pair = [](int n) {
        Value a = Value::array();
        a.arr().push_back(Value(n));
        a.arr().push_back(Value(2));
        return a;
    };
    if (memvar::num("sp_kolory") != 1) return pair(1);
    db::WorkArea& w = stock::stan_mag();
    if (w.eof()) return pair(1);
    // Rounded to 5 places so that a tiny remainder of the subtraction does not pass the sign tests
    // below as real stock.
    const double dost = e_round(db::field_num(w, "ilosc") - db::field_num(w, "zdjety"), 5);
    if (dost < 0) return pair(4);
    // Zero stock ends here too when the card has a minimum above zero.
    if (dost < db::field_num(w, "minimum")) return pair(5);
    // A service (group "u") gets the colour of positive stock even when its stock is zero.
    if (dost > 0 || db::field_text(w, "grupa") == "u") return pair(6);
    if (db::field_num(w, "typ_rec") == 2) return pair(7);
    return pair(1);
}

// The answer is true on every path, so a caller cannot tell from it whether anything was saved.
bool pokazsww() {
    db::WorkArea& w = stock::stan_mag();
    // Read once, before sp_pkwiu is changed further down, so that field, title, column and F2
    // handling agree until the end.
    const bool pkwiu_on_entry = platform::suite::classified_by_pkwiu();
    // Under PKWiU classification the window edits the SWW code, and the other way round.
    const bool edits_sww = pkwiu_on_entry;
    const char* field = edits_sww ? "sww" : "pkwiu";
    const int col = edits_sww ? 30 : 31;
    tk::WindowGuard okno(tk::_rozwin(-2, 8, 27, 11, 52, edits_sww ? "SWW" : "PKWiU", Value(38)));
    tk::ColourSetGuard colours{Value(38)};
    Value kod = db::field_value(w, field);
    // When blokada answers true the code is only displayed until a key is pressed; neither
    // semaphore nor lock is taken.
    if (suite::blokada(1)) {
        tk::StatlineGuard help("Nacis`nij dowolny klawisz...");
        term::devpos(10, col);
        term::devout(kod.as_str(), term::k_bold(Value(0), Value(38)));
        term::e_inkey(0);
        return true;
    }
    int last = 0;
    {
        tk::StatlineGuard help(
            edits_sww ? "Enter/Ctrl+W-Wyjs`cie z zapisem,Esc-Wyjs`cie bez zapisu"
                      : "F2-Sl`ownik,Enter/Ctrl+W-Wyjs`cie z zapisem,Esc-Wyjs`cie bez zapisu");
        if (!memvar::find("sp_pkwiu")) memvar::declare_public("sp_pkwiu");
        const Value sp_saved = memvar::value("sp_pkwiu");
        Value old_f2;
        if (!edits_sww) {
            // sp_pkwiu is true and F2 opens the dictionary only while the PKWiU field is being
            // read; both are put back right after it.
            memvar::assign("sp_pkwiu", Value(true));
            old_f2 = term::setkey(term::K_F2, Value(expr::make_block([](std::span<Value>) {
                                      slowpkwiu();
                                      return Value();
                                  })));
        }
        tk::GetList list;
        list.push_back(tk::Get::ref(10, col, kod, "get_sww"));
        try {
            tk::myread(list, Value(),
                       edits_sww ? std::vector<int>{} : std::vector<int>{term::K_F2});
        } catch (...) {
            // The key binding and sp_pkwiu outlive this window, so a failed read must restore them
            // as the normal path does.
            if (!edits_sww) term::setkey(term::K_F2, old_f2);
            memvar::assign("sp_pkwiu", sp_saved);
            throw;
        }
        if (!edits_sww) term::setkey(term::K_F2, old_f2);
        memvar::assign("sp_pkwiu", sp_saved);
        last = term::lastkey();
    }
    // Any leaving key except Esc saves, even when the code was not changed.
    if (last != term::K_ESC) {
        // The semaphore and lock calls name no table, so the goods table has to be the selected
        // area.
        db::AreaGuard sel(w.number());
        if (db::semaf_t(true)) {
            if (db::_rec_lock()) {
                db::put_field(w, field, kod);
                // A changed card, marked for the suite's other modules.
                db::put_field(w, "imp_status", Value(db::get_import(false)));
                db::put_field(w, "stat_kwar", Value(""));
                // Flushed while the lock is still held, so the next holder of the lock finds the
                // new values.
                w.table().flush_record();
                db::_db_unlock(0);
            }
            db::semaf_f();
        }
    }
    return true;
}

const expr::Registrar reg_tow_kolory("TOW_KOLORY", [](expr::Args&) { return tow_kolory(); });
const expr::Registrar reg_pokazsww("POKAZSWW", [](expr::Args&) { return Value(pokazsww()); });

}  // namespace goods
