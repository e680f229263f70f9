// The items of a STOLCAD internal-issue file put into the edited internal issue (STC_POZWW):
// each item's goods is taken off the stock of the warehouses the settings allow (STC_INSPOZ),
// automatically in register order or warehouse by warehouse as the operator chooses, through
// the editor's item inserter INS_POZ1. The items not written, or written in part, are listed
// (at most 201) and may be printed (STCWYDR). The lines reach the stock only when the operator
// saves the issue in the editor.
#include <string>
#include <vector>

#include "documents/kinds_choice.h"
#include "exchange/exchange.h"
#include "exchange/joinery/joinery.h"
#include "exchange/vxml/tree_helpers.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/windows.h"
#include "platform/toolkit/xml_tree.h"
#include "stock/stock.h"
#include "warehouse/warehouse.h"

using namespace platform;

namespace exchange {

namespace {

// Walks the POZYCJA nodes of the open XML tree, finds each item's goods in STAN_MAG and passes the
// code and quantity to stc_inspoz, which hands them to the inserter one warehouse at a time. The
// quantity travels by reference and comes back as what is still missing; that remainder, or the
// reason for a refusal, goes into a list that stcwydr prints. The tree's current node is shared
// state, so each step down must be matched by a step up before moving on. The stc_* settings must
// be loaded beforehand, and stl_okdok receives the result.
std::string trimmed_number(double n) {
    return alltrim(str(n));
}

// The warehouses considered for an issue: those of the branch named in stc_magww (every one
// when it is empty or "all"), in register order.
std::vector<std::string> considered_warehouses() {
    Value magi = Value::array(), show = Value::array();
    tab_magi(magi, show);
    // Each code is looked for as a substring of the setting: "01,03" keeps warehouses 01 and 03
    // and drops 02, whatever separates them. The order comes from tab_magi, not from the setting.
    const std::string setting = memvar::text("stc_magww");
    std::vector<std::string> out;
    for (const Value& v : magi.arr())
        if (setting.empty() || setting == "all" || setting.find(v.str()) != std::string::npos)
            out.push_back(v.str());
    return out;
}

std::string warehouse_name(const std::string& code, bool& known) {
    known = false;
    db::WorkArea* w = db::areas().find("id_magaz");
    if (!w) return "";
    // The lookup moves the record of ID_MAGAZ, so its position is kept and put back on return.
    db::KeepArea keep(w, db::KeepArea::kRecord);
    known = w->seek(Value(suite::przeds() + suite::zaklad() + code));
    return known ? db::field_text(*w, "nazwa_mag") : std::string();
}

// The stock less the quantity already taken off: 10 held and 2.5 taken shows as 7.50000,
// right-aligned in 13 places.
std::string available(db::WorkArea& m) {
    return str(db::field_num(m, "ilosc") - db::field_num(m, "zdjety"), 13, 5);
}

// A menu line of a warehouse holding the goods (the card current in m).
std::string warehouse_line(const std::string& material, const std::string& code, db::WorkArea& m,
                           bool full) {
    // A warehouse without a name gets a placeholder padded to the width of the name field, so that
    // the quantities still line up in the menu.
    bool known = false;
    const std::string name = warehouse_name(code, known);
    const std::string n = known ? name
                                : padr("brak nazwy magazynu",
                                       db::field_width(*db::areas().find("id_magaz"), "nazwa_mag"));
    // The short form is left for one case, a warehouse whose name is unknown when the menu is
    // first built.
    if (known || full)
        return " Towar: " + material + ", mag: " + code + " - " + n + ", ilos`c`: " + available(m) +
               " ";
    return code + " - " + n + ", ilos`c`: " + available(m) + " ";
}

}  // namespace

// nPozIlosc comes in as the quantity wanted and goes out as the quantity not yet taken. True means
// the goods was found, not that all of it was issued, so the caller must look at the remainder.
// koniec is touched only at the line limit, where it ends the whole import.
bool stc_inspoz(const std::string& zn_Mat, Value& nPozIlosc, Value& BladPozycji, bool& koniec) {
    // Checked before the work area is saved, so this exit has nothing to restore.
    if (documents::moj_eof() >= 99999) {
        tk::kom3(Value::array({Value("Brak mox`liwos`ci wprowadzenia wie`cej nix` 99 999 pozycji."),
                               Value("Wprowadz` kolejne pozycje na drugim dokumencie !")}),
                 0, 0, 3);
        BladPozycji = Value("Przekroczona dozwolona ilos`c` pozycji");
        koniec = true;
        return false;
    }
    const std::vector<std::string> warehouses = considered_warehouses();
    Value saved;
    // has_card relies on the goods and warehouse order selected here. The exits below all restore
    // the saved area.
    db::zap_obszar(saved, "STAN_MAG", stock::kOrderGoodsWh);
    db::WorkArea& m = *db::areas().find("stan_mag");
    // Besides answering, it leaves STAN_MAG on the card found, and warehouse_line reads the
    // available quantity from that record. The code is sought as a number: "03" as 3.
    auto has_card = [&](const std::string& code) {
        return m.seek(
            Value(stock::goods_wh_key(stock::kCardFilt, zn_Mat, static_cast<int>(val(code)))));
    };
    bool found = false;
    if (memvar::log("stc_magaut")) {
        for (const std::string& code : warehouses) {
            // Checked before each warehouse: if the inserter brings 10 down to 6 and then to 0,
            // the third warehouse is not sought. A quantity of zero from the start counts as found
            // here without any card being looked up.
            if (nPozIlosc.as_num() <= 0) {
                found = true;
                break;
            }
            if (has_card(code)) {
                found = true;
                warehouse::ins_poz1(zn_Mat, val(code), &nPozIlosc, &BladPozycji, false);
            }
        }
    } else {
        // rows and codes are filled together, so the menu's answer n, counted from 1, belongs to
        // codes[n - 1].
        std::vector<std::string> rows, codes;
        for (const std::string& code : warehouses)
            if (has_card(code)) {
                found = true;
                codes.push_back(code);
                rows.push_back(warehouse_line(zn_Mat, code, m, false));
            }
        int current = 1;
        // The loop ends when nothing is left to take, when the operator declines to take more, or
        // when Esc in the menu is confirmed. In the last two cases the goods still counts as found
        // and the remainder goes back to the caller.
        while (!rows.empty() && nPozIlosc.as_num() > 0) {
            const std::string left = trimmed_number(nPozIlosc.as_num());
            if (!tk::decyzja(true, Value("Zdja`c` towar ze stanu magazynowego ?"), 0, 0,
                             Value::array({Value("Towar: " + zn_Mat),
                                           Value("Ilos`c` do s`cia`gnie`cia ze stanu: " + left)})))
                break;
            Value window;
            tk::MenuOptions o;
            o.current = current;
            o.keep = &window;
            o.title = "Wybierz magazyn, z kto`rego zdja`c` stan (" + left + ")";
            const int chosen = tk::menu(rows, o);
            if (chosen > 0) {
                current = chosen;
                const std::string& code = codes[static_cast<size_t>(chosen - 1)];
                warehouse::ins_poz1(zn_Mat, val(code), &nPozIlosc, &BladPozycji, true);
                // The card is sought again because the insertion may have moved the record or
                // changed its quantities; the menu line is then rebuilt with the present stock.
                if (has_card(code))
                    rows[static_cast<size_t>(chosen - 1)] = warehouse_line(zn_Mat, code, m, true);
                tk::zwin(window);
                continue;
            }
            // The menu leaves its window on the screen through o.keep, so it is folded here as
            // well as after an insertion.
            tk::zwin(window);
            if (tk::decyzja(
                    false, Value("Czy na pewno chcesz zakon`czyc` przetwarzanie towaru?"), 0, 0,
                    Value::array({Value("Towar: " + zn_Mat),
                                  Value("Nie s`cia`gnie`to jeszcze cal`ej ilos`ci towaru."),
                                  Value("Pozostal`o: " + trimmed_number(nPozIlosc.as_num()))})))
                break;
        }
    }
    // No considered warehouse has a card of the goods; this also covers an empty list of
    // warehouses.
    if (!found) {
        tk::kom3(Value("Nie znaleziono towaru \"" + alltrim(zn_Mat) + "\" !"), 0, 0, 3);
        db::odtw_obszar(saved);
        BladPozycji = Value("Brak towaru w magazynie");
        return false;
    }
    db::odtw_obszar(saved);
    return true;
}

bool stcwydr(const std::vector<std::pair<std::string, std::string>>& aZleTowary, bool bylo200) {
    // The frame is drawn with box characters when p_graf is set and with plain ASCII signs
    // otherwise; every line is built through the same helper, so the two never mix.
    const bool g = memvar::log("p_graf");
    auto ch = [g](unsigned char box, char plain) {
        return std::string(1, g ? static_cast<char>(box) : plain);
    };
    const std::string h = ch(0xC4, '-'), v = ch(0xB3, '|');
    auto run = [&h](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += h;
        return s;
    };
    // The print routines find their settings as memory variables by name. The scope must stay
    // alive until the device is closed, and it takes the variables away on return.
    memvar::PrivateScope scope;
    for (const char* n : {"dev_ss", "dev_ll", "dev_lp", "dev_druk_lp"}) scope.declare(n);
    scope.declare("urzadzenie", Value(0));
    scope.declare("rap_file", Value(""));
    scope.declare("dev_top", Value(0));
    scope.declare("dac_stronke", Value(false));
    scope.declare("dev_left", memvar::value("sp_lmargin"));
    // Columns of 5, 15 and 56 with four frame signs make 80 characters. The item rows match this
    // with 3, 13 and 54 characters between blanks, and the closing remark with 78 between two
    // signs; a change of one width has to be made in all of them.
    const std::string top =
        ch(0xDA, '/') + run(5) + ch(0xC2, '-') + run(15) + ch(0xC2, '-') + run(56) + ch(0xBF, '\\');
    const std::string mid =
        ch(0xC3, '|') + run(5) + ch(0xC5, '+') + run(15) + ch(0xC5, '+') + run(56) + ch(0xB4, '|');
    const std::string bottom =
        ch(0xC0, '\\') + run(5) + ch(0xC1, '-') + run(15) + ch(0xC1, '-') + run(56) + ch(0xD9, '/');
    // _data_dok may hold something other than a date, in which case an empty date is printed
    // instead of reading the wrong type.
    scope.declare(
        "dev_tytul",
        Value::array(
            {Value(text::_p("           Raport nie zapisanych towaro`w                 data: " +
                            dtoc(today()))),
             Value(""),
             Value("Dokument: " + memvar::text("_dokument") +
                   ", numer: " + memvar::text("text_dowodu") + ", data dokumentu: " +
                   dtoc(memvar::value("_data_dok").is_date() ? memvar::value("_data_dok").date()
                                                             : Date{})),
             Value(""), Value(top),
             Value(v + padc("L.p.", 5) + v + padc("Towar", 15) + v + padc(text::_p("Opis"), 56) +
                   v),
             Value(mid)}));
    scope.declare("dev_stopka", Value::array({Value(bottom), Value(tk::txt_reklama())}));
    // Choosing no device is not a failure: nothing is printed and the answer is still true.
    if (tk::wyb_urz("Raport nie zapisanych towaro`w") == tk::Device::None) return true;
    try {
        if (tk::dev_open()) {
            int n = 0;
            for (const auto& [code, reason] : aZleTowary)
                tk::dev_linia(Value(v + " " + str(++n, 3, 0) + " " + v + " " +
                                    padr(text::_p(code), 13) + " " + v + " " +
                                    padr(text::_p(reason), 54) + " " + v));
            if (bylo200)
                tk::dev_linia(
                    Value(v + padc(text::_p("Przekroczona liczba 200 bl`e`do`w !"), 78) + v));
        }
    } catch (const expr::BreakSignal&) {
        // a break inside the printing ends it; the device is closed all the same
    } catch (...) {
        // Other exceptions go on to the caller, but only after the device is closed, as the close
        // below would be skipped.
        tk::dev_close();
        throw;
    }
    tk::dev_close();
    return true;
}

bool stc_pozww(std::string& opisbledu) {
    // Steps down into POZYCJE; the first node there must be a POZYCJA, so an empty list is refused
    // as a document without items.
    bool result = va_childnode(std::string("POZYCJE"), opisbledu);
    if (result && !(tk::ie_nodetop() && va_name() == "POZYCJA")) {
        opisbledu = "Brak pozycji dokumentu";
        result = false;
    }
    if (!result) {
        joinery::stl_okdok() = false;
        return false;
    }
    Value saved;
    db::zap_obszar(saved, "STAN_MAG", stock::kOrderGoodsWh);
    db::WorkArea& m = *db::areas().find("stan_mag");
    const int width = db::field_width(m, "material");
    std::vector<std::pair<std::string, std::string>> faults;
    bool bylKom200 = false, koniec = false;
    int nZapisano = 0;
    auto fault = [&](const std::string& code, const std::string& reason) {
        if (bylKom200) return;
        // The check comes before the insertion, so 201 entries are kept; the 202nd fault shows the
        // message once and sets the flag, and later ones are dropped silently. The import itself
        // goes on.
        if (faults.size() > 200) {
            tk::kom3(Value::array({Value("Liczba bl`e`dnych pozycji przekroczyl`a 200 !"),
                                   Value("Dalsze dzial`anie funkcji nie be`dzie raportowane.")}),
                     0, 0, 5);
            bylKom200 = true;
            return;
        }
        faults.emplace_back(padr(alltrim(code), static_cast<size_t>(width)), padr(reason, 50));
    };
    while (!koniec && result) {
        if (!tk::ie_node() || va_name() != "POZYCJA") {
            opisbledu = "Brak wezla: POZYCJA";
            result = false;
            break;
        }
        if (!(result = va_childnode(std::nullopt, opisbledu))) break;
        Value ident(""), opis, ilosc, jm;
        // Looked for first because the identifier may be absent: ident then stays empty and the
        // item is listed as a fault without stopping the import.
        if (tk::ie_seek("Identyf"))
            result = stc_value("Identyf", ident, opisbledu, false, Value(""));
        if (result) result = stc_value("Opis", opis, opisbledu, false, Value(""));
        if (result) result = stc_value("Ilosc", ilosc, opisbledu, false, Value(0));
        if (result) result = stc_value("Jm", jm, opisbledu, false, Value(""));
        if (result) {
            const std::string whole = alltrim(ident.as_str());
            const std::string code = padr(whole, static_cast<size_t>(width));
            db::AreaGuard g(m.number());
            // An item without an identifier names no goods, nor does one longer than a goods
            // code (cut, it would name the goods its beginning is the code of): it is listed as
            // not found.
            if (!whole.empty() && whole.size() <= static_cast<size_t>(width) &&
                m.seek(Value(text::_pl(suite::przeds() + suite::zaklad() +
                                       std::string(stock::kCardFilt) + code)))) {
                const std::string material = db::field_text(m, "material");
                // A copy is handed over, which stc_inspoz lowers to the quantity still missing.
                Value qty(ilosc.as_num()), blad("");
                if (stc_inspoz(material, qty, blad, koniec)) {
                    // An item issued in part counts as written and is listed as well: 10 wanted
                    // with 3 missing adds one to both totals, so their sum may exceed the number
                    // of items.
                    ++nZapisano;
                    if (qty.as_num() > 0)
                        fault(code,
                              "Brakuja`ca ilos`c` na magazynie: " + trimmed_number(qty.as_num()));
                } else {
                    fault(code, blad.as_str());
                }
            } else {
                fault(code, "Brak towaru w magazynie");
            }
        }
        // Back from the item's fields to the POZYCJA itself, without which the next sibling would
        // be sought among the fields. After a failure no step up is made, and the current node
        // stays where reading stopped.
        if (result) result = va_parentnode(opisbledu);
        // koniec set by the line limit is left alone, and result stays true: the items already
        // inserted remain and the list of faults is still offered.
        if (result && !koniec) koniec = !tk::ie_nextnode();
    }
    db::odtw_obszar(saved);
    // The second step up leaves POZYCJE and returns to the level the import started from.
    if (result) result = va_parentnode(opisbledu);
    joinery::stl_okdok() = result;
    // The list is offered only after a complete reading, and whether it is printed does not alter
    // the result.
    if (result && !faults.empty() &&
        tk::decyzja(
            true, Value("Wydrukowac` informacje` o nie zapisanych towarach ?"), 0, 0,
            Value::array(
                {Value(padr("Nie wszystkie pozycje zostal`y w cal`os`ci zapisane", 52)),
                 Value(padr("na dokumencie:", 52)),
                 Value(padr("Zapisano    : " + str(nZapisano, 3, 0), 52)),
                 Value(
                     padr("Nie zapisano: " + str(static_cast<double>(faults.size()), 3, 0), 52))})))
        stcwydr(faults, bylKom200);
    return result;
}

// Adapts the routine to callers that hold the error text in a Value: anything but a character
// value goes in as an empty text, and the Value is overwritten on success too. The std::string
// argument selects the other overload, so this does not call itself.
bool stc_pozww(Value& opisbledu) {
    std::string opis = opisbledu.is_char() ? opisbledu.str() : std::string();
    const bool result = stc_pozww(opis);
    opisbledu = Value(opis);
    return result;
}

}  // namespace exchange
