// The check of a sales line's goods field (OK_MATER): the typed code is taken at once when it
// has a single card in the branch, else chosen in the goods list (where a new document may
// mark several goods to add as lines in one go). The sale restrictions of the goods apply
// (tobacco goods, recipes of undefined type, goods deleted in this editing, the corrected
// document, purchased stock, goods already entered, the price floors), a substitute is offered
// where a restriction refuses ordinary goods, and the goods part of the line is written. The
// line's values are left to the value computation, except for lines added as a group.
#include <optional>
#include <string>

#include "documents/checks_documents.h"
#include "documents/kinds_choice.h"
#include "documents/prices_checks.h"
#include "documents/prices_conversions.h"
#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "sales/rules/others.h"
#include "sales/rules/rules.h"
#include "sales/sales.h"
#include "stock/stock.h"

using namespace platform;

namespace sales {

namespace {

// Runs the whole choice of goods for one sales line and answers whether the field may be left. The
// typed code is sought in STAN_MAG first, and a single hit goes through direct_checks; otherwise a
// list picks one card or a set of marked ones, and the loop at the end of ok_mater repeats much
// the same tests for each. The two open tables carry the state: the current record of STAN_MAG is
// the card under test, and fill_line copies it to the current record of TYMCZAS. A substitute
// moves STAN_MAG to another card, so the tests start again from the top. Mode 11 picks from the
// corrected document instead.
enum class Verdict { pass, refuse, substitute, merged };

// Bundles what the helpers share during one call. cena_z_mag is a reference to the caller's value,
// so a price that a helper reads reaches the caller without being returned.
struct Ctx {
    db::WorkArea& t;
    db::WorkArea& m;
    double faktura;
    Value& cena_z_mag;
};

Value lines(std::initializer_list<std::string> texts) {
    Value a = Value::array();
    for (const std::string& s : texts) a.arr().push_back(Value(s));
    return a;
}

// The two tobacco refusals for the current card.
bool tobacco_refused(Ctx& c) {
    // Both settings must be on, else no tobacco rule applies at all. A refusal here is final: the
    // callers return at once and offer no substitute.
    if (!memvar::log("ttr_init") || memvar::num("ttr_wlacz") != 1) return false;
    const std::string mat = db::field_text(c.m, "material");
    if (!documents::czypapieros(mat)) return false;
    const double mag = db::field_num(c.m, "magazyn");
    const std::string code = alltrim(mat);
    // The warehouse number is compared as trimmed text: 3 becomes "3" and matches a setting of "
    // 3", but not one of "03".
    if (c.faktura != 2 && c.faktura != 4 &&
        alltrim(memvar::text("ttr_magdet")) == alltrim(str(mag, 10))) {
        tk::kom3(lines({"Towar " + code + " nalex`y do grupy papieroso`w.",
                        "Towary z tej grupy, z magazynu " + alltrim(str(mag, 10)) + " moga` byc`",
                        "sprzedawane tylko detalicznie!"}),
                 0, 0, 5);
        return true;
    }
    if ((c.faktura == 1 || c.faktura == 3) && !memvar::log("kntdstrpap")) {
        tk::kom3(lines({"Towar " + code + " nalex`y do grupy papieroso`w.",
                        "Towary z tej grupy moga` byc` sprzedawane tylko kontrahentom,",
                        "posiadaja`cym identyfikator EOID!"}),
                 0, 0, 5);
        return true;
    }
    return false;
}

bool undefined_recipe(db::WorkArea& m) {
    return db::field_num(m, "typ_rec") == 0 && !alltrim(db::field_text(m, "skladniki")).empty();
}

// A substitute for the current card where the mode allows one; refuse otherwise.
Verdict substitute_or_refuse(Ctx& c) {
    // The mode is tested before zam2tow is called, so in modes 11 and above nothing is offered.
    // After a substitute verdict the caller must run its checks again, because the current card is
    // a different one.
    return c.faktura < 11 && goods::zam2tow() ? Verdict::substitute : Verdict::refuse;
}

// The purchase-price and minimum-price rules for the current card at its sale price for this
// document; true when one refuses.
bool price_rules_refuse(Ctx& c) {
    const bool speqzak = memvar::num("sp_speqzak") > 1, speqmin = memvar::num("sp_speqmin") > 1;
    // Leaving here keeps cena_z_mag as it was. That matters in mode 11, where it already holds the
    // price picked with the corrected line and must not be overwritten by the card's price.
    if (c.faktura == 11 || (!speqzak && !speqmin)) return false;
    c.cena_z_mag = odczyt_z_mag("cena");
    const double cena = c.cena_z_mag.as_num(0);
    const Value pobon(documents::wyl_cpobon(cena, bon_nie_pr(), memvar::value("_kontrahent")));
    const bool brutto = !memvar::log("_czy_vat");
    const Value mat = db::field_value(c.m, "material"), mag = db::field_value(c.m, "magazyn"),
                cz = db::field_value(c.m, "cena");
    if (speqzak) {
        // While a document is edited the purchase rule also gets its _odnosnik; for a new document
        // it gets an empty value.
        const Value odn = memvar::log("czy_edycja") ? memvar::value("_odnosnik") : Value();
        if (!documents::sp_eq_maxzak(cena, pobon, brutto, true, mat, mag, cz, odn)) return true;
    }
    return speqmin && !documents::sp_eq_minsp(cena, pobon, brutto, true, mat, mag, cz);
}

// The card of a picked line of the corrected document, sought in order 2; false with the
// message when missing. STAN_MAG stays on the card found.
bool seek_picked_card(Ctx& c, const std::string& mat, double mag, double cena_zak) {
    // The order is saved and put back whether or not the card is found, since the callers work in
    // order 1 and only this key needs the other one.
    const int order = c.m.order_number();
    c.m.set_order(stock::kOrderGoodsPriceWh);
    // With sp_ceny off the card is sought under price 0, and the purchase price picked with the
    // line plays no part in the key.
    const double cena = memvar::log("sp_ceny") ? cena_zak : 0;
    const bool found = c.m.seek(Value(stock::card_key(mat, cena, static_cast<int>(mag))));
    c.m.set_order(order);
    if (!found)
        tk::kom3(Value("Brak towaru: " + text::_p(alltrim(mat)) +
                       " w mag. nr: " + alltrim(str(mag, 10))));
    return found;
}

// The goods part of the current line from the current card.
void fill_line(Ctx& c) {
    db::put_field(c.t, "material", db::field_value(c.m, "material"));
    db::put_field(c.t, "grupa", db::field_value(c.m, "grupa"));
    db::put_field(c.t, "cena", db::field_value(c.m, "cena"));
    db::put_field(c.t, "magazyn", db::field_value(c.m, "magazyn"));
    // A line counts as a recipe only when sp_ceny is off, the card lists components and its type
    // is 2. Type 0 with components is the undefined case refused by undefined_recipe.
    db::put_field(
        c.t, "czy_recep",
        Value(!memvar::log("sp_ceny") && !alltrim(db::field_text(c.m, "skladniki")).empty() &&
              db::field_num(c.m, "typ_rec") == 2));
    // Without a date in _data_dost the field is left alone, so the line keeps what it had.
    const Value dost = memvar::value("_data_dost");
    if (dost.is_date()) db::put_field(c.t, "data_dost", dost);
}

// Does nothing when the variable _oz_tow_gtu does not exist or holds no text, so callers need not
// test for it.
void add_gtu(const Value& mat, const Value& mag, const Value& cena) {
    Value* gtu = memvar::find("_oz_tow_gtu");
    if (gtu && gtu->is_char()) goods::above::dod_tow_gtu(mat, mag, cena, *gtu);
}

bool stockless_document() {
    return memvar::log("czy_zamowienie") || memvar::log("czy_oferta");
}

// The checks of the direct path on the current card.
Verdict direct_checks(Ctx& c, const std::string& odn_pierw) {
    // The order counts: the tobacco refusal comes first because it allows no substitute, and the
    // price rules come last, after the card can no longer change within this pass.
    if (tobacco_refused(c)) return Verdict::refuse;
    if (undefined_recipe(c.m)) {
        tk::kom3(lines({"Wprowadzono  recepture` o niezdefiniowanym typie.",
                        "Sprzedax` takiej receptury jest niedozwolona !"}),
                 0, 0, 3);
        return substitute_or_refuse(c);
    }
    if (memvar::log("czy_edycja") &&
        !szuk_kas(db::field_text(c.m, "material"), str(db::field_num(c.m, "cena"), 13, 2),
                  str(db::field_num(c.m, "magazyn"), 3)))
        return Verdict::refuse;
    // When the card is not among the corrected document's lines, the user picks one of them and
    // STAN_MAG moves to its card. The stock test and fill_line below then work on that card, not
    // on the typed one.
    if (c.faktura == 11 && !czy_w_poz()) {
        Value picked_mat, picked_mag(0.0), picked_cena_zak(0.0);
        if (!pozy_pierw(odn_pierw, &picked_mat, &picked_mag, &c.cena_z_mag, &picked_cena_zak))
            return Verdict::refuse;
        const std::string mat = picked_mat.as_str();
        const double mag = picked_mag.as_num(0), cena_zak = picked_cena_zak.as_num(0);
        if (!seek_picked_card(c, mat, mag, cena_zak)) return Verdict::refuse;
    }
    if (!stockless_document() &&
        !czy_analit(db::field_text(c.m, "material"), db::field_num(c.m, "magazyn"), 5))
        return substitute_or_refuse(c);
    // f_czy_wpisany is given no table, so the work table is made the current area before the call.
    // It runs before the price rules, so goods already entered end the pass without a price test.
    db::areas().select_area(c.t.number());
    if (f_czy_wpisany()) return Verdict::merged;
    if (price_rules_refuse(c)) return substitute_or_refuse(c);
    return Verdict::pass;
}

}  // namespace

// Returns true when the field may be left and false when the user must stay in it. grupowe and
// cena_z_mag are results too. TYMCZAS must be open and stand on the line being edited, because
// that record is filled or deleted.
bool ok_mater(const std::string& mater_pole, bool& grupowe, Value& cena_z_mag,
              const Value& odn_pierw, const Value& n_mag, const Value& n_ilosc) {
    db::WorkArea* found = db::areas().find("tymczas");
    if (!found) throw RuntimeError("OK_MATER", "the work table TYMCZAS is not open");
    db::WorkArea& t = *found;
    db::WorkArea& m = stock::stan_mag();
    Ctx c{t, m, memvar::num("_faktura"), cena_z_mag};
    // Every exit gives the item browse back its work area, key-help line and cursor.
    struct Back {
        // Both values are taken before the code below switches area or hides the cursor. The
        // destructor also runs when an exception leaves the function.
        int area, kursor;
        ~Back() { koncowka(area, kursor); }
    } back{db::areas().current_area(), term::setcursor()};
    grupowe = false;
    // Padding makes the comparison with the card's field one of full width: "ABC" becomes ABC and
    // ten spaces, so a longer code that merely starts with ABC does not match.
    std::string code = padr(mater_pole, 13);
    const uint32_t akt_rek = m.recno();
    const std::string odn = odn_pierw.as_str();

    m.set_order(stock::kOrderGoodsPriceWh);
    std::string key = suite::branch_key() + "11" + code;
    // A given warehouse narrows the key to the card at price zero in it: for warehouse 7 the key
    // ends in "         0.00" and "  7".
    if (n_mag.is_num()) key += str(0.0, 13, 2) + str(n_mag.num(), 3);
    bool direct = m.seek(Value(text::_pl(key))) && db::field_text(m, "material") == code;
    // Without a warehouse the hit counts only if the next card in this order belongs to another
    // code or branch, or there is none. Two cards of the same code therefore lead to the list. The
    // pointer then returns to the first card found.
    if (direct && !n_mag.is_num()) {
        const uint32_t rec = m.recno();
        m.skip(1);
        direct = m.eof() || db::field_text(m, "przeds") != suite::przeds() ||
                 db::field_text(m, "zaklad") != suite::zaklad() ||
                 db::field_text(m, "material") != code;
        m.go_to(rec);
    }

    if (direct) {
        m.set_order(1);
        db::areas().select_area(t.number());
        // Repeats only after a substitute, which has to pass all the checks itself before it is
        // written to the line.
        for (;;) {
            const Verdict v = direct_checks(c, odn);
            if (v == Verdict::refuse) return false;
            if (v == Verdict::merged) {
                db::areas().select_area(t.number());
                t.delete_record();
                return true;
            }
            if (v == Verdict::pass) break;
        }
        fill_line(c);
        if (n_ilosc.is_num()) {
            db::put_field(t, "ilosc", Value(n_ilosc.num(), 13, 5));
            if (!s_ok_ilosc(0, false, 0, true, true, false, nullptr, c.faktura == 15)) {
                // The quantity was refused after the line had been filled, so everything fill_line
                // wrote is emptied again along with the quantity. A field added to fill_line needs
                // its reset here as well.
                db::put_field(t, "material", Value(std::string()));
                db::put_field(t, "grupa", Value(std::string()));
                db::put_field(t, "cena", Value(0.0, 13, 2));
                db::put_field(t, "magazyn", Value(0.0, 3, 0));
                db::put_field(t, "czy_recep", Value(false));
                db::put_field(t, "ilosc", Value(0.0, 13, 5));
                db::put_field(t, "data_dost", Value(Date{}));
                return false;
            }
        }
        Value none;
        add_gtu(none, none, none);
        return true;
    }

    // The list path: the corrected document's lines in mode 11, else the goods list.
    std::string mat = code;
    double mag = n_mag.as_num(0), cena_zak = 0;
    Value id_st_oss;
    Value marks = Value::array();
    bool chosen;
    m.set_order(1);
    // pozy_pierw hands its results back through the pointers, and they are copied only after a
    // choice, so a cancelled pick leaves the typed code and warehouse as they were.
    if (c.faktura == 11) {
        Value picked_mat(mat), picked_mag(mag), picked_cena_zak(cena_zak);
        chosen =
            pozy_pierw(odn, &picked_mat, &picked_mag, &cena_z_mag, &picked_cena_zak, &id_st_oss);
        if (chosen) {
            mat = picked_mat.as_str();
            mag = picked_mag.as_num(0);
            cena_zak = picked_cena_zak.as_num(0);
        }
    } else {
        goods::ViewMaterArgs a;
        a.wybr_m = code;
        a.fiskal = memvar::log("czy_parag") || memvar::log("czy_kasa");
        // Marking is offered for new documents only. In editing, and in mode 11, marks stays empty
        // and the loop below treats the choice as a single card.
        if (!memvar::log("czy_edycja")) a.czy_oznacz = &marks;
        a.czy_fk = memvar::log("_wrk_fk") && memvar::log("p_fk");
        a.czy_opak = memvar::log("czy_opak");
        a.czy_zamien = a.lWybZam = memvar::num("sp_zamien") == 2;
        chosen = goods::above::view_mater("wybor", a);
    }
    if (!chosen) {
        // After a cancelled list STAN_MAG goes back to the record it had on entry, and waiting
        // keys are dropped so that they do not act on the field.
        m.go_to(akt_rek);
        term::clear_keyboard();
        return false;
    }
    if (tobacco_refused(c)) return false;
    if (c.faktura == 11 && !seek_picked_card(c, mat, mag, cena_zak)) return false;
    term::clear_keyboard();
    db::areas().select_area(t.number());
    const bool group = marks.is_array() && !marks.arr().empty();
    Value note;
    uint32_t ost_rek = 0;
    if (group) {
        note = tk::kom4(Value("wypel`nianie dokumentu ..."));
        // A group needs no further editing of the current line: the READ is ended and the line
        // deleted, and each accepted card gets a record of its own below.
        tk::readkill(true);
        t.delete_record();
        // Counted before the first append, so the test for repeated goods gets the same number on
        // each pass, however many lines the group has added.
        ost_rek = t.table().record_count();
    }
    term::setcursor(0);
    // co_z_powt starts at 1, meaning add, so a single card that passes its checks is written
    // without a question.
    int zle_rec = 0, co_z_powt = 1;
    size_t numerek = 0;
    const bool parag = memvar::log("czy_parag");
    for (;;) {
        // The known sale price starts empty on each pass, except the price a return correction
        // picked with the corrected line: the line is credited at what was invoiced for it (its
        // price after discount), not at the goods' price of today.
        if (c.faktura != 11) cena_z_mag = Value();
        const double lines_now = documents::moj_eof();
        // A group stops one line earlier because its next card would add a record, while a single
        // card uses the line already there. With a limit of 50, a count of 50 stops a group but
        // lets a single card through; 51 stops both.
        if (parag && (lines_now > max_na_parag() || (lines_now == max_na_parag() && group))) {
            if (!group) {
                tk::readkill(true);
                t.delete_record();
            }
            tk::kom3(Value("Paragon mox`e zawierac` maksymalnie " + std::to_string(max_na_parag()) +
                           " pozycji !"),
                     0, 0, 3);
            break;
        }
        if (group) {
            if (numerek >= marks.arr().size()) break;
            // Marks hold record numbers of STAN_MAG. The index moves on before any test, so each
            // "continue" below goes to the next mark and cannot repeat the same one.
            m.go_to(static_cast<uint32_t>(marks.arr()[numerek++].as_num(0)));
            if (m.eof() || db::field_text(m, "filt") != "11" ||
                db::field_text(m, "przeds") != suite::przeds() ||
                db::field_text(m, "zaklad") != suite::zaklad())
                continue;
            if (undefined_recipe(m)) {
                ++zle_rec;
                continue;
            }
        } else {
            if (memvar::log("czy_edycja") &&
                !szuk_kas(db::field_text(m, "material"), str(db::field_num(m, "cena"), 13, 2),
                          str(db::field_num(m, "magazyn"), 3)))
                return false;
            if (undefined_recipe(m)) {
                tk::kom3(lines({"Wprowadzono  recpture` o niezdefiniowanym typie.",
                                "Sprzedax` takiej receptury jest niedozwolona !"}),
                         0, 0, 3);
                // On "continue" a single card starts the loop again with the substitute as the
                // current card.
                if (substitute_or_refuse(c) == Verdict::substitute) continue;
                return false;
            }
            if (c.faktura == 11 && !czy_w_poz()) return false;
        }
        // Orders and offers skip the stock test, as does a document with both f_zalicz and
        // no_stany on. A group only passes over a card that fails; a single card may be
        // substituted.
        if (!stockless_document() && !(memvar::log("f_zalicz") && memvar::log("no_stany")) &&
            !czy_analit(db::field_text(m, "material"), db::field_num(m, "magazyn"),
                        group ? 1 : 5)) {
            if (group) continue;
            if (substitute_or_refuse(c) == Verdict::substitute) continue;
            return false;
        }
        db::areas().select_area(t.number());
        bool juz_jest = false, refused_price = false;
        if (!group) {
            if (f_czy_wpisany()) {
                t.delete_record();
                return true;
            }
            if (price_rules_refuse(c)) {
                if (substitute_or_refuse(c) == Verdict::substitute) continue;
                return false;
            }
        } else {
            juz_jest = f_czy_wpisany(Value(static_cast<double>(ost_rek)));
            // Answers 3 and 4 hold for the rest of the group, since the question is put only while
            // the last answer is below 3. After 4, repeated goods are left out without asking, but
            // goods not yet on the document are still added.
            if (co_z_powt < 3 && juz_jest)
                co_z_powt =
                    tk::_alert(Value("Czy dopisac` nowa` pozycje` ?"),
                               lines({"Dopisz", "Pomin`", "Dopisz wszystkie", "Pomin` wszystkie"}),
                               co_z_powt, Value(true),
                               lines({"Towar: " + text::_p(alltrim(db::field_text(m, "material"))) +
                                      " z magazynu: " + str(db::field_num(m, "magazyn"), 3) +
                                      " jest jux` na dokumencie !"}));
            // Called for repeated goods too. Besides testing, it may read the card's price into
            // cena_z_mag, which _oblicz uses below.
            refused_price = price_rules_refuse(c);
        }
        const bool add = (co_z_powt == 1 || co_z_powt == 3 || !juz_jest) && !refused_price;
        // The record is appended only once the card has passed, so a refused card leaves no blank
        // line behind.
        if (group && add) t.append_blank();
        if (add) {
            fill_line(c);
            if (id_st_oss.is_num()) {
                // Only the pick from a corrected document can supply this number. Both fields
                // start out equal.
                db::put_field(t, "id_st_oss", id_st_oss);
                db::put_field(t, "old_st_oss", id_st_oss);
            }
            if (group) {
                add_gtu(db::field_value(t, "material"), db::field_value(t, "magazyn"),
                        db::field_value(t, "cena"));
                _oblicz(Value(2), Value(), Value(), cena_z_mag);
            }
        }
        if (!group) break;
    }
    if (zle_rec > 0)
        tk::kom3(lines({"Wprowadzono  receptury o niezdefiniowanym typie.",
                        "Sprzedax` takich receptur jest niedozwolona !",
                        "Ilos`c` bl`e`dnych pozycji : " + std::to_string(zle_rec)}),
                 0, 0, 4);
    if (group) {
        // Of 3 marked cards, 1 undefined recipe gives true; if all 3 are undefined, nothing was
        // added and the result is false, which keeps the user in the field.
        grupowe = static_cast<int>(marks.arr().size()) != zle_rec;
        tk::zwin(note);
        term::clear_keyboard();
        return grupowe;
    }
    add_gtu(db::field_value(t, "material"), db::field_value(t, "magazyn"),
            db::field_value(t, "cena"));
    return true;
}

namespace {
const expr::Registrar reg_ok_mater("OK_MATER", [](expr::Args& a) {
    bool grupowe = false;
    // The price is copied in and written back afterwards, because the caller's second and third
    // arguments serve as results. The incoming value of the second is not read.
    Value cena = a[2];
    const bool ok = ok_mater(a[0].as_str(), grupowe, cena, a[3], a[4], a[5]);
    a[1] = Value(grupowe);
    a[2] = cena;
    return Value(ok);
});
}  // namespace

}  // namespace sales
