// Choosing a substitute from the document editors: the full-size substitutes window of one goods
// key in picking mode (DAJ_ZAMIENNIK), the question what to do when a line asks for more than
// the stock holds (ZAM_OR_MAX), and the substitute offered for goods that are about to be
// refused on a sales line (ZAM2TOW). Substitutes take part in documents only with sp_zamien 2.
// STAN_MAG comes back as it was, except where a routine says it stands on a substitute.
#include <string>

#include "goods/goods.h"
#include "goods/substitutes/substitutes.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace goods {
namespace {

bool sp_ceny() {
    return memvar::log("sp_ceny", false);
}

// The goods card record of a goods key, sought on STAN_MAG's order 2 (the caller sets it).
bool seek_card(db::WorkArea& m, const std::string& key) {
    // Here substr counts from 1, so the parts start at 14 and 27, not at 13 and 26 as with
    // std::string. The price is rounded and reformatted, "12.5" becoming "12.50" right-aligned in
    // 13. It is taken from the key even when cards are not kept per price, so such a key must
    // already carry 0.00.
    return m.seek(
        Value(text::_pl(suite::przeds() + suite::zaklad() + "11" + substr(key, 1, 13) +
                        str(e_round(val(substr(key, 14, 13)), 2), 13, 2) + substr(key, 27, 3))));
}

// "code", with the price when cards are kept per price, and the warehouse of a key.
std::string described(const std::string& key, const char* price_word, const char* mag_word) {
    // Key "ABC", price 0.00, warehouse 4 reads "ABC w magazynie: 4" when cards are not kept per
    // price; otherwise the price stands between them, led by price_word.
    std::string s = alltrim(substr(key, 1, 13));
    if (sp_ceny()) s += price_word + alltrim(substr(key, 14, 13));
    return s + mag_word + alltrim(substr(key, 27, 3));
}

}  // namespace

// Returns true with the picked key in cKluczZam. When the card is missing or is a recipe,
// cKluczZam keeps what the caller passed in, so the return value must be tested and not the
// string.
bool daj_zamiennik(const std::string& cKlucz, std::string& cKluczZam) {
    db::WorkArea* m = db::areas().find("stan_mag");
    if (!m) return false;
    const Value screen = tk::save_window(0, 0, 24, 79);
    Value saved;
    // Sets order 2, which seek_card needs. The restore is not automatic: each return after this
    // point has to call odtw_obszar itself, and a new early return must do the same.
    db::zap_obszar(saved, "STAN_MAG", 2);
    bool result = false;
    if (!seek_card(*m, cKlucz)) {
        tk::kom3(Value("Brak towaru: " + described(cKlucz, " o cenie: ", " w magazynie: ") + " !"),
                 0, 0, 3);
        db::odtw_obszar(saved);
        return false;
    }
    if (db::field_num(*m, "typ_rec") == 2) {
        tk::kom3(Value::array({Value("Nie mox`na przypisac` zamiennika do"),
                               Value("receptury realizowanej w trakcie sprzedax`y !")}),
                 0, 0, 3);
        db::odtw_obszar(saved);
        return false;
    }
    {
        tk::WindowGuard frame(tk::_rozwin(-2, 0, 0, 22, 79, "", Value(32)));
        tk::WindowGuard inner(tk::_rozwin(1, 2, 1, 21, 78, "", Value(35)));
        // The handle links the three calls: it is made here, used by shzam and given up in
        // closeshzam, all while the two frames are still open.
        const Value window = above::inishzam(cKlucz, false);
        term::devpos(0, 0);
        term::devout(
            text::_p(" Zamienniki dla towaru: " + described(cKlucz, ", o cenie: ", ", z mag.: ")),
            term::k_set_kolor(0, Value(32), 11));
        // Cleared first because an empty string after the window closes is the sign that nothing
        // was picked; an old key left here would count as a choice.
        cKluczZam = "";
        above::shzam(window, cKlucz, &cKluczZam);
        above::closeshzam(window);
    }
    // Done after the block, when both window guards have already closed their frames.
    tk::zwin(screen);
    // With p_query at 2 the outcome is also announced in a message; the result is the same either
    // way.
    const bool two = memvar::num("p_query") == 2;
    if (!cKluczZam.empty()) {
        result = true;
        if (two) tk::kom3(Value("Zamiennik zostal` wybrany!"), 0, 0, 3);
    } else if (two) {
        tk::kom3(Value("Zamiennik nie zostal` wybrany!"), 0, 0, 3);
    }
    db::odtw_obszar(saved);
    return result;
}

// Sets action to 1 for the maximum quantity, 2 for a substitute and 0 for giving up, and returns
// whether anything is to be done. The required and available quantities are only shown, and only
// when substitutes are offered.
bool zam_or_max(int& action, bool substitutes, double required, double available) {
    action = 1;
    db::WorkArea* m = db::areas().find("stan_mag");
    if (substitutes) {
        auto line = [](const std::string& s) { return Value(padr(text::_p(s), 50)); };
        const std::string mat = m ? alltrim(db::field_text(*m, "material")) : std::string();
        const std::string mag = m ? alltrim(str(db::field_num(*m, "magazyn"), 3, 0)) : "";
        const Value lines =
            Value::array({line("Towar: " + mat + " w mag: " + mag),
                          line("Podana ilos`c` przewyx`sza stan magazynowy !"),
                          line("Wymagana ilos`c`: " + str(required, 13, 5)),
                          line("Doste`pna ilos`c`: " + str(available, 13, 5)), Value(""),
                          line("Mox`na wybrac` naste`puja`ce dzial`anie:"),
                          line(" - wpisac` maksymalna` ilos`c`: \" Maksimum \""),
                          line(" - wybrac` zamiennik dla towaru: \" Zamiennik \""),
                          line(" - zrezygnowac` z edycji ilos`ci:  \" Rezygnacja \"")});
        action = tk::_alert(
            Value("Sposo`b dzial`ania:"),
            Value::array({Value(" Maksimum "), Value(" Zamiennik "), Value(" Rezygnacja ")}), 1,
            Value(), lines);
        // The third button means giving up, so 3 becomes 0 and the function returns false.
        if (action == 3) action = 0;
    } else {
        // The code comes from TYMCZAS here but the warehouse from STAN_MAG. A table that is not
        // open leaves its part blank and the question is still asked.
        db::WorkArea* t = db::areas().find("tymczas");
        const std::string mat = t ? alltrim(db::field_text(*t, "material")) : std::string();
        const std::string mag = m ? str(db::field_num(*m, "magazyn"), 3, 0) : std::string(3, ' ');
        const Value lines = Value::array({Value("Towar \"" + mat + "\", magazyn \"" + mag + "\"."),
                                          Value("Podana ilos`c` przewyx`sza stan magazynowy !")});
        // A plain yes or no, so this branch yields 1 or 0 and cannot ask for a substitute.
        action =
            tk::decyzja(true, Value("Czy wpisac` maksymalna` wartos`c` ?"), 0, 0, lines) ? 1 : 0;
    }
    return action != 0;
}

// On true STAN_MAG stands on the substitute's card; on false it is on the record it had at the
// start. Its order and the selected area are put back in both cases.
bool zam2tow() {
    db::WorkArea* m = db::areas().find("stan_mag");
    if (!m || memvar::num("sp_zamien") != 2) return false;
    // Lays the key out as 13, 13 and 3 characters, as seek_card cuts it. The price is 0.00 when
    // cards are not kept per price, for example "ABC", 0.00 and warehouse 4.
    const std::string key = db::field_text(*m, "material") +
                            str(sp_ceny() ? e_round(db::field_num(*m, "cena"), 2) : 0.0, 13, 2) +
                            str(db::field_num(*m, "magazyn"), 3, 0);
    if (!tk::decyzja(true, Value("Chcesz wybrac` zamiennik dla towaru?"))) return false;
    const int area = db::areas().current_area();
    const uint32_t rec = m->recno();
    const int order = m->order_number();
    bool result = false;
    // Repeats while a picked substitute has no goods card and the user wants to pick again; each
    // round starts from the same original goods.
    for (;;) {
        std::string chosen;
        result = daj_zamiennik(key, chosen);
        // daj_zamiennik has put the caller's order back, so order 2 must be set again in each
        // round before seek_card.
        m->set_order(2);
        if (!result) {
            m->go_to(rec);
            break;
        }
        // Success leaves the loop with the table on the card just found, which is the position the
        // caller is meant to get.
        if (seek_card(*m, chosen)) break;
        const Value line = Value::array(
            {Value("Brak zamiennika: " + described(chosen, " o cenie: ", " w magazynie nr: "))});
        if (!tk::decyzja(true, Value("Chcesz ponownie wybrac` zamiennik ?"), 0, 0, line)) {
            // The pick itself succeeded, so result is still true and has to be cleared when the
            // user gives up.
            result = false;
            m->go_to(rec);
            break;
        }
    }
    m->set_order(order);
    db::areas().select_area(area);
    return result;
}

namespace {

const expr::Registrar reg_daj_zamiennik("DAJ_ZAMIENNIK", [](expr::Args& a) {
    // A second argument that is not text starts as an empty string. The key is written back even
    // when the result is false.
    std::string chosen = a[1].is_char() ? a[1].str() : std::string();
    const bool r = daj_zamiennik(a[0].as_str(), chosen);
    a[1] = Value(chosen);
    return Value(r);
});
const expr::Registrar reg_zam_or_max("ZAM_OR_MAX", [](expr::Args& a) {
    int action = 0;
    // Without a logical second argument the setting decides: substitutes are offered when
    // sp_zamien is 2.
    const bool subs = a[1].is_log() ? a[1].log() : memvar::num("sp_zamien") == 2;
    const bool r = zam_or_max(action, subs, a[2].as_num(), a[3].as_num());
    // The first argument is output only; the value passed in is not read.
    a[0] = Value(static_cast<double>(action));
    return Value(r);
});
const expr::Registrar reg_zam2tow("ZAM2TOW", [](expr::Args&) { return Value(zam2tow()); });

}  // namespace

}  // namespace goods
