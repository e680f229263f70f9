// The checks of the form of a goods entry of a price list: which goods card the entry is for,
// and the recomputation of the list price when its net or gross kind is changed.
#include "documents/prices_conversions.h"
#include "goods/goods.h"
#include "goods/pricelists/internal.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace goods::pricelists {

// Settles which goods card of STAN_MAG a price list entry stands for and keeps the form's price in
// step with its net or gross kind. ok_towar takes a typed code or opens the picker, and passes a
// set of marked cards to spr_a_tow, which drops the cards that czy_wpisany refuses. ok_czy_br then
// deals with the price of the chosen card. Results travel through references to the form's values,
// because the work area is put back before each function ends.
bool spr_a_tow(Value& tab_oznacz, const std::string& cennik) {
    if (!tab_oznacz.is_array()) return true;
    db::WorkArea& sm = open_area("stan_mag");
    db::SavedAreas saved;
    saved.save("stan_mag", 2);
    const bool sp_ceny = memvar::log("sp_ceny");
    Array& marks = tab_oznacz.arr();
    // The index moves on past a card that stays, not after an erase, since the next mark slides
    // into the freed slot. With marks 5, 9, 12 and 9 refused, i stays 1 and the next pass reads
    // 12.
    for (size_t i = 0; i < marks.size();) {
        sm.go_to(static_cast<uint32_t>(marks[i].as_num()));
        const std::string material = db::field_text(sm, "material");
        const double cena = db::field_num(sm, "cena"), magazyn = db::field_num(sm, "magazyn");
        bool przerw = false;
        if (!czy_wpisany(true, material, cena, magazyn, cennik, 0, przerw)) {
            ++i;
            continue;
        }
        std::string line = "Towar: " + alltrim(material);
        if (sp_ceny) line += " o cenie: " + alltrim(str(cena, 13, 2));
        line += " z mag. " + alltrim(str(magazyn, 3, 0));
        if (tk::decyzja(
                false, Value("Pomina`c` przypisanie pozostal`ych towaro`w ?"), 0, 0,
                Value::array({Value(line), Value("nie zostanie przypisany do cennika !")}))) {
            marks.clear();
            break;
        }
        marks.erase(marks.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return true;
}

// Tries the typed code first and opens the picker when the code is missing, is not a single card
// or is refused. True means either that material, cena and magazyn name an accepted card, or that
// marked goods were agreed to; in the second case the entries are in tab_oznacz and the three
// values do not describe them.
bool ok_towar(Value& material, Value& cena, Value& magazyn, Value& tab_oznacz,
              const std::string& cennik) {
    db::WorkArea& sm = open_area("stan_mag");
    db::KeepArea keep(&sm, db::KeepArea::kSelection | db::KeepArea::kOrderRecord);
    const int order = sm.order_number();
    db::areas().select_area(sm.number());
    sm.set_order(2);
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    // The found record is compared with this text as a whole, so it needs the field's full width,
    // trailing blanks included.
    const std::string code = padr(material.as_str(), db::field_width(sm, "material"));
    const bool sp_ceny = memvar::log("sp_ceny");
    bool accepted = false, przerw = false;
    if (sm.seek(Value(text::_pl(przeds + zaklad + "11" + code))) &&
        db::field_text(sm, "material") == code) {
        const uint32_t rec = sm.recno();
        const double c = db::field_num(sm, "cena"), m = db::field_num(sm, "magazyn");
        cena = Value(c, 13, 2);
        magazyn = Value(m, 3, 0);
        // A look at the next card in key order decides. Two cards in warehouse 1 at 10.00 and
        // 12.00 are not single while sp_ceny is off, and the picker opens; with sp_ceny on the
        // price difference is enough. go_to then returns to the first card.
        sm.skip(1);
        // One goods card of the code (lots of one card in one warehouse need the picker).
        const bool single = sm.eof() || db::field_text(sm, "material") != code ||
                            db::field_text(sm, "zaklad") != zaklad ||
                            db::field_num(sm, "magazyn") != m ||
                            (sp_ceny && db::field_num(sm, "cena") != c);
        sm.go_to(rec);
        if (single) {
            sm.set_order(order);
            // The 2 lets the operator end the remaining checks after agreeing to an overlap. An
            // ended check already answers "no conflict", so przerw needs no test here.
            accepted = !czy_wpisany(true, code, c, m, cennik, 2, przerw);
        }
    }
    if (!accepted) {
        cena = Value(0.0, 13, 2);
        magazyn = Value(0.0, 3, 0);
    }
    sm.set_order(1);
    if (!tab_oznacz.is_array()) tab_oznacz = Value::array();
    ViewMaterArgs pick;
    pick.wybr_m = code;
    pick.czy_oznacz = &tab_oznacz;  // marks of an earlier opening are offered again
    pick.dodgrupy = false;          // a goods item added here is not offered a goods group
    // The picker is not opened for an accepted code; leaving it without a choice ends here with
    // false.
    if (accepted || !above::view_mater("wybor", pick)) {
        term::clear_keyboard();
        return accepted;
    }
    term::clear_keyboard();
    if (tab_oznacz.arr().empty()) {
        const std::string picked = db::field_text(sm, "material");
        const double c = db::field_num(sm, "cena"), m = db::field_num(sm, "magazyn");
        // The arguments are filled after the check, so a refused card leaves the typed code with
        // price and warehouse at zero.
        if (!czy_wpisany(true, picked, c, m, cennik, 0, przerw)) {
            material = Value(picked);
            cena = Value(c, 13, 2);
            magazyn = Value(m, 3, 0);
            return true;
        }
        return false;
    }
    // Marked goods: entered together by the goods window once the operator agrees; the form's
    // other fields are not visited. Refused, the marks stay for the next opening.
    if (!tk::decyzja(true, Value("Chcesz zapisac` towary do cennika?"), 0, 0,
                     Value::array({Value("Zaznaczono grupe` towaro`w."),
                                   Value("Zostana` one przeniesione do cennika"),
                                   Value("wraz z ich pierwszymi cenami sprzedax`y.")})))
        return false;
    spr_a_tow(tab_oznacz, cennik);
    tk::readkill(true);
    return true;
}

// Every path answers true: giving up is expressed by putting the earlier kind back into czy_br.
bool ok_czy_br(Value& czy_br, const Value& was, Value& cena1, const std::string& material,
               double magazyn, double cena) {
    const bool changed = alltrim(was.as_str()) != alltrim(czy_br.as_str());
    const bool gross = alltrim(czy_br.as_str()) == "Tak";
    if (!changed || cena1.as_num() == 0) return true;
    const int answer = tk::_alert(
        Value("Sposo`b dzial`ania:"),
        Value::array({Value(" Przeliczyc` "), Value(" Nie przeliczac` "), Value(" Rezygnacja ")}),
        1, Value(),
        Value::array({Value("Zmieniono parametr dotycza`cy sposobu"),
                      Value("przechowywania ceny sprzedax`y dla towaru."),
                      Value(std::string("Cena mox`e byc` przeliczona na ") +
                            (gross ? "BRUTTO" : "NETTO"))}));
    // An answer of 0 counts as giving up, like the third option. The second option keeps the new
    // kind and leaves the price as it stands.
    if (answer == 0 || answer == 3) {
        czy_br = was;
        return true;
    }
    if (answer != 1) return true;
    db::WorkArea& sm = open_area("stan_mag");
    Value saved;
    db::zap_obszar(saved, "STAN_MAG", 2);
    // The VAT symbol comes from the exact card, so price and warehouse join the key at fixed
    // widths: warehouse 7 is sought as two blanks and "7".
    if (sm.seek(Value(text::_pl(suite::przeds() + suite::zaklad() + "11" +
                                padr(material, db::field_width(sm, "material")) + str(cena, 13, 2) +
                                str(magazyn, 3, 0))))) {
        cena1 = Value(documents::csp_obl(cena1.as_num(), Value(gross ? "b" : "n"),
                                         Value(db::field_text(sm, "vat_symbol")), Value(!gross)),
                      13, 2);
        // The price belongs to another field of the form, so its new value is painted here.
        term::devpos(13, 39);
        term::devoutpict(cena1, "9 999 999 999.99", term::k_set_kolor(0, Value(38), 5));
    } else {
        tk::kom3(Value::array({Value("Nie znaleziono towaru w magazynie."),
                               Value("Cena sprzedax`y nie zostanie przeliczona!")}),
                 0, 0, 3);
    }
    db::odtw_obszar(saved);
    return true;
}

}  // namespace goods::pricelists
