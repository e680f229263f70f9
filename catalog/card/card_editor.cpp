// The goods card form (CHANGE_MATER): creates a card (new, a copy of the current one, or the
// current goods item in another warehouse) or edits the current one. The form works on
// variables, never on the record: an accepted form goes to the saving sequence
// (card_save.cpp), which writes the card.
//
// An edited card's semaphore is held from the preparation to the end, so two stations never
// edit one card at once. On every exit the table's filter and the VAT-rate table kind are as on
// entry; once the form was shown, also STAN_MAG's order (zn1), the colour set and key-help line.
#include <vector>

#include "catalog/card/card.h"
#include "catalog/card/card_form.h"
#include "catalog/card/card_internal.h"
#include "catalog/catalog.h"
#include "documents/documents.h"
#include "fiscal/fiscal.h"
#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/suite/classification.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/operators.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/lock_dialog.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/numbers.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"

using namespace platform;

namespace goods {

using namespace card_detail;

namespace {

// The two help texts differ in the F2 entry: a new card also offers the choice of the goods group
// ("gr."), which the F2 handler in change_mater runs under nowy alone.
constexpr const char* kHelpNew =
    "F2-Wybo`r gr./Jm/Waluty,F3-PLU/Nazwa,F4-Niewykorzystane PLU,F6-Wyliczanie ceny minimalnej "
    "na podstawie cen zakupu,Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja";
constexpr const char* kHelpEdit =
    "F2-Jm/Waluty,F3-PLU/Nazwa,,F4-Niewykorzystane PLU,F6-Wyliczanie ceny minimalnej na "
    "podstawie cen zakupu,Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja";

// Reads an optional logical argument. A value of another type, an omitted one included, gives def,
// so callers may leave trailing arguments out.
bool flag(const Value& v, bool def) {
    return v.is_log() ? v.log() : def;
}

// Which elements of aNewTowar are used (elements 1-3, element 4, element 6).
struct NewTowarUse {
    bool ids = false, barcode = false, vat = false;
};
// The array's length selects what is taken. Under 4 elements: nothing. 4: names and barcode. 5
// with a true fifth element: the names, and the barcode when the record has none. 5 with another
// fifth element: the barcode, while code, warehouse and name come from the record. 6 or more: all
// three groups, the VAT symbol from element 6.
NewTowarUse new_towar_use(const Value& a, bool record_barcode_empty) {
    NewTowarUse u;
    if (!a.is_array()) return u;
    const size_t n = a.arr().size();
    if (n < 4) return u;
    // The type is tested before log() is called, so a fifth element that is not logical counts as
    // false.
    const bool fifth = n >= 5 && a.at(5).is_log() && a.at(5).log();
    u.ids = n == 4 || n >= 6 || (n == 5 && fifth);
    u.barcode = n == 4 || n >= 6 || (n == 5 && !fifth) || record_barcode_empty;
    u.vat = n >= 6;
    return u;
}

std::string vat_description(const Value& symbol) {
    // The width of 10 matches the "XXXXXXXXXX" picture of the VAT fields. The second rate's check
    // compares a field with this padded text, so the two widths must change together.
    return padr(suite::getopsptu(symbol), 10);
}

// The rate a VAT field stands for: the symbol held while the field shows its description, else
// the rate whose description or symbol was typed (a blank, refused by the check, when none is).
Value typed_rate(const Value& typed, const Value& symbol) {
    // An unchanged description gives back the held symbol without the lookup by text, so leaving
    // the field untouched cannot move the card to another rate described in the same words.
    if (alltrim(typed.as_str()) == alltrim(suite::getopsptu(symbol))) return symbol;
    const std::string s = suite::vat_symbol_of_text(typed.as_str());
    // A blank is returned instead of an empty string, the same form in which "no rate" is kept in
    // _vat2.
    return Value(s.empty() ? std::string(" ") : s);
}

// The starting values of the form (the record STAN_MAG stands on; for a new card the empty
// position past the last record).
void starting_values(CardForm& f, db::WorkArea& w) {
    // Reads the record w stands on and fills f and the private variables; the record itself is not
    // written. The caller chooses the position first and goes back afterwards. The privates must
    // already be declared, since the values are assigned by name.
    const bool nowy = f.nowy();
    // A copy to another warehouse (bylo_f6) and a copy made with lOld2New are not fresh: they take
    // price, VAT, unit and currency from the source record, where a fresh card takes the defaults.
    const bool fresh = !f.edycja_mat && !f.bylo_f6 && !f.lOld2New;  // the kind "new"
    const NewTowarUse use = new_towar_use(f.aNewTowar, alltrim(ftext(w, "kodpaskowy")).empty());
    // Numbers are stored with their width and decimals (here 13 and 5), which fix the form a field
    // gets.
    f.nMin = Value(fresh ? 0.0 : fnum(w, "minimum"), 13, 5);
    if (use.ids) {
        memvar::assign("get_mater", Value(code13(f.aNewTowar.at(1).as_str())));
        memvar::assign("get_mag", Value(f.aNewTowar.at(2).as_num(), 3, 0));
        f.get_nazwa = Value(padr(f.aNewTowar.at(3).as_str(), stan_mag_width("nazwa_mat")));
        // With the identity taken from aNewTowar the card is for another goods item, so the GTU
        // mark of the source record is not carried over.
        f._oz_gtu = Value("  ");
    } else {
        memvar::assign("get_mater", Value(ftext(w, "material")));
        memvar::assign("get_mag", Value(fnum(w, "magazyn"), 3, 0));
        f.get_nazwa = Value(ftext(w, "nazwa_mat"));
        f._oz_gtu = Value(ftext(w, "oz_tow_gtu"));
    }
    // get_cena and old_cena start equal. old_cena keeps the opening price while the form changes
    // get_cena, which gives the price check something to compare with.
    const double price = fresh ? 0.0 : stock::stanmag_cena(e_round(fnum(w, "cena"), 2));
    memvar::assign("get_cena", Value(price, 13, 2));
    memvar::assign("old_cena", Value(price, 13, 2));
    if (use.vat) {
        // Element 6 serves as both the first and the second rate, so here the second one is not
        // left blank.
        memvar::assign("_vat", Value(f.aNewTowar.at(6).as_str()));
        memvar::assign("_vat2", Value(f.aNewTowar.at(6).as_str()));
    } else if (fresh) {
        memvar::assign("_vat", Value(suite::getsymbptu(1)));
        memvar::assign("_vat2", Value(" "));
    } else {
        memvar::assign("_vat", Value(ftext(w, "vat_symbol")));
        memvar::assign("_vat2", Value(ftext(w, "vat_symb_2")));
    }
    f._vat_ops = Value(vat_description(memvar::value("_vat")));
    // When the card has no second rate the field shows the description of getsymbptu(1), not of
    // the card's own _vat, while _vat2 itself stays blank. The check of this field has to tell
    // that display from a real choice.
    f._vat_ops2 = Value(memvar::text("_vat2") == " " && !use.vat
                            ? vat_description(Value(suite::getsymbptu(1)))
                            : vat_description(memvar::value("_vat2")));
    double il = 0;
    // Stock is shown for an edited card; a created one, copies included, starts with 0. Under
    // price history the amount in zdjety is taken off: ilosc 10 with zdjety 3 gives 7, in both
    // get_ilosc and old_il.
    if (f.edycja_mat) {
        il = fnum(w, "ilosc");
        if (stock::price_history()) il -= fnum(w, "zdjety");
    }
    f.get_ilosc = Value(il, 13, 5);
    memvar::assign("old_il", Value(il, 13, 5));
    // Without p_vat the prices count as gross whatever the record says. With it, a fresh card
    // takes the setting sp_czy_br and the others the record's flag. The answer is kept as the text
    // "Tak" or "Nie", and later code compares it with exactly these words.
    const bool vat_payer = memvar::log("p_vat");
    bool gross = true;
    if (vat_payer)
        gross = fresh ? memvar::log("sp_czy_br") : db::field_value(w, "czy_brut").as_log();
    memvar::assign("czy_br", Value(gross ? "Tak" : "Nie"));
    // For a new card or an lOld2New copy the group is left as the caller set it, or at the "t"
    // declared in change_mater.
    if (f.edycja_mat || f.bylo_f6) memvar::assign("symb_grupy", Value(ftext(w, "grupa")));
    f._jm = Value(fresh ? padr(memvar::text("sp_jm"), 6) : ftext(w, "jm"));
    f._jm_nazwa = Value(padr(suite::jm_nazwa(f._jm), 10));
    // A record with a blank currency is read as "PLN". old_waluta keeps this starting value so
    // that ok_wal can compare the typed symbol with it.
    const std::string wal = fresh ? "PLN" : ftext(w, "waluta");
    f._waluta = Value(alltrim(wal).empty() ? std::string("PLN") : wal);
    f.old_waluta = f._waluta;
    f.get_sww = Value(ftext(w, platform::suite::classified_by_pkwiu() ? "pkwiu" : "sww"));
    // Two values are kept for the lump-sum rate: _rycz as the record stores it, and get_rycz, the
    // result of ry_staw1, for the screen.
    f._rycz = Value(fnum(w, "ryczalt"), 4, 1);
    f.get_rycz = Value(documents::ry_staw1(f._rycz.num(), 0).as_num(), 4, 1);
    // lZerCenySp clears the three sale prices, the markup, the minimum price and its coefficient.
    // A fresh card needs no clearing, because it reads these from the empty position past the last
    // record.
    const bool zero = f.lZerCenySp && !fresh;
    f.get_cena1 = Value(zero ? 0.0 : fnum(w, "cena1"), 13, 2);
    f.get_cena2 = Value(zero ? 0.0 : fnum(w, "cena2"), 13, 2);
    f.get_cena3 = Value(zero ? 0.0 : fnum(w, "cena3"), 13, 2);
    f.get_narzut = Value(zero ? 0.0 : fnum(w, "narzut"), 8, 2);
    f._csp_min = Value(zero ? 0.0 : fnum(w, "csp_min"), 13, 2);
    f._mar_cmin = Value(zero ? 0.0 : fnum(w, "mar_cmin"), 6, 2);
    f.get_uwagi = Value(ftext(w, "uwagi"));
    f._skl = Value(ftext(w, "skladniki"));
    f._typ_rec = Value(fnum(w, "typ_rec"), 1, 0);
    f._opis = db::field_value(w, "opis");
    // A description that does not come back as text is replaced, so later code can treat _opis as
    // a string.
    if (!f._opis.is_char()) f._opis = Value("");
    f.get_akt = Value(db::field_value(w, "aktualny").as_log());
    // The operator is asked just for a copy to another warehouse, with p_unik_plu set and
    // something to carry over: a fiscal name or a PLU other than 0. In the other cases fiskopia
    // stays false and no question appears.
    f.fiskopia = false;
    if (f.bylo_f6 && memvar::log("p_unik_plu") &&
        (!alltrim(ftext(w, "nazwa_fis")).empty() || val(alltrim(ftext(w, "plu"))) != 0))
        f.fiskopia =
            tk::decyzja(true, Value("Przenies`c` PLU i nazwe` fiskalna` do nowego magazynu ?"));
    // PLU and fiscal name survive for an edited card or after a "yes" to the question above.
    // Otherwise they start at 0 and blank, so two cards do not begin with the same fiscal identity
    // unless the operator wanted it.
    const bool fiscal_kept = f.edycja_mat || (f.bylo_f6 && f.fiskopia);
    f.nplu = Value(fiscal_kept ? val(alltrim(ftext(w, "plu"))) : 0.0);
    f.cnazwa_fis = Value(fiscal_kept ? ftext(w, "nazwa_fis") : space(stan_mag_width("nazwa_fis")));
    const std::string cs = ftext(w, "cenaspfisk");
    // Blank fiscal settings get the defaults "1" and " 1", which pass the checks of their fields
    // (1 to 3 and 1 to 20).
    f.ccenasp = Value(alltrim(cs).empty() ? std::string("1") : cs);
    const std::string dz = ftext(w, "dzial");
    f.cdzial = Value(alltrim(dz).empty() ? std::string(" 1") : dz);
    f.cpaskowy = Value(use.barcode ? padr(f.aNewTowar.at(4).as_str(), stan_mag_width("kodpaskowy"))
                                   : ftext(w, "kodpaskowy"));
    (void)nowy;
}

// The text shown for a value that is not a field: in the highlight colour.
void show(int row, int col, const std::string& text) {
    term::put_text(row, col, text, term::pair_attr(38, 2));
}
void label(int row, int col, std::string_view text) {
    // Labels go through screen_form before they are shown; show() above puts its text out as it
    // stands.
    term::put_text(row, col, tk::screen_form(text), term::pair_attr(38, 1));
}

}  // namespace

// Prepares the surroundings, shows the form until it is saved or given up, then puts the
// surroundings back. What an exit must undo depends on how far the call got: the filter alone,
// then restore_rates, and from the first showing of the form give_up. A new early return has to
// use the one that fits its place.
bool change_mater(const ChangeMaterArgs& a) {
    db::WorkArea& w = stock::stan_mag();
    db::areas().select_area(w.number());
    CardForm f;
    f.edycja_mat = a.edycja_mat;
    // An order number of 0 or less becomes 1. This order is the one set on both ways out of the
    // form.
    f.zn1 = a.zn1 > 0 ? a.zn1 : 1;
    // Editing takes precedence: both copy kinds, here and in lOld2New below, are dropped when
    // edycja_mat is set, so later tests of bylo_f6 need not ask about editing again.
    f.bylo_f6 = !f.edycja_mat && a.bylo_f6;
    f.czy_usl = a.czy_usl;
    f.set_nr_mag = a.set_nr_mag;
    f.czy_opak = flag(a.czy_opak, false);
    f.lOld2New = !f.edycja_mat && flag(a.lOld2New, false);
    f.aNewTowar = a.aNewTowar;
    f.WyswIlCeny = flag(a.WyswIlCeny, true);
    f.lZerCenySp = flag(a.lZerCenySp, false);
    const bool nowy = f.nowy();

    // 1-3: rights, privates, the filter off.
    f.otw_fisk_urz = db::_test_open("FISK_URZ");
    // The right "0412" opens the sale prices and the gross flag for editing, "0413" the minimum
    // price shown under price history.
    f.czy_zm_csp = suite::spr_upraw("0412", "f", "");
    f.czy_edcmin = suite::spr_upraw("0413", "f", "");
    // The privates live until the function returns. The checks and key handlers find them by name,
    // so they must be declared before starting_values and before the fields are built.
    memvar::PrivateScope scope;
    for (const char* name :
         {"get_mater", "get_cena", "old_cena", "get_mag", "czy_br", "_vat", "old_il", "_vat2"})
        scope.declare(name);
    scope.declare("mat_filtr", Value(w.filter_text()));
    // The group is declared here when no such variable exists. If the caller has one, the form
    // works on that, and a group chosen with F2 stays in it after the return.
    if (memvar::type_of("symb_grupy") == 'U') scope.declare("symb_grupy", Value("t"));
    const std::string mat_filtr = w.filter_text();
    // A filter would hide cards from the searches made while the form is open, for example the one
    // for another card with the same PLU. The text is kept so that it can be set again.
    w.set_filter("");
    // 5: the VAT-rate table of the warehouse.
    int old_stawki = suite::current_vat_kind();
    // If the rates cannot be loaded the filter is the one thing changed so far, so it is put back
    // here without restore_rates.
    if (!suite::ini_stawki(3, {}, &old_stawki)) {
        if (!mat_filtr.empty()) w.set_filter(mat_filtr);
        return false;
    }
    // Undoes the change of VAT table and of filter. The guard selects STAN_MAG for the time the
    // filter is set and then returns to the area that was current.
    auto restore_rates = [&] {
        suite::ini_stawki(old_stawki);
        db::AreaGuard sel(w.number());
        if (!mat_filtr.empty()) w.set_filter(mat_filtr);
    };
    if (suite::liczbaaktptu() == 0) {
        tk::kom3(Value("Nie zdefiniowano stawek aktywnych dla magazynu !"), 0, 0, 3);
        restore_rates();
        return false;
    }
    // 6.
    if (f.otw_fisk_urz) {
        db::WorkArea& u = area("fisk_urz");
        // The form sets another order in this table and searches in it, so the caller's order and
        // record are kept for give_up.
        f.f_order = u.order_number();
        f.f_recno = u.recno();
    }
    // 7.
    if (f.bylo_f6 && (w.eof() || alltrim(ftext(w, "material")).empty())) {
        tk::kom3(Value("Nie mox`na przenies`c` pustej pozycji !"), 0, 0, 3);
        restore_rates();
        return false;
    }
    // 8: the semaphore of an edited card.
    if (f.edycja_mat && !db::semaf_t(true)) {
        tk::edited_elsewhere("Karta towaru " + alltrim(ftext(w, "material")),
                             "jest w tej chwili edytowana na innym stanowisku.", "ja`");
        restore_rates();
        return false;
    }
    // 9-11.
    tk::StatlineGuard help(nowy ? kHelpNew : kHelpEdit);
    f.rekord_ = w.recno();
    // One past the last record is the empty position, where fields read as blanks and zeros. Both
    // copy kinds and editing stay on their record, which starting_values then reads.
    if (!f.edycja_mat && !f.bylo_f6 && !f.lOld2New) w.go_to(w.table().record_count() + 1);
    starting_values(f, w);
    // Back to the record of the call before the form is shown, since rekord_ is also what the
    // fiscal checks get as the card's record number.
    w.go_to(f.rekord_);
    // 12.
    tk::ColourSetGuard colours{Value(38)};
    tk::WindowGuard okienko;
    if (f.creating()) {
        wypisz_okno_entry(3);
    } else {
        // An existing card gets a window advising against a change of the gross flag and asking to
        // check the fiscal values. The guard holds the window until the function returns.
        okienko.reset(tk::kom5(
            Value::array(Array{
                Value("Powinien on zostac` ustalony w momencie dodania nowego przedmiotu."),
                Value("Prosze` sprawdzic` czy wartos`ci fiskalne \"PLU\" i \"Nazwa fiskalna\""),
                Value("sa` zgodne z dokumentacja` urza`dzenia fiskalnego."),
                Value("Dl`. i zawartos`c` po`l sa` cze`sto ograniczane przez producenta.")}),
            3, 0, "Nie zalecamy zmiany parametru: \"Czy cena BRUTTO ?\""));
    }
    // The common way out for Esc and for an abandoned save. It returns false so that callers can
    // write "return give_up()". The device table is dealt with first, because after it STAN_MAG
    // has to be the selected area for the semaphore and the position.
    auto give_up = [&] {
        if (db::WorkArea* u = db::areas().find("fisk_urz")) {
            if (!f.otw_fisk_urz) {
                db::_close_only("FISK_URZ");
            } else {
                u->set_order(f.f_order);
                u->go_to(f.f_recno);
            }
        }
        db::areas().select_area(w.number());
        if (f.edycja_mat) {
            // The save may have moved the table, so the edited card is made current again before
            // its semaphore is released.
            w.go_to(f.rekord_);
            db::semaf_f();
        }
        w.set_order(f.zn1);
        w.go_to(f.rekord_);
        term::keyboard(std::string(1, '\0'));
        restore_rates();
        return false;
    };

    // Screen rows are counted from the bottom (rows - 13 up to rows - 5), so the form keeps its
    // place at the lower edge when the screen has more lines.
    const int rows = def_rows();
    const std::string pict = memvar::text("sp_pict");
    // Without price history the card itself holds quantity and purchase price, and both can be
    // typed. With it the quantity field is left out, and the price's place is taken by the minimum
    // price.
    const bool sp_ceny = !stock::price_history();
    const int level = suite::pikuprawn();
    // When editing, the warehouse can be changed just in the mode "edycja" and with a level of 6
    // or more. When creating, neither is asked.
    const bool mag_editable = f.creating() || (memvar::text("_tryb") == "edycja" && level > 5);
    // One pass builds the fields anew, reads them and tries to save. The values live in f and in
    // the privates outside the loop, so PgUp or a refused save shows the form again with what was
    // typed. The fiscal group is decided again too, from the VAT rate chosen meanwhile.
    for (;;) {
        // The fiscal group of the form.
        bool fiscal_group = false;
        if (fiscal::ile_fiskal(Value("")) != 0 &&
            (db::_test_open("FISK_URZ") || db::_open_set("FISK_URZ", "S")) &&
            (!(f.edycja_mat || f.bylo_f6) ||
             memvar::text("_vat") != suite::getopsptu(Value("A")))) {
            fiscal_group = true;
            db::WorkArea& u = area("fisk_urz");
            u.set_order(2);
            // Places the device table on the branch's "  1" entry. The test for the fiscal name
            // field further down reads kodslo from this position.
            u.seek(Value(suite::branch_key() + "  1"));
            // Without unique PLUs a missing number is proposed before the form appears. A PLU
            // already typed is not 0, so a later pass leaves it alone.
            if (!memvar::log("p_unik_plu") && f.nplu.as_num() == 0) {
                double n = 0;
                dajnewplu(n, static_cast<int>(memvar::num("get_mag")), Value(),
                          Value(memvar::text("symb_grupy")));
                f.nplu = Value(n);
            }
            f.byly_fiski = true;
            db::areas().select_area(w.number());
        }
        // The copy's name is shown, not typed, so there is no name check that could build the
        // fiscal name; it is built here for the target warehouse.
        if (f.bylo_f6 && !memvar::log("p_unik_plu"))
            daj_naz_fis(f.cnazwa_fis, rtrim(f.get_nazwa.as_str()), f.nplu.as_num(), f.edycja_mat,
                        Value(), static_cast<int>(memvar::num("get_mag")),
                        Value(memvar::text("symb_grupy")));
        // The fields belong to one pass. Their checks hold references to f and to locals of this
        // function and this pass, so the list must not be used after the pass ends.
        tk::GetList fields;
        auto add = [&](tk::GetPtr g) {
            fields.push_back(g);
            return g;
        };
        // Reads the warehouse at the moment of the call. The operator may change it on the form,
        // and a number stored here would send later checks to the old warehouse.
        auto mag_now = [] { return static_cast<int>(memvar::num("get_mag")); };
        auto fiscal_name_step = [&] {
            // No automatic name for an edited card, with unique PLUs, after a carried-over fiscal
            // identity, or with sp_aut_nf off. The step then returns true, so it does not hold up
            // the name field.
            if (f.edycja_mat || memvar::log("p_unik_plu") || f.fiskopia ||
                !memvar::log("sp_aut_nf"))
                return true;
            return daj_naz_fis(f.cnazwa_fis, rtrim(f.get_nazwa.as_str()), f.nplu.as_num(),
                               f.edycja_mat, Value(), mag_now(), Value(memvar::text("symb_grupy")));
        };
        label(rows - 13, 4, "Skro`t:");
        label(rows - 13, 30, "Nazwa:");
        // 1 code.
        if (nowy) {
            add(tk::Get::memvar(rows - 13, 11, "get_mater", pict))->valid([&](tk::Get&) {
                return ok_skrot(Value(), Value(nowy), f.aNewTowar);
            });
        } else {
            show(rows - 13, 11, transform(memvar::value("get_mater"), pict));
        }
        // 2 name.
        if (!f.bylo_f6) {
            add(tk::Get::ref(rows - 13, 37, f.get_nazwa, "get_nazwa"))->valid([&](tk::Get&) {
                // The order matters: the fiscal name is built from a goods name that has passed
                // its own check.
                return ok_nazw_mat(f.get_nazwa) && fiscal_name_step();
            });
        } else {
            show(rows - 13, 37, f.get_nazwa.as_str());
        }
        // 3-4 VAT.
        Value vat = memvar::value("_vat");
        label(rows - 12, 4, "VAT:");
        if (!f.bylo_f6) {
            add(tk::Get::ref(rows - 12, 9, f._vat_ops, "_vat_ops", "XXXXXXXXXX"))
                ->valid([&](tk::Get& fld) {
                    // The field holds the description while _vat holds the symbol. The check works
                    // on the copy v, which it may change, and _vat takes it over after acceptance.
                    // A refused entry thus leaves the card's rate as it was. After acceptance the
                    // buffer is renewed, so a typed symbol turns into its description.
                    Value v = typed_rate(f._vat_ops, memvar::value("_vat"));
                    const bool ok = ok_st_vat(v, f.edycja_mat, f.get_cena1.as_num(),
                                              f.get_cena2.as_num(), f.get_cena3.as_num(),
                                              memvar::text("czy_br") == "Tak", Value(f.WyswIlCeny));
                    if (ok) {
                        memvar::assign("_vat", v);
                        f._vat_ops = Value(vat_description(v));
                        fld.update_buffer();
                    }
                    return ok;
                });
        } else {
            show(rows - 12, 9, f._vat_ops.as_str());
        }
        const bool stv2 = memvar::log("sp_stv2");
        if (stv2) {
            if (!f.bylo_f6) {
                add(tk::Get::ref(rows - 12, 20, f._vat_ops2, "_vat_ops2", "XXXXXXXXXX"))
                    ->valid([&](tk::Get& fld) {
                        // Without a second rate the field shows the first rate's description.
                        Value v = memvar::value("_vat2");
                        const bool untouched =
                            alltrim(v.as_str()).empty() &&
                            f._vat_ops2.as_str() == vat_description(Value(suite::getsymbptu(1)));
                        // Three cases: an emptied field removes the second rate, an untouched one
                        // leaves v blank, and other text is looked up as a rate.
                        if (alltrim(f._vat_ops2.as_str()).empty())
                            v = Value(" ");
                        else if (!untouched)
                            v = typed_rate(f._vat_ops2, v);
                        const bool ok = suite::dobry_vat(v, f.edycja_mat, Value(true), true);
                        if (ok) {
                            memvar::assign("_vat2", v);
                            // A blank rate has no description to show, so the field's text is left
                            // as it is.
                            if (!alltrim(v.as_str()).empty()) {
                                f._vat_ops2 = Value(vat_description(v));
                                fld.update_buffer();
                            }
                        }
                        return ok;
                    });
            } else {
                show(rows - 12, 20, f._vat_ops2.as_str());
            }
        }
        // 5 gross flag.
        const int br_col = stv2 ? 31 : 28;
        label(rows - 12, br_col, "Czy cena BRUTTO ?");
        if (memvar::log("p_vat") && f.czy_zm_csp) {
            // A key typed first replaces the answer: "N" over "TAK" is "N", read as "Nie".
            auto g = add(tk::Get::memvar(rows - 12, br_col + 18, "czy_br", tk::kYesNoPicture));
            g->when([&](tk::Get&) { return when_czy_br(memvar::value("czy_br")); });
            g->valid([&](tk::Get& fld) {
                // The typed answer has to become "Tak" or "Nie" first, since the check after it
                // reads czy_br. The prices are passed by reference, so that check can change them
                // along with the flag.
                if (!tk::take_yes_no(fld)) return false;
                return ok_czy_br(memvar::value("czy_br"), f.get_cena1, f.get_cena2, f.get_cena3,
                                 f._csp_min, memvar::value("_vat"));
            });
        } else {
            show(rows - 12, 46, memvar::text("czy_br"));
        }
        // 6 PKWiU / SWW.
        add(tk::Get::ref(rows - 12, suite::classified_by_pkwiu() ? 59 : 57, f.get_sww, "get_sww"))
            ->valid([&](tk::Get&) { return ok_pkwiu(f.get_sww, memvar::value("_vat")); });
        // 7 quantity.
        if (sp_ceny && level > 1)
            add(tk::Get::ref(rows - 11, 11, f.get_ilosc, "get_ilosc", tk::quantity_picture_in(15)));
        // 8 / 8a price or minimum price.
        if (sp_ceny && !f.bylo_f6) {
            // Column 38 of this row has two uses: the purchase price here, or the minimum price
            // below under price history with the right to edit it. For a copy to another warehouse
            // neither field is built.
            add(tk::Get::memvar(rows - 11, 38, "get_cena", tk::kPricePicture))->valid([](tk::Get&) {
                return ok_cena();
            });
        } else if (!sp_ceny && !f.bylo_f6 && f.czy_edcmin) {
            add(tk::Get::ref(rows - 11, 38, f._csp_min, "_csp_min", tk::kPricePicture))
                ->valid([&](tk::Get&) { return ok_cmin(f._csp_min.as_num()); });
        }
        // 9 warehouse.
        if (mag_editable && !f.set_nr_mag) {
            add(tk::Get::memvar(rows - 11, 59, "get_mag", "999"))->valid([&](tk::Get&) {
                // The warehouse must be accepted before PLU and fiscal name are worked out,
                // because both depend on its number.
                if (!ok_mag(rows - 11, 59, f.zn1, true, nowy)) return false;
                // When the rest applies, a card being created under unique PLUs gets number and
                // fiscal name for the warehouse just chosen. dajnewplu fills an empty PLU, so one
                // typed earlier stays and the name is built with it.
                if (f.edycja_mat || f.fiskopia || !memvar::log("p_unik_plu") ||
                    !memvar::log("sp_aut_nf"))
                    return true;
                double n = f.nplu.as_num();
                const bool a1 =
                    dajnewplu(n, mag_now(), Value(true), Value(memvar::text("symb_grupy")));
                // n is a plain double because dajnewplu writes to one; the form's value takes it
                // over before the name is built.
                f.nplu = Value(n);
                const bool a2 =
                    daj_naz_fis(f.cnazwa_fis, rtrim(f.get_nazwa.as_str()), n, f.edycja_mat, Value(),
                                mag_now(), Value(memvar::text("symb_grupy")));
                return a1 && a2;
            });
        } else {
            // A warehouse fixed by the caller replaces the record's number and is shown without a
            // field. It is assigned before the PLU checks below, which read it through mag_now.
            if (mag_editable && f.set_nr_mag) memvar::assign("get_mag", Value(*f.set_nr_mag, 3, 0));
            show(rows - 11, 59, str(memvar::num("get_mag"), 3, 0));
        }
        // 10 lump-sum rate.
        term::put_text(rows - 11, 73, "     ", term::pair_attr(38, 1));
        if (memvar::log("p_ryczalt") && !f.bylo_f6) {
            add(tk::Get::ref(rows - 11, 73, f.get_rycz, "get_rycz", "99.9"))->valid([&](tk::Get&) {
                return ok_rycz(f._rycz, true, true);
            });
        } else {
            show(rows - 11, 73, transform(documents::ry_staw1(f._rycz.as_num(), 0), "99.9"));
        }
        // 11 minimum stock, 12 notes.
        label(rows - 10, 4, "Minimum:");
        add(tk::Get::ref(rows - 10, 13, f.nMin, "nMin", tk::quantity_picture_in(15)))
            ->valid([](tk::Get& g) {
                // A negative minimum, say -1, is refused when sp_kontrol is on and sp_uj_stan is
                // off; either setting the other way lets it pass.
                return g.var_get().as_num() >= 0 || !memvar::log("sp_kontrol") ||
                       memvar::log("sp_uj_stan");
            });
        label(rows - 10, 30, "Uwagi:");
        add(tk::Get::ref(rows - 10, 37, f.get_uwagi, "get_uwagi"));
        // 13-15 sale prices.
        const int price_cols[3] = {14, 35, 57};
        Value* prices[3] = {&f.get_cena1, &f.get_cena2, &f.get_cena3};
        for (int i = 0; i < 3; ++i) {
            const int col = price_cols[i];
            // The prices appear in one of three ways: as fields for those with the right, as 16
            // asterisks on an edited card whose prices are to stay hidden, or as plain text when
            // just the right is missing.
            if ((f.creating() || f.WyswIlCeny) && f.czy_zm_csp) {
                add(tk::Get::ref(rows - 9, col, *prices[i], "get_cena" + std::to_string(i + 1),
                                 tk::kPricePicture))
                    ->valid([&, i](tk::Get& g) {
                        // The index is captured by value, since the check runs when the loop is
                        // long over. For the second price i is 1 and say_cen2_s gets 2.
                        return say_cen2_s(i + 1, g.var_get().as_num(),
                                          memvar::text("czy_br") == "Tak", memvar::value("_vat"));
                    });
            } else if (f.edycja_mat && !f.WyswIlCeny) {
                show(rows - 9, col, std::string(16, '*'));
            } else {
                show(rows - 9, col, transform(*prices[i], tk::kPricePicture));
            }
        }
        // The prices' other form under them, its label by the card's flag (not the row the
        // list showed for the card under its cursor).
        if ((f.creating() || f.WyswIlCeny) && f.czy_zm_csp)
            for (int i = 0; i < 3; ++i)
                say_cen2_s(i + 1, prices[i]->as_num(), memvar::text("czy_br") == "Tak",
                           memvar::value("_vat"));
        // 16 unit, 17 markup, 18 currency, 19 barcode.
        add(tk::Get::ref(rows - 7, 9, f._jm_nazwa, "_jm_nazwa", "XXXXXXXXXX"))
            ->valid([&](tk::Get&) { return jm_ok(f._jm, f._jm_nazwa, Value(true)); });
        // The markup would give away something about hidden prices, so its field follows the same
        // switch. A negative markup is refused.
        if (f.WyswIlCeny)
            add(tk::Get::ref(rows - 7, 29, f.get_narzut, "get_narzut", "9999.99"))
                ->valid([](tk::Get& g) { return g.var_get().as_num() >= 0; });
        add(tk::Get::ref(rows - 7, 44, f._waluta, "_waluta", "!!!"))->valid([&](tk::Get&) {
            // get_akt goes in by reference, so a change of currency can also alter the value the
            // form keeps for the card's "aktualny" mark.
            return ok_wal(f.edycja_mat, f._waluta, f.old_waluta, true, f.get_akt);
        });
        label(rows - 7, 50, "Kod paskowy:");
        // With sp_kod128 the field takes characters of all kinds and scrolls in a window of 13;
        // without it the picture allows 13 digits.
        add(tk::Get::ref(rows - 7, 63, f.cpaskowy, "cpaskowy",
                         memvar::log("sp_kod128") ? "@S13" : "9999999999999"))
            ->valid([&](tk::Get&) {
                return ok_kod_pas(f.cpaskowy, !f.edycja_mat, memvar::text("get_mater"));
            });
        // 20-23 the fiscal group, or 20a.
        const int plu_width = stan_mag_width("plu");
        // The fiscal name field appears unless the table stands on a device whose kodslo begins
        // with "  1"; then it depends on fisk_znaki. If the search found no entry, kodslo is blank
        // and the field appears. The single "=" is an assignment: znaki_fisk keeps the answer for
        // later use and is set in that one case.
        bool name_field = false;
        if (fiscal_group) {
            db::WorkArea& u = area("fisk_urz");
            name_field = left(ftext(u, "kodslo"), 3) != "  1" || (f.znaki_fisk = fisk_znaki("  1"));
        }
        if (fiscal_group) {
            // The picture leaves the first five places blank and takes digits in the rest: a
            // column of 10 characters gives a PLU of up to 5 digits. The column must be at least
            // five characters wide, or the count of nines would be negative.
            add(tk::Get::ref(rows - 6, 9, f.nplu, "nplu",
                             "     " + std::string(static_cast<size_t>(plu_width - 5), '9')))
                ->valid([&](tk::Get& g) {
                    // With fiscal devices a card needs a PLU, so 0 is refused here; the form
                    // without the group accepts 0 as "no PLU".
                    if (g.var_get().as_num() <= 0) {
                        tk::kom3(Value("PLU musi byc` wie`ksze od zera!"), 0, 0, 3);
                        return false;
                    }
                    return ok_fisk(true, f.rekord_, f.edycja_mat, f.byly_fiski, mag_now());
                });
            if (name_field)
                add(tk::Get::ref(rows - 6, 38, f.cnazwa_fis, "cnazwa_fis"))->valid([&](tk::Get&) {
                    return ok_fisk(false, f.rekord_, f.edycja_mat, f.byly_fiski, mag_now());
                });
            add(tk::Get::ref(rows - 5, 36, f.ccenasp, "ccenasp", "X"))->valid([](tk::Get& g) {
                std::string v = g.var_get().as_str();
                if (alltrim(v).empty()) {
                    // An emptied field falls back to the first sale price instead of stopping the
                    // operator.
                    g.var_put(Value("1"));
                    return true;
                }
                return v == "1" || v == "2" || v == "3";
            });
            add(tk::Get::ref(rows - 5, 65, f.cdzial, "cdzial", "XX"))->valid([](tk::Get& g) {
                // Text without a leading number gives 0 and is refused, so a blank department does
                // not pass either.
                const double d = val(alltrim(g.var_get().as_str()));
                return d >= 1 && d <= 20;
            });
        } else {
            add(tk::Get::ref(rows - 6, 9, f.nplu, "nplu",
                             std::string(static_cast<size_t>(plu_width), '9')))
                ->valid([&](tk::Get& g) {
                    if (g.var_get().as_num() < 0) return false;
                    return ok_fisk(true, f.rekord_, f.edycja_mat, false, mag_now());
                });
        }
        show(rows - 5, 74, f._oz_gtu.as_str());

        // The keys of the reading.
        std::vector<Value> old_key;
        // The handlers in force are read before the form sets its own, so that both the loop and
        // KeysBack can return them.
        const int hot[4] = {term::K_F2, term::K_F3, term::K_F4, term::K_F6};
        for (int k : hot) old_key.push_back(term::setkey(k));
        struct KeysBack {
            std::vector<Value>& keys;
            // Returns the keys when a pass is left by a path that skips the explicit loop after
            // the reading, such as an exception. On the usual path it sets the same handlers once
            // more.
            ~KeysBack() {
                const int hot_keys[4] = {term::K_F2, term::K_F3, term::K_F4, term::K_F6};
                for (int i = 0; i < 4; ++i) term::setkey(hot_keys[i], keys[static_cast<size_t>(i)]);
            }
        } keys_back{old_key};
        // Makes the handler of one key. The key is captured by value, because the loop that
        // installs the handlers ends before they run; the rest is held by reference, so a handler
        // must not stay installed after the pass. What it does depends on the field active when
        // the key is pressed.
        auto on_key = [&](int key) {
            return term::make_block([&, key](std::span<Value>) {
                tk::GetPtr g = tk::getactive();
                if (!g) return Value();
                const std::string name = upper_ascii(g->name());
                // After a handler changes a variable directly, the field still holds the old text
                // and would write it back on leaving. Renewing the buffer prevents that.
                auto refresh = [&] { g->update_buffer(); };
                // F2 opens the list that belongs to the active field. A field without a list, and
                // the SWW field when PKWiU is not in use, leads to the goods group chooser,
                // provided the card is new and is not packaging (czy_opak).
                if (key == term::K_F2) {
                    if (name == "GET_RYCZ") {
                        ok_rycz(f._rycz, true, false);
                    } else if (name == "_JM_NAZWA") {
                        bool chosen = false;
                        f._jm_nazwa = slownik_jm(f._jm_nazwa, f._jm, chosen);
                        refresh();
                    } else if (name == "_WALUTA") {
                        suite::currency::wal_slo(f._waluta);
                        refresh();
                    } else if (name == "_VAT_OPS" || name == "_VAT_OPS2") {
                        const char* var = name == "_VAT_OPS" ? "_vat" : "_vat2";
                        Value v = memvar::value(var);
                        // The chooser works on a copy; symbol and description change together and
                        // just after a confirmed choice.
                        if (suite::dobry_vat(v, f.edycja_mat, Value(false), name == "_VAT_OPS2")) {
                            memvar::assign(var, v);
                            (name == "_VAT_OPS" ? f._vat_ops : f._vat_ops2) =
                                Value(vat_description(v));
                            refresh();
                        }
                    } else if (name == "GET_SWW" && platform::suite::classified_by_pkwiu()) {
                        slowpkwiu();
                    } else if (name == "GET_MAG") {
                        const int m = suite::slow_mag(-1);
                        // -1 means that no warehouse was chosen, and the number on the form stays.
                        if (m != -1) {
                            memvar::assign("get_mag", Value(m, 3, 0));
                            refresh();
                        }
                    } else if (nowy && !f.czy_opak) {
                        // No window place or kind: the chooser's own.
                        memvar::assign(
                            "symb_grupy",
                            Value(wyb_grupe1(memvar::text("symb_grupy"), f.czy_usl, 15, 0, -2,
                                             f.nplu, f.cnazwa_fis, Value(mag_now()), f.get_nazwa)));
                    }
                } else if (key == term::K_F3) {
                    if (name == "NPLU") {
                        // F3 proposes the highest PLU in use plus one, F4 below the lowest one not
                        // in use. With 1, 2 and 5 taken, F3 gives 6 and F4 gives 3. A 0 from F3
                        // means the range is exhausted, and the PLU check of the fiscal group then
                        // refuses it.
                        double n = f.nplu.as_num();
                        last_plu(n, mag_now(), Value(memvar::text("symb_grupy")));
                        g->var_put(Value(n));
                        refresh();
                    } else if (name == "CNAZWA_FIS") {
                        g->var_put(Value(fisk_name(rtrim(f.get_nazwa.as_str()), f.nplu.as_num(),
                                                   f.edycja_mat, Value(), Value(), mag_now(),
                                                   Value(memvar::text("symb_grupy")))));
                        refresh();
                    }
                } else if (key == term::K_F4 && name == "NPLU") {
                    double n = f.nplu.as_num();
                    niewyk_plu(n, mag_now(), Value(memvar::text("symb_grupy")));
                    g->var_put(Value(n));
                    refresh();
                } else if (key == term::K_F6 && name == "_CSP_MIN") {
                    // edycja_mat goes in as own_card: while a card is being created, STAN_MAG
                    // stands on some other record, whose purchase prices must not serve as the
                    // basis of the minimum price.
                    proc_cmin(f._csp_min, upper_ascii(memvar::text("czy_br")) == "TAK",
                              f._mar_cmin, f.edycja_mat);
                    refresh();
                }
                return Value();
            });
        };
        for (int k : hot) term::setkey(k, on_key(k));
        tk::myread(fields, Value(), {term::K_F2, term::K_F3, term::K_F4, term::K_F6});
        // Taken straight after the reading, before a message or question in the save can replace
        // the last key.
        const int ending = term::lastkey();
        // The keys come back before anything else runs.
        for (int i = 0; i < 4; ++i) term::setkey(hot[i], old_key[static_cast<size_t>(i)]);
        if (ending == term::K_ESC) return give_up();
        // PgUp starts the form again from its first field without saving.
        if (ending == term::K_PGUP) continue;
        // A refused save returns to the form with the typed values; an abandoned one ends like
        // Esc. What remains is a written card, with STAN_MAG standing on it.
        const SaveOutcome out = save_card(f);
        if (out == SaveOutcome::refused) continue;
        if (out == SaveOutcome::abandoned) return give_up();
        break;
    }
    // Written.
    const uint32_t written = w.recno();
    db::areas().select_area(w.number());
    w.set_order(f.zn1);
    db::_db_unlock(0);
    if (f.edycja_mat) {
        // The semaphore belongs to the record the form was opened on, so that one is made current
        // for the release.
        w.go_to(f.rekord_);
        db::semaf_f();
    }
    w.go_to(written);
    db::flush_all();
    term::keyboard(std::string(1, '\0'));
    restore_rates();
    // Restoring the rates and the filter may disturb area and position, so both are set once more;
    // the caller relies on the written card being current.
    db::areas().select_area(w.number());
    w.go_to(written);
    return true;
}

namespace {

const expr::Registrar reg_change_mater("CHANGE_MATER", [](expr::Args& a) {
    // Maps the positional arguments of the expression call. zn1 falls back to 1, bylo_f6 to false
    // and czy_usl to true. The warehouse is set just when a number is passed, so leaving it out
    // differs from passing 0. The last five go on unconverted, and change_mater applies their
    // defaults.
    ChangeMaterArgs c;
    c.edycja_mat = a[0].as_log();
    c.zn1 = a[1].is_num() ? static_cast<int>(a[1].num()) : 1;
    c.bylo_f6 = a[2].as_log(false);
    c.czy_usl = a[3].as_log(true);
    if (a[4].is_num()) c.set_nr_mag = static_cast<int>(a[4].num());
    c.czy_opak = a[5];
    c.lOld2New = a[6];
    c.aNewTowar = a[7];
    c.WyswIlCeny = a[8];
    c.lZerCenySp = a[9];
    return Value(change_mater(c));
});

}  // namespace

}  // namespace goods
