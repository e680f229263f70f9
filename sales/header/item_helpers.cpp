// The module-level state of the sales editor and two working routines of its item editor.
//
// The state lives as long as the program: the column expressions and pictures of the item
// browse (filled by each interactive item stage), the amount-discount flag, the
// discount-recompute flag and the list of source documents (entries of 7 characters: a mark,
// "|" the mirror document or "?" a copied offer or order, and a 6-character reference). Every
// other module reaches it only through the accessors.
//
// F_CZY_WPISANY finds the goods of a new line already on the document and may add the new
// quantity to that line; BONIFKI writes a line's value at its price after discount and carries
// its discount into the header total. Neither takes a lock.
#include "fiscal/scale.h"
#include "goods/goods.h"
#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/kept_area.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "sales/header/header.h"
#include "sales/header/others.h"
#include "sales/rules/rules.h"
#include "sales/sales.h"

using namespace platform;

namespace sales {
namespace {

// Keeps the editor's shared state and does the arithmetic for a document line. The setters fill
// the state and bonifki both reads and changes it: bon_nie_pr holds back the przel_bon mark that a
// non-zero discount would otherwise set. Both working routines act on the record where tymczas
// stands, and f_czy_wpisany also needs stan_mag on the goods being entered. f_czy_wpisany changes
// a quantity and leaves the pricing to _oblicz, while bonifki expects price and quantity to be in
// the record already. The registrars at the end make the same functions callable by name from
// expressions.
struct EditorState {
    Value tab_kol;
    Value tab_pict;
    bool bon_nie_pr = false;
    bool przel_bon = false;
    std::string s_doki;
};

EditorState& state() {
    static EditorState s;
    return s;
}

// A numeric nr_el picks one entry of an array table. With another kind of argument, or before the
// table is set, the stored value comes back whole, so a caller must be ready for an array or an
// empty value.
Value table_entry(const Value& table, const Value& nr_el) {
    if (nr_el.is_num() && table.is_array()) return table.at(static_cast<size_t>(nr_el.num()));
    return table;
}

// The caller's input list (the module's and the public getList) emptied.
void empty_getlist() {
    tk::current_getlist().clear();
    // Assigned where the variable exists already, so that emptying the list does not create a
    // getList as a side effect.
    if (memvar::find("getList")) memvar::assign("getList", Value::array());
}

// Tested with >, so 999999999999.99 itself still passes and the next grosz up is refused.
constexpr double kFieldLimit = 999999999999.99;

void range_exceeded() {
    tk::kom3(Value("Przekroczony zakres pola. Zapis niemox`liwy !"));
    // The flag outlasts the message: bonifki skips the document totals while it is set, and
    // nothing in these routines lowers it again.
    memvar::assign("czy_przekroczony", Value(true));
}

}  // namespace

Value tab1(const Value& nr_el) {
    return table_entry(state().tab_kol, nr_el);
}

Value tab2(const Value& nr_el) {
    return table_entry(state().tab_pict, nr_el);
}

// Both tables are replaced together because tab1 and tab2 are asked with the same position
// numbers; a column table paired with another stage's pictures would format the wrong column.
void set_item_columns(const Value& tab_kol, const Value& tab_pict) {
    state().tab_kol = tab_kol;
    state().tab_pict = tab_pict;
}

void forget_editor_state() {
    state() = EditorState{};
}

bool bon_nie_pr(const Value& lCo) {
    if (lCo.is_log()) state().bon_nie_pr = lCo.log();
    return state().bon_nie_pr;
}

// Unlike bon_nie_pr, this gives the setting from before the call, so a caller can keep the answer,
// switch the flag for a while and pass the answer back to restore it.
bool _bon_nie_pr(const Value& lUstaw) {
    const bool before = state().bon_nie_pr;
    if (lUstaw.is_log()) state().bon_nie_pr = lUstaw.log();
    return before;
}

// bonifki raises this flag and does not lower it, so it stays up over any number of lines until
// someone passes false or the state is forgotten.
bool przel_bon(const Value& lCo) {
    if (lCo.is_log()) state().przel_bon = lCo.log();
    return state().przel_bon;
}

std::string s_doki(const Value& cCo) {
    if (cCo.is_char()) state().s_doki = cCo.str();
    return state().s_doki;
}

// True tells the caller that the goods were found and dealt with. A numeric ostatni_rek makes this
// a silent test over records up to that number; without it the user is asked and the quantity may
// be added. Refusing the question gives false, as if nothing had been found, while Escape in the
// quantity window gives true with nothing added.
bool f_czy_wpisany(const Value& ostatni_rek) {
    db::WorkArea* tym = db::areas().find("tymczas");
    db::WorkArea* stan = db::areas().find("stan_mag");
    if (!tym || !stan) return false;
    const int area_before = db::areas().current_area();
    const uint32_t limit = ostatni_rek.is_num() ? static_cast<uint32_t>(ostatni_rek.num())
                                                : tym->table().record_count();
    if (!memvar::log("czy_fakt") && !memvar::log("czy_parag")) return false;
    db::areas().select_area(tym->number());
    // The scan and the later go_to move tymczas off the line being entered, so its record number
    // is kept here and put back just before the function returns.
    const uint32_t current = tym->recno();
    const std::string material = db::field_text(*stan, "material");
    const double magazyn = db::field_num(*stan, "magazyn");
    const double cena = db::field_num(*stan, "cena");
    uint32_t found = 0;
    for (tym->go_top(); !tym->eof(); tym->skip(1)) {
        if (tym->recno() > limit) break;
        // The line being entered is left out, otherwise it could match itself. The same material
        // from another store or at another price is a separate line, and so is one whose mag_new
        // is not zero.
        if (tym->recno() != current && db::field_text(*tym, "material") == material &&
            db::field_num(*tym, "magazyn") == magazyn && db::field_num(*tym, "cena") == cena &&
            db::field_num(*tym, "mag_new") == 0) {
            found = tym->recno();
            break;
        }
    }
    bool result = false;
    if (found && ostatni_rek.is_num()) {
        result = true;
    } else if (found && tk::decyzja(true, Value("Czy dodac` ilos`c` do poprzedniej pozycji ?"), 0,
                                    0, Value("Taki towar jest jux` wpisany na tym dokumencie !"))) {
        // The read under way belongs to the new line, which is being dropped in favour of the old
        // one; it is told to end and its list is emptied before the small window starts a read of
        // its own.
        tk::readkill(true);
        empty_getlist();
        Value il(0.0, 13, 5);
        bool esc = false;
        {
            tk::ColourSetGuard colours(Value(38));
            tk::WindowGuard win(
                tk::_rozwin(-2, 7, 5, 13, 75, "Dodanie ilos`ci do poprzedniej pozycji", Value(38)));
            term::devpos(9, 7);
            term::devout(text::_p("Taki towar jest jux` wpisany na tym dokumencie !"));
            term::devpos(10, 7);
            term::devout(text::_p("Nowa ilos`c` zostanie dodana do poprzedniej pozycji."));
            const std::string prompt = text::_p("Wprowadz` ilos`c` dla nowej pozycji:");
            term::devpos(12, 17);
            term::devout(prompt);
            // Position 5 of the browse pictures is used so that the quantity looks as it does in
            // the browse; the fixed picture serves when no interactive item stage has filled the
            // table.
            const Value pict = tab2(Value(5));
            auto get = tk::Get::ref(12, 17 + static_cast<int>(prompt.size()) + 1, il, "_il",
                                    pict.is_char() ? pict.str() : std::string("99999999.99999"));
            const bool no_check = memvar::log("czy_oferta") || memvar::log("czy_zamowienie") ||
                                  memvar::log("no_stany");
            // Offers, orders and documents without stock movements accept any quantity. Otherwise
            // s_ok_zwrot receives dod by address and may change it, so the value that goes back
            // into il is dod and not what was typed.
            get->valid([&il, no_check](tk::Get&) {
                if (no_check) return true;
                double dod = il.as_num();
                if (!s_ok_zwrot(&dod)) return false;
                const bool ok = ok_il_t(dod);
                il = Value(dod, 13, 5);
                return ok;
            });
            Value before;
            // With the scale on, key 17 fills il from the device during this read. The block holds
            // il by reference, so the former handler must be back before this function ends.
            const bool scale = memvar::num("sp_axiscom") != 0;
            if (scale)
                before = term::setkey(17, term::make_block([&il](std::span<Value>) {
                                          devices::il_z_wagi(&il);
                                          return Value();
                                      }));
            tk::GetList list{get};
            tk::readmodal(list);
            if (scale) term::setkey(17, before);
            empty_getlist();
            esc = term::lastkey() == term::K_ESC;
        }
        result = true;
        if (!esc) {
            tym->go_to(found);
            // The found line's figures are noted before its quantity changes, since _oblicz
            // rewrites the line afterwards. Entry 3 takes vat_symbol when os_panstwo is blank;
            // otherwise it takes id_st_oss, and entry 4 gets U for grupa "u" or D for the rest.
            Value tab_fast = memvar::value("tab_fast");
            if (tab_fast.is_array() && tab_fast.arr().size() >= 4) {
                tab_fast.at(1) = db::field_value(*tym, "wartosc_p");
                tab_fast.at(2) = db::field_value(*tym, "kw_podatku");
                const std::string kraj = memvar::text("os_panstwo");
                if (alltrim(kraj).empty()) {
                    tab_fast.at(3) = db::field_value(*tym, "vat_symbol");
                } else {
                    tab_fast.at(3) = db::field_value(*tym, "id_st_oss");
                    tab_fast.at(4) = Value(db::field_text(*tym, "grupa") == "u" ? "U" : "D");
                }
            }
            // Packaging is told the old and the new quantity: 10 on the line and 4 typed gives the
            // pair 10 and 14. If op_zdj_zw refuses, the line keeps its 10 and the function returns
            // false.
            const double ilosc = db::field_num(*tym, "ilosc");
            if (db::field_text(*tym, "grupa") != "u" && memvar::text("_typ") != "nic" &&
                !memvar::log("no_stany") && !memvar::log("czy_oferta") &&
                !memvar::log("czy_zamowienie") && memvar::log("czy_opak"))
                result =
                    packaging::op_zdj_zw(ilosc, ilosc + il.as_num(), false, memvar::log("_czy_vat"),
                                         Value(), !memvar::log("czy_kasa"));
            if (result) {
                db::put_field(*tym, "ilosc", Value(ilosc + il.as_num()));
                _oblicz(Value(5));
            }
        }
    }
    tym->go_to(current);
    db::areas().select_area(area_before);
    return result;
}

// The line discount is held net. Where _czy_vat is set the header takes it unchanged; otherwise
// tax is added, so 100.00 at a rate of 23 counts as 123.00.
double header_share_of_discount(double bonifik_p, const Value& vat_symbol) {
    if (memvar::log("_czy_vat")) return bonifik_p;
    return bonifik_p + e_round(suite::getprocptu(vat_symbol) * bonifik_p / 100, 2);
}

// Builds the header discount afresh from the lines that are not deleted, with the same share per
// line that bonifki adds and subtracts. The record position is kept, and the final rounding
// removes the binary residue of the summing.
double lines_header_discount() {
    db::WorkArea* tym = db::areas().find("tymczas");
    if (!tym) return 0;
    db::KeepArea keep(tym, db::KeepArea::kRecord);
    double sum = 0;
    for (tym->go_top(); !tym->eof(); tym->skip())
        if (!tym->table().deleted())
            sum += header_share_of_discount(db::field_num(*tym, "bonifik_p"),
                                            db::field_value(*tym, "vat_symbol"));
    return e_round(sum, 2);
}

// The answer is true on every path, so it says nothing about success: a value over the limit is
// reported through czy_przekroczony.
bool bonifki(bool czy_nowe_bon, int pole, bool czy_wyswietlac) {
    db::WorkArea* tym = db::areas().find("tymczas");
    if (!tym) return true;
    auto num = [tym](const char* f) { return db::field_num(*tym, f); };
    const double v = e_round(num("cena_pobon") * num("ilosc"), 2);
    // Tested before the first write, so a line whose value is too large keeps its former figures
    // and the totals are not touched.
    if (v > kFieldLimit) {
        range_exceeded();
        return true;
    }
    bool rn = false;
    if (db::WorkArea* b = db::areas().find("baza_dok"))
        rn = db::field_text(*b, "rodz_ewid") == "RN";
    const bool p_vat = memvar::log("p_vat");
    const bool netto = memvar::log("_czy_vat");
    double old_net = 0;
    if (p_vat && !netto) {
        db::put_field(*tym, "wart_brut", Value(v));
        if (rn) db::put_field(*tym, "wartosc_p", Value(v));
    } else {
        // The old value has to be read before the new one replaces it, because global_wart is
        // later corrected by the difference.
        old_net = num("wartosc_p");
        db::put_field(*tym, "wartosc_p", Value(v));
        if (p_vat && rn) db::put_field(*tym, "wart_brut", Value(v));
    }
    const double cena_sp = num("cena_sp");
    const double bon_proc = num("bon_proc");
    double d = 0;
    // d is the discount on one unit. The two percentage ways differ in what is rounded: at cena_sp
    // 1.234 and 10 percent, the first rounds the discount to 0.12, while the second rounds the
    // price to 1.11 and leaves 0.124. Without a percentage, d is the gap between the two prices.
    if (bon_proc != 0 && memvar::log("sp_bonifki"))
        d = e_round(bon_proc * cena_sp / 100, 2);
    else if (bon_proc != 0)
        d = cena_sp - e_round(cena_sp - bon_proc * cena_sp / 100, 2);
    else
        d = cena_sp - num("cena_pobon");
    if (d != 0 && !state().bon_nie_pr) state().przel_bon = true;
    const Value symbol = db::field_value(*tym, "vat_symbol");
    // The prices here include tax, so its share is taken out before multiplying by quantity; with
    // a share of 20, a d of 10.00 becomes 8.00.
    if (!netto) {
        const double k = e_round(d * gross_share(symbol) / 100, 2);
        d -= k;
    }
    const double a = e_round(d * num("ilosc"), 2);
    const double faktura = memvar::num("_faktura");
    bool exceeded = false;
    if (a > kFieldLimit) {
        range_exceeded();
        exceeded = true;
    } else {
        const double old_a = num("bonifik_p");
        db::put_field(*tym, "bonifik_p", Value(a));
        if (faktura < 12) {
            // An existing line first gives back its old share: a header of 50.00 with a line going
            // from 10.00 to 12.00 becomes 52.00 when _czy_vat is set. A new line has nothing to
            // give back and adds its full share.
            const double n = memvar::num("_bonifik_n") + header_share_of_discount(a, symbol) -
                             (czy_nowe_bon ? 0 : header_share_of_discount(old_a, symbol));
            memvar::assign("_bonifik_n", Value(n, 15, 2));
        }
        if (memvar::log("_czy_jest")) {
            const std::string bold = term::k_bold(Value(0), Value(38));
            if (memvar::log("czy_parag")) {
                term::devpos(5, 58);
                term::devoutpict(memvar::value("_bonifik_n"), memvar::text("pt_wart_s"), bold);
            } else {
                term::devpos(6, 30);
                term::devoutpict(memvar::value("_bonifik_n"), "9999999999.99", bold);
            }
        }
    }
    if (!exceeded && !memvar::log("czy_przekroczony")) {
        // Both cases went through the branch that filled old_net, so the total moves by the true
        // difference: 1000.00 with a line going from 100.00 to 120.00 becomes 1020.00.
        if ((p_vat && netto) || (!p_vat && (faktura == 2 || faktura == 4)))
            memvar::assign("global_wart",
                           Value(memvar::num("global_wart") - old_net + num("wartosc_p"), 15, 2));
        const bool oferta = memvar::log("czy_oferta") || memvar::log("czy_zamowienie");
        // New lines and p_vat documents skip this recount, except for field 9 of an RN document
        // that is no offer or order.
        if ((!czy_nowe_bon && !p_vat) || (rn && !oferta && pole == 9)) {
            const char* rodzaj = "sp";
            if (faktura >= 12)
                rodzaj = "sp_kor";
            else if ((faktura == 2 || faktura == 4) && !memvar::log("czy_kasa") &&
                     !memvar::log("czy_parag"))
                rodzaj = "sp_sn";
            daj_wart_vat(rodzaj, Value(czy_wyswietlac));
        }
    }
    tym->table().flush_record();
    return true;
}

namespace {

const expr::Registrar reg_tab1("TAB1", [](expr::Args& a) { return tab1(a[0]); });
const expr::Registrar reg_tab2("TAB2", [](expr::Args& a) { return tab2(a[0]); });
const expr::Registrar reg_bon_nie_pr("BON_NIE_PR",
                                     [](expr::Args& a) { return Value(bon_nie_pr(a[0])); });
const expr::Registrar reg__bon_nie_pr("_BON_NIE_PR",
                                      [](expr::Args& a) { return Value(_bon_nie_pr(a[0])); });
const expr::Registrar reg_przel_bon("PRZEL_BON",
                                    [](expr::Args& a) { return Value(przel_bon(a[0])); });
const expr::Registrar reg_s_doki("S_DOKI", [](expr::Args& a) { return Value(s_doki(a[0])); });
const expr::Registrar reg_f_czy_wpisany("F_CZY_WPISANY",
                                        [](expr::Args& a) { return Value(f_czy_wpisany(a[0])); });
// Expressions can pass two arguments; czy_wyswietlac then takes its declared default.
const expr::Registrar reg_bonifki("BONIFKI", [](expr::Args& a) {
    return Value(bonifki(a[0].as_log(), static_cast<int>(a[1].as_num())));
});

}  // namespace
}  // namespace sales
