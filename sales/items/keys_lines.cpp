// The keys that open the line editor, move across the columns, search a line, and add or
// delete lines: Ctrl+Z (scanner warehouse), Right/Left/Home/End, the new line, Enter, Alt+W,
// a typed digit or letter, Del, Ins and Ctrl+P on a quantity correction.
#include "documents/szukanko.h"
#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "sales/document_chain.h"
#include "sales/items/editor.h"
#include "sales/items/items.h"
#include "sales/items/others.h"

using namespace platform;
using platform::text::_p;
using platform::text::_pl;

namespace sales::items {
namespace {

// ED_POZ as both line cases call it.
bool line_editor(Editor& e) {
    // The last argument is 1 only when text_cz_kres holds exactly 13 characters, counted without
    // trimming. A 12-character text, or an empty one, passes nil instead.
    const std::string scanned = text("text_cz_kres");
    return ed_poz(*e.przeglad, e.ten_klawisz, Value(), memvar::value("zn_Mat"),
                  memvar::value("zn_Mag"), memvar::value("nCena"),
                  scanned.size() == 13 ? Value(1) : Value());
}

// Clears the remembered goods and the scanned text before redrawing, so that the next line edit
// does not start from the values line_editor has just handed to ed_poz.
void end_of_line_edit(Editor& e) {
    forget_goods();
    set("text_cz_kres", Value(""));
    tk::after(*e.przeglad);
}

void message(const Value& lines) {
    tk::kom3(lines, 0, 0, 3);
}

// A value that is neither nil nor an empty text, number or array.
bool filled(const Value& v) {
    if (v.is_array()) return !v.arr().empty();
    if (v.is_char()) return !alltrim(v.str()).empty();
    if (v.is_num()) return v.num() != 0;
    // Arrays, texts and numbers have returned above. Of the rest, nil and a false logical count as
    // empty, while a true logical or a value of another type counts as filled.
    return !v.is_nil() && !(v.is_log() && !v.log());
}

Value two(const char* a, const char* b) {
    return Value::array({Value(a), Value(b)});
}

// The goods card of STAN_MAG under the key (in its order n); the order comes back.
bool card_exists(int order, const std::string& key) {
    db::WorkArea* s = db::areas().find("stan_mag");
    // With stan_mag not open the answer is the same as for a missing card, so the caller reports
    // missing goods.
    if (!s) return false;
    // The guard is set up before set_order, because it has to record the caller's order before
    // this one replaces it.
    db::KeepArea keep(s, db::KeepArea::kOrder);
    s->set_order(order);
    return s->seek(Value(_pl(key)));
}

}  // namespace

// The tests run in a fixed order and the first that matches ends the pass with Loop. NotMine
// leaves the key to the other cases.
Case line_keys(Editor& e) {
    tk::TBrowse& b = *e.przeglad;
    const int key = e.key;
    const double cz_kres = num("sp_cz_kres");
    if (key == term::K_CTRL_Z && !mirror() && (cz_kres == 1 || cz_kres == 4) && !flag("sp_ceny")) {
        goods::set_mag_szuk();
        return Case::Loop;
    }
    // A move at the edge is not taken here. In column 5 of 5, Right and End fall through to the
    // tests below, while Left and Home still work.
    const bool not_last = b.col_pos()<b.col_count(), not_first = b.col_pos()> 1;
    if ((key == term::K_RIGHT && not_last) || (key == term::K_LEFT && not_first) ||
        (key == term::K_HOME && not_first) || (key == term::K_END && not_last)) {
        if (key == term::K_RIGHT) b.right();
        if (key == term::K_LEFT) b.left();
        if (key == term::K_HOME) b.pan_home();
        if (key == term::K_END) b.pan_end();
        return Case::Loop;
    }
    // With no lines, whatever key reaches this point opens a new line, Enter and Alt+W included.
    // The column moves come earlier, so they still work on an empty document. no_case raises
    // return3 to get here on the next pass, and it is lowered first so that one request opens one
    // line.
    if (flag("return3") || lines() == 0) {
        set("return3", Value(false));
        set("wprow", Value(true));
        to_goods_column(b);
        // wprow stays true through both the editor and after_line_edit and is lowered only
        // afterwards. The result goes into lPrzesuwaj first, because after_line_edit receives the
        // same Editor.
        e.lPrzesuwaj = line_editor(e);
        after_line_edit(e);
        set("wprow", Value(false));
        end_of_line_edit(e);
        return Case::Loop;
    }
    // Edits the line that already exists, so wprow is false. Enter works from whatever column it
    // is pressed in, while return2, raised by no_case for a single empty line, counts only in
    // column 2 and with mozna_zmienic set. Clearing return2 keeps the next pass from opening the
    // line again.
    if ((key == term::K_ENTER && lines() != 0) ||
        (b.col_pos() == 2 && flag("return2") && flag("mozna_zmienic"))) {
        set("wprow", Value(false));
        set("return2", Value(false));
        e.lPrzesuwaj = line_editor(e);
        after_line_edit(e);
        end_of_line_edit(e);
        return Case::Loop;
    }
    if (key == term::K_ALT_W) {
        app::szukanko();
        tk::after(b);
        return Case::Loop;
    }
    return Case::NotMine;
}

// Handles two kinds of key. A typed character opens the editor with that character, and Del goes
// through a chain of refusals before the line is deleted.
Case typed_and_del(Editor& e) {
    tk::TBrowse& b = *e.przeglad;
    const int key = e.key;
    const bool digit = key >= '0' && key <= '9';
    const bool letter = (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z');
    // A code typed on a line that has no goods yet (the one left after its goods were deleted)
    // goes into its goods field, whatever column the cursor stood in.
    const bool no_goods =
        !tymczas().eof() && alltrim(db::field_text(tymczas(), "material")).empty();
    // This move comes before the next test because that test reads the column. Typing A in column
    // 7 of a line without goods moves to column 2, where the letter is then accepted. On a line
    // with goods the column stays 7 and the letter ends as NotMine.
    if (flag("mozna_zmienic") && (digit || letter) && no_goods && b.col_pos() != 2) {
        b.set_col_pos(2);
        // Finishes the pending drawing, so that ed_poz opens on the column just set.
        b.force_stable();
    }
    if (flag("mozna_zmienic") && (digit || (letter && (b.col_pos() == 3 || b.col_pos() == 4 ||
                                                       (no_goods && b.col_pos() == 2))))) {
        e.ten_klawisz = key;  // the key read, whatever a look ahead read after it
        set("wprow", Value(false));
        // Only the key is passed here, unlike in line_editor, so remembered goods, warehouse and
        // price are not handed over for a typed character.
        e.lPrzesuwaj = ed_poz(b, e.ten_klawisz);
        after_line_edit(e);
        forget_goods();
        set("text_cz_kres", Value(""));
        if (flag("odswiezyc")) b.refresh_all();
        return Case::Loop;
    }
    // From here on Del is consumed whatever the outcome. The first refusal that matches shows its
    // message, and the chain ends in Loop.
    if (key != term::K_DEL || lines() == 0 || !flag("mozna_zmienic")) return Case::NotMine;
    db::WorkArea& t = tymczas();
    const int k = kind();
    if (k > 11) {
        message(Value("Korekta wartos`ciowa - brak mox`liwos`ci kasowania pozycji !"));
    } else if (flag("czy_kasa") && db::field_num(t, "ilosc") != 0) {
        // Only a line with a quantity other than 0 is refused here. A line at 0 goes on to the
        // later tests.
        message(Value("Odbio`r sprzedax`y - brak mox`liwos`ci kasowania pozycji !"));
    } else if (flag("wtor_dost") || (!flag("czy_oferta") && flag("no_stany") &&
                                     text("_typ") == "nic" && k < 11 && !flag("f_zalicz"))) {
        message(two("Dokument wto`rny - sporza`dzony na podstawie innych dokumento`w.",
                    "Brak mox`liwos`ci kasowania pozycji !"));
    } else if (db::field_text(t, "powtyp") == "P") {
        // A line with powtyp P depends on a main line, and the operator is told to delete that one
        // instead.
        message(two("Towar powia`zany. Usnie`cie mox`liwe przez",
                    "skasowanie pozycji gl`o`wnej powia`zania!"));
    } else if (flag("f_zalicz") && filled(memvar::value("PTUZalPop")) &&
               !alltrim(db::field_text(t, "nr_poz_gl")).empty() &&
               !tk::decyzja(false, Value("Chcesz usuna`c` pozycje` faktury zaliczkowej?"), 0, 0,
                            Value::array({Value("Faktura zaliczkowa. Usunie`cie pozycji "
                                                "spowoduje, z`e"),
                                          Value("niepoprawnie be`dzie wyliczony VAT dla pozycji "
                                                "w przypadku,"),
                                          Value("gdy zostanie wstawiony towar z inna` stawka` "
                                                "VAT")}))) {
        // the operator keeps the line
    } else {
        // An advance invoice line reaches this point only after the operator has agreed to the VAT
        // warning in the condition above, so the general question below is a second one.
        if (flag("czy_edycja") && flag("sp_ceny")) {
            // The warehouse is padded to three places to fit the key, so warehouse 5 is appended
            // as two spaces and 5.
            const std::string key4 = text("p_przds") + text("p_zkld") + "11" +
                                     db::field_text(t, "material") +
                                     str(db::field_num(t, "magazyn"), 3);
            // Starts as refused, so an unopened stan_mag or a card that is not found blocks the
            // deletion. A card that is found blocks it only when skladniki is not blank and
            // typ_rec is 2.
            bool refused = true;
            if (db::WorkArea* s = db::areas().find("stan_mag")) {
                db::KeepArea keep(s, db::KeepArea::kOrder);
                s->set_order(4);
                if (s->seek(Value(_pl(key4))))
                    refused = !alltrim(db::field_text(*s, "skladniki")).empty() &&
                              db::field_num(*s, "typ_rec") == 2;
            }
            if (refused) {
                message(Value("Nie mox`na usuna`c` wskazanej pozycji !"));
                forget_goods();
                return Case::Loop;
            }
        }
        if (tk::decyzja(false, Value("Czy skasowac` pozycje` ?"))) {
            // The key is cleared before the deletion, so Del does not remain in the Editor
            // afterwards.
            e.key = 0;
            del_poz_sp();
            forget_goods();
            select_tymczas();
            // Settles the position after the deletion. If the step forward runs off the end, the
            // last line becomes current; otherwise the step back undoes it.
            t.skip(1);
            if (t.eof())
                t.go_bottom();
            else
                t.skip(-1);
            tk::after(b);
        }
    }
    return Case::Loop;
}

Case ins_key(Editor& e) {
    if (e.key != term::K_INS || !flag("mozna_zmienic")) return Case::NotMine;
    const int k = kind();
    // Only kinds 12 to 14 are refused here, while Del refuses every kind above 11. Kind 15 may
    // therefore gain a line but not lose one.
    if (k > 11 && k < 15) {
        message(Value("Korekta wartos`ciowa - brak mox`liwos`ci dopisania pozycji !"));
    } else if (flag("czy_kasa")) {
        message(Value("Odbio`r sprzedax`y - brak mox`liwos`ci dopisania pozycji !"));
    } else if (flag("wtor_dost")) {
        message(two("Dokument wto`rny - sporza`dzony na podstawie innych dokumento`w.",
                    "Brak mox`liwos`ci dopisania pozycji !"));
    } else if (num("p_query") <= 1 || tk::decyzja(true, Value("Czy dodac` nowa` pozycje` ?"))) {
        // With p_query at 1 or less the question is skipped and the line is added at once.
        select_tymczas();
        tymczas().go_bottom();
        tk::after(*e.przeglad);
        // No record is appended here. The table is put on its last line and a Down key is queued
        // to lead on from there.
        term::push_key(term::K_DOWN);
        forget_goods();
    }
    return Case::Loop;
}

// Ctrl+P on a quantity correction: a line of the corrected document. Returns NotMine on other
// documents, whose Ctrl+P orders the lines.
Case correction_line(Editor& e) {
    // Once the kind is 11 the key is used up, even if the choice is cancelled, so ctrl_p does not
    // go on to order the lines.
    if (e.key != term::K_CTRL_P || kind() != 11) return Case::NotMine;
    // The choice works on local copies. They reach the shared variables only when pozy_pierw
    // succeeds, so a cancelled choice cannot leave half of a new selection there.
    Value mat = memvar::value("zn_Mat"), mag = memvar::value("zn_Mag"),
          cena = memvar::value("nCena"), zakup(0.0);
    if (!sales::pozy_pierw(text("_odnosnik"), &mat, &mag, &cena, &zakup)) {
        forget_goods();
        return Case::Loop;
    }
    set("zn_Mat", mat);
    set("zn_Mag", mag);
    set("nCena", cena);
    // The purchase price is part of the key only with sp_ceny set; otherwise 0 is used. A price of
    // 12.5 becomes 12.50 padded to 13 characters, and 0 becomes 0.00 at the same width.
    const double price = flag("sp_ceny") ? zakup.as_num() : 0;
    const std::string code = alltrim(mat.as_str());
    const std::string where = alltrim(str(mag.as_num(), 3, 0));
    const std::string key2 = text("p_przds") + text("p_zkld") + "11" + mat.as_str() +
                             str(price, 13, 2) + str(mag.as_num(), 3, 0);
    if (!card_exists(2, key2)) {
        message(Value("Brak towaru: " + _p(code) + " w mag. nr: " + where));
        select_tymczas();
        return Case::Loop;
    }
    // On a yes the goods are not forgotten, unlike in ins_key. zn_Mat, zn_Mag and nCena must
    // survive until line_editor passes them to ed_poz for the new line.
    if (tk::decyzja(true, Value("Czy dodac` nowa` pozycje` ?"), 0, 0,
                    Value::array({Value("Wybrano towar: " + _p(code) + " z mag. nr: " + where)}))) {
        select_tymczas();
        tymczas().go_bottom();
        term::push_key(term::K_DOWN);
        tk::after(*e.przeglad);
    }
    select_tymczas();
    return Case::Loop;
}

}  // namespace sales::items
