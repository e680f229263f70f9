// The recipe register ("Definicja receptur", RECEPTA): the goods cards with a recipe in the upper
// pane, the components of the one under the cursor in the lower pane; a new recipe or a copy
// (DODAC), the components window with its form (SKLADNIK, O_SKL, N_SKLADNIK), the realisation
// type (WYBOR_TYPU, ZMIEN_TYP), the product's remark (EDYTUJ_UWAGI), the possible production
// quantity and the deletion of a recipe. Every change of a product card takes its semaphore,
// then its record lock, and gives both back on every exit.
#include <algorithm>
#include <cmath>

#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/operators.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/dbedit.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/recipes/recipes_internal.h"

namespace stock {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace term = platform::term;
namespace tk = platform::tk;
using platform::str;
using platform::text::_p;
using namespace recipes;

namespace {

// A form of single fields read outside a screen's display pass: the fields are read at once,
// and the next screen starts with its display pass as before.
class DirectFields {
  public:
    // The setter returns the former mode, which the destructor puts back; a form nested in another
    // therefore leaves the outer one's mode alone.
    DirectFields() : old_(tk::pikedycja(false)) {}
    ~DirectFields() { tk::pikedycja(old_); }
    DirectFields(const DirectFields&) = delete;
    DirectFields& operator=(const DirectFields&) = delete;

  private:
    bool old_;
};

// The semaphore and record lock of the STAN_MAG record current at construction, released in
// the order lock, semaphore on every exit.
class CardHold {
  public:
    // The lock is tried only after the semaphore was taken, so either step can fail and ok() must
    // be asked before writing. The area guard is needed because both calls work on the selected
    // area, which may be another table.
    explicit CardHold(db::WorkArea& s) : s_(s), rec_(s.recno()) {
        db::AreaGuard g(s_.number());
        sem_ = db::semaf_t(true);
        if (sem_) locked_ = db::_rec_lock(rec_);
    }
    // The owner may have moved STAN_MAG meanwhile, so the destructor returns to the held record to
    // release it and then goes back to where the table stood. Each part is released only if it was
    // obtained. Changes should be flushed before this runs.
    ~CardHold() {
        db::AreaGuard g(s_.number());
        const uint32_t at = s_.recno();
        s_.go_to(rec_);
        if (locked_) db::_db_unlock(0);
        if (sem_) db::semaf_f();
        s_.go_to(at);
    }
    CardHold(const CardHold&) = delete;
    CardHold& operator=(const CardHold&) = delete;
    bool ok() const { return sem_ && locked_; }

  private:
    db::WorkArea& s_;
    uint32_t rec_;
    bool sem_ = false, locked_ = false;
};

// With p_query at 1 or less the optional confirmations are skipped and the action goes ahead; some
// questions, such as those before a deletion, are asked regardless.
bool asks() {
    return mv::num("p_query") > 1;
}

// The console gives the last row index, counted from 0, so 24 means 25 rows.
int rows() {
    return term::maxrow() + 1;
}
int cols() {
    return term::maxcol() + 1;
}

// This array, the headings and the pictures are matched by position, so a column added to one
// needs an entry in the other two. The name column reads STAN_MAG and is right only while the
// relation from SKLADNIK set by zrob_rel(2) is active.
Value component_columns() {
    return Value::array({Value("skladnik->material"), Value("skladnik->magazyn"),
                         Value("skladnik->ilosc"), Value("stan_mag->nazwa_mat"),
                         Value("skladnik->uwagi")});
}
Value component_headings() {
    return Value::array({Value(_p("Skro`t")), Value("Mag"), Value(_p("Ilos`c`")),
                         Value(_p("Nazwa material`u")), Value("Uwagi")});
}
Value component_pictures() {
    return Value::array(
        {mv::value("sp_pict"), Value("999"), Value("999 999.99999"), Value(), Value()});
}

// The same key as lower and upper bound leaves just the lines of one recipe visible. SKLADNIK must
// be in order 1, whose keys have this form.
void restrict_lines(db::WorkArea& skl, const std::string& number) {
    const Value key(recipe_key(number));
    db::cmx_set_scope(skl, 0, key);
    db::cmx_set_scope(skl, 1, key);
}
void unrestrict_lines(db::WorkArea& skl) {
    db::cmx_set_scope(skl, 0, Value());
    db::cmx_set_scope(skl, 1, Value());
}

}  // namespace

// STAN_MAG must stand on the product's card. The chosen type goes back through rodz_rec only with
// true; giving up sets it to 0, while a refusal after the choice leaves the value that came in.
// Nothing is written to the tables here.
bool wybor_typu(Value& rodz_rec, const Value& czy_nowa_rec, const Value& rec_przepisana) {
    db::WorkArea& s = table("stan_mag");
    const std::string mat = db::field_text(s, "material");
    const double mag = db::field_num(s, "magazyn");
    // A flag that is not logical counts as a new recipe.
    const bool nowa = czy_nowa_rec.is_log() ? czy_nowa_rec.log() : true;
    // The list opens on type 1 for a recipe made from nothing. A copy or a change of type opens on
    // the type passed in, so copying a recipe of type 3 offers 3 first.
    Value choice(nowa && !rec_przepisana.is_char() ? 1.0 : rodz_rec.as_num(0));
    {
        tk::WindowGuard win(
            tk::_rozwin(-2, 10, 23, 13, 57, _p("Sposo`b realizacji receptury"), Value(38)));
        tk::StatlineGuard help("F2-Lista," + tk::unichr(24) + tk::unichr(25) + "-Wybo`r pozycji," +
                               tk::unichr(27) + tk::unichr(26) +
                               "SPACE-Zmiana,Ctrl_W/Enter-Wybo`r,Esc-Rezygnacja");
        // What the goods list left in the type-ahead does not answer the choice.
        term::clear_keyboard();
        const Value texts =
            Value::array({Value("W trakcie przyj. wewn. "), Value("W trakcie sprzedax`y    "),
                          Value("W trakcie wydania wewn."), Value("Rezygnacja             ")});
        // The form starts with its display pass. Enter ends the loop only when that pass is over,
        // so an Enter still standing as the last key from the goods list does not count as the
        // answer.
        const bool pass = tk::pikedycja(true);
        int opcja = 1;
        for (;;) {
            tk::wybor_op(12, 26, choice, texts);
            // The one field is left with Ctrl+W or Esc, and, as its key help says, with Enter.
            if (!tk::pikedycja() && term::lastkey() == term::K_ENTER) break;
            if (tk::inc_opcje(opcja, 1, 3)) break;
        }
        tk::pikedycja(pass);
    }
    const int typ = static_cast<int>(choice.as_num(0));
    // The fourth text of the list is the resignation, so a choice of 4 ends the same way as Esc.
    if (term::lastkey() == term::K_ESC || typ < 1 || typ > 3) {
        rodz_rec = Value(0);
        return false;
    }
    if (platform::alltrim(db::field_text(s, "grupa")) == "u") {
        say({"Receptura nie mox`e byc` usl`uga` !"});
        return false;
    }
    // Type 2 is refused when the same material and warehouse also has a record keyed with "0 " in
    // place of "11". The guard brings STAN_MAG back to the product's card whichever way the search
    // ends.
    if (typ == 2) {
        db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
        s.set_order(4);
        if (s.seek(Value(
                platform::text::_pl(platform::suite::branch_key() + "0 " + mat + str(mag, 3))))) {
            say({"Wybrany przedmiot obrotu posiada rekordy analityczne.",
                 "Utworzenie receptury realizowanej w trakcie sprzedax`y niemox`liwe !"});
            return false;
        }
    }
    // Type 3 allows one component: a source recipe with two lines is refused, one with a single
    // line or none passes.
    if (typ == 3 && rec_przepisana.is_char() && ile_skladnikow(rec_przepisana) > 1) {
        say({"Receptura realizowana w trakcie wydania wewne`trznego",
             "mox`e posiadac` tylko jeden skl`adnik !"});
        return false;
    }
    rodz_rec = Value(typ);
    return true;
}

// Finds the card from the register row, asks for the type and writes it to both the card and the
// row, so the two stay equal. False means that neither was changed.
bool zmien_typ() {
    db::WorkArea& s = table("stan_mag");
    db::WorkArea& b = table("baza");
    db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
    s.set_order(4);
    if (!s.seek(Value(card_key(db::field_text(b, "material"), db::field_num(b, "magazyn")))))
        return false;
    Value typ(0);
    // The recipe's own number: a recipe of more lines than one is refused the realisation
    // during an internal issue, which books every line at the product's whole price.
    if (!wybor_typu(typ, Value(false), db::field_value(b, "skladniki"))) return false;
    // The card is taken only after the choice is made, so no other station waits while the user
    // thinks. The hold is released on return, after both flushes.
    CardHold hold(s);
    if (!hold.ok()) return false;
    db::put_field(s, "typ_rec", typ);
    mark_changed(s);
    s.table().flush_record();
    db::put_field(b, "typ_rec", typ);
    b.table().flush_record();
    return true;
}

// Unlike CardHold, this keeps only the semaphore while the text is being edited and takes the
// record lock just for the write. The relation from baza is not relied on: the card is found again
// by its key.
void edytuj_uwagi() {
    db::WorkArea& s = table("stan_mag");
    db::WorkArea& b = table("baza");
    db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
    s.set_order(4);
    if (!s.seek(Value(card_key(db::field_text(b, "material"), db::field_num(b, "magazyn"))))) {
        say({"W maagazynie brak receptury " + platform::alltrim(db::field_text(b, "material")) +
             " !"});
        return;
    }
    bool written = false;
    {
        db::AreaGuard g(s.number());
        if (db::semaf_t(true)) {
            Value text = db::field_value(s, "uwagi");
            bool ok = false;
            {
                tk::WindowGuard win(tk::_rozwin(-1, 9, 18, 12, 61, "Uwagi", Value(38)));
                tk::StatlineGuard help(_p("Esc-wyjs`cie"));
                DirectFields direct;
                ok = tk::read_par(11, 20, text);
            }
            // The lock stands last in the condition, so it is not even tried after Esc or when the
            // text is unchanged. In those cases, as after a failed lock or semaphore, written
            // stays false and the closing message is shown.
            if (ok && term::lastkey() != term::K_ESC && text.str() != db::field_text(s, "uwagi") &&
                db::_rec_lock()) {
                db::put_field(s, "uwagi", text);
                // The card changed: marked for the suite's other modules.
                mark_changed(s);
                s.table().flush_record();
                db::_db_unlock(0);
                written = true;
            }
            db::semaf_f();
        }
    }
    if (!written) say({"Uwagi nie zostal`y zapisane !"});
}

namespace {

// N_SKLADNIK(nowy): the form of a new line (the component picked from the goods list) or of the
// current one; true after a save.
bool n_skladnik(bool nowy) {
    db::WorkArea& skl = table("skladnik");
    db::WorkArea& b = table("baza");
    db::WorkArea& s = table("stan_mag");
    // The record of the edited line is remembered, because the semaphore, the lock and the final
    // cursor position all refer to it after the tables have moved.
    const uint32_t line = skl.recno();
    const std::string product = db::field_text(b, "material");
    const double product_mag = db::field_num(b, "magazyn");
    const std::string number = db::field_text(b, "skladniki");
    // The relations are cleared below, so every way out has to go through this to set them again
    // and leave SKLADNIK selected for the browse.
    auto back = [&] {
        zrob_rel(2);
        db::areas().select_area(skl.number());
    };
    // STAN_MAG must stay on the component's card while the tables move.
    skl.clear_relations();
    b.clear_relations();
    db::areas().select_area(skl.number());
    bool sem = false;
    Value ilosc(1.0), uwagi(std::string(40, ' '));
    if (nowy) {
        // The goods list leaves STAN_MAG on the chosen card and spr_skl tests that very record, so
        // the order of the two calls matters. Giving up in the list skips the check.
        if (!goods::above::view_mater("wybor", {}) || !spr_skl(product, product_mag)) {
            back();
            return false;
        }
    } else {
        // An existing line takes its semaphore before the values are read, so the form does not
        // start from values another holder of that semaphore is about to replace. It is kept until
        // release_line.
        db::AreaGuard g(skl.number());
        if (!db::semaf_t(true)) {
            back();
            return false;
        }
        sem = true;
        ilosc = db::field_value(skl, "ilosc");
        uwagi = db::field_value(skl, "uwagi");
    }
    // The semaphore belongs to the edited line, so SKLADNIK goes there for the release and then
    // returns. The flag makes the call harmless for a new line, which has no semaphore, and when
    // it is repeated.
    auto release_line = [&] {
        if (!sem) return;
        db::AreaGuard g(skl.number());
        const uint32_t at = skl.recno();
        skl.go_to(line);
        db::semaf_f();
        skl.go_to(at);
        sem = false;
    };
    const int sp_ilosc = static_cast<int>(mv::num("sp_ilosc"));
    // Quantities are whole for type 3 or when sp_ilosc is 0. With sp_ilosc 3 and another type the
    // picture is "999999.999", otherwise "999999".
    const bool whole = db::field_num(b, "typ_rec") == 3 || sp_ilosc == 0;
    const std::string picture =
        "999999" + (whole ? std::string() : "." + std::string(static_cast<size_t>(sp_ilosc), '9'));
    // The component's data are copied now, while STAN_MAG stands on its card; the save below moves
    // that table to the product's card.
    const std::string comp = db::field_text(s, "material");
    const double comp_mag = db::field_num(s, "magazyn");
    const std::string jm = platform::alltrim(db::field_text(s, "jm"));
    {
        const Value colours = term::k_set_zestaw(Value(38));
        tk::WindowGuard win(tk::_rozwin(-2, 9, 19, 15, 61,
                                        nowy ? _p("Nowy skl`adnik") : _p("Skl`adnik"), Value(38)));
        const std::string bold = term::k_bold(Value(0), Value(38));
        // The key that chose the component in the goods list does not answer the form.
        term::clear_keyboard();
        for (;;) {
            term::devpos(11, 21);
            term::devout(_p("Material`:"));
            term::devpos(11, 31);
            term::devout(comp, bold);
            term::devpos(12, 21);
            term::devout(_p("Numer magazynu:"));
            term::devpos(12, 37);
            term::devout(str(comp_mag, 3), bold);
            term::devpos(13, 21);
            term::devout(_p("Ilos`c`:"));
            term::devpos(14, 21);
            term::devout("Uwagi:");
            if (!jm.empty()) {
                // The unit follows the quantity field with one column between: the picture
                // "999999.999" has 10 characters, so the unit starts in column 28 + 10 + 1 = 39.
                term::devpos(13, 28 + static_cast<int>(picture.size()) + 1);
                term::devout("(" + platform::alltrim(platform::suite::jm_nazwa(Value(jm))) + ")",
                             bold);
            }
            tk::StatlineGuard help("Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja");
            DirectFields direct;
            bool ok = true;
            // A quantity of zero or less is asked for again, and only leaving the field with a
            // refusal ends the loop. A written line therefore always has a positive quantity from
            // this form.
            do {
                ok = tk::read_par(13, 28, ilosc, Value(picture));
            } while (ok && ilosc.as_num(0) <= 0);
            // The remark is longer than its place in the window, so @S30 shows 30 characters and
            // scrolls the rest.
            if (ok) ok = tk::read_par(14, 28, uwagi, Value("@S30"));
            if (ok) break;
            // A yes returns to the fields with the values typed so far. Without confirmations, or
            // after a no, the semaphore, the relations, the colours and the keyboard are put in
            // order before leaving.
            if (asks() && tk::decyzja(false, Value(_p("Czy kontynuowac` ?")))) continue;
            release_line();
            back();
            term::k_set_zestaw(colours);
            term::clear_keyboard();
            return false;
        }
        // The save: the product's card locked, the line appended or locked and written.
        db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
        const uint32_t comp_rec = s.recno();
        s.set_order(4);
        bool card = false;
        // The product's card is locked before the line is touched, because a changed line must
        // also mark the card. The deletion in o_skl takes the two in the same order.
        if (s.seek(Value(card_key(product, product_mag)))) {
            db::AreaGuard g(s.number());
            card = db::_rec_lock();
        }
        if (card) {
            // STAN_MAG moves to the component's card during the write, so the record of the locked
            // card is kept to return to it for the unlocking.
            const uint32_t card_rec = s.recno();
            bool got = false;
            {
                db::AreaGuard g(skl.number());
                // A new line comes from the append; an existing one has to be made current again
                // and locked. Either way got tells whether the record may be written.
                if (nowy) {
                    got = db::_appe_blan();
                } else {
                    skl.go_to(line);
                    got = db::_rec_lock();
                }
            }
            if (got) {
                // The card is marked only once the line is secured, so a failed append or lock
                // leaves both records as they were.
                mark_changed(s);
                s.table().flush_record();
                s.go_to(comp_rec);
                db::put_field(skl, "skladniki", Value(number));
                db::put_field(skl, "magazyn", Value(comp_mag));
                db::put_field(skl, "material", Value(comp));
                db::put_field(skl, "przeds", Value(platform::suite::przeds()));
                db::put_field(skl, "zaklad", Value(platform::suite::zaklad()));
                db::put_field(skl, "ilosc", ilosc);
                db::put_field(skl, "uwagi", uwagi);
                skl.table().flush_record();
                {
                    db::AreaGuard g(skl.number());
                    db::_db_unlock(0);
                }
            }
            s.go_to(card_rec);
            {
                db::AreaGuard g(s.number());
                db::_db_unlock(0);
            }
            // The same cleaning up as after a refusal in the form, with STAN_MAG also put back.
            // The product's card has already been unlocked above.
            if (!got) {
                release_line();
                keep.restore();
                term::k_set_zestaw(colours);
                back();
                term::clear_keyboard();
                return false;
            }
        }
        release_line();
        // STAN_MAG gets its former order and record back before back() sets order 4 and the
        // relations. Left to the guard's destructor, the restoring would come after that and could
        // undo it.
        keep.restore();
        term::k_set_zestaw(colours);
    }
    // Remembered before the relations and the scope are set anew, so that the cursor can be put on
    // the line just added.
    const uint32_t written = skl.recno();
    back();
    // The restriction is set afresh after the write, and only then is the line made current: the
    // new one after an addition, the edited one otherwise.
    unrestrict_lines(skl);
    restrict_lines(skl, number);
    skl.go_to(nowy ? written : line);
    return true;
}

// The substitutes of the component under the cursor.
void show_substitutes() {
    // Reads the component from SKLADNIK before another area is selected, and leaves SKLADNIK
    // selected at the end, whether or not substitutes were found.
    db::WorkArea& skl = table("skladnik");
    db::WorkArea& w = table("wymien_m");
    const std::string comp = db::field_text(skl, "material");
    const std::string key = platform::suite::branch_key() + platform::text::_pl(comp);
    db::areas().select_area(w.number());
    if (!w.seek(Value(key))) {
        say({"Brak zamienniko`w dla tego towaru !"});
    } else {
        tk::WindowGuard win(tk::_rozwin(
            -2, 5, 20, 22, 60, "Zamienniki towaru: " + platform::alltrim(comp), Value(35)));
        const Value colours = term::k_set_zestaw(Value(35));
        term::devpos(8, 21);
        term::devout(std::string(39, '\xC4'));
        // Only the entries of this component are browsed. The bounds are cleared afterwards, or
        // the next seek for another component would be confined to this one.
        db::cmx_set_scope(w, 0, Value(key));
        db::cmx_set_scope(w, 1, Value(key));
        w.go_top();
        tk::e_dbedit(
            9, 21, 21, 59,
            Value::array({Value("wymien_m->material_2"), Value("str (wymien_m->ilosc_2 )")}), "",
            Value(), Value::array({Value("Nazwa"), Value(_p("Ilos`c`"))}), "\xC4\xC2\xC4",
            " \xB3 ");
        db::cmx_set_scope(w, 0, Value());
        db::cmx_set_scope(w, 1, Value());
        term::k_set_zestaw(colours);
    }
    db::areas().select_area(skl.number());
}

// The level is tested before the user's right, so a blocked level refuses without asking for the
// right. Additions and edits use level 1, deletions in the components window level 2.
bool may_edit(int level) {
    return !platform::suite::blokada(level) &&
           platform::suite::spr_upraw("061", "f", "Edycja receptur");
}

// O_SKL(tryb, nr): the key handler of the components window.
int o_skl(int tryb) {
    db::WorkArea& b = table("baza");
    db::WorkArea& skl = table("skladnik");
    const int key = term::lastkey();
    const std::string number = db::field_text(b, "skladniki");
    // The code returned tells the browse how to go on: 0 ends it, 1 is the answer when nothing has
    // to be read again, and the other values follow an action that changed or covered the rows.
    int code = 1;
    if ((key == term::K_ESC || key == term::K_TAB || tk::k_close(key)) && key != term::K_CTRL_W) {
        code = 0;
    } else if ((key == term::K_INS || tryb == tk::kDbeEmpty) && may_edit(1)) {
        // A recipe of type 3 may have one line. With one present a further entry is refused and
        // the window closes; with none the first entry goes through. The message depends on
        // p_query, the refusal does not.
        if (db::field_num(b, "typ_rec") == 3 && ile_skladnikow(Value(number)) > 0) {
            if (asks())
                say({"Receptura realizowana w trakcie wydania wewne`trznego",
                     "mox`e posiadac` tylko jeden skladnik !"},
                    4);
            code = 0;
        } else {
            // A recipe without lines asks again after a first entry that was not written.
            for (;;) {
                // An empty recipe always asks, whatever p_query says, and adds the reason to the
                // question. A recipe with lines asks only when confirmations are on; otherwise the
                // answer counts as yes.
                const bool yes =
                    !(asks() || tryb == tk::kDbeEmpty) ||
                    tk::decyzja(true, Value(_p("Czy dodac` nowy skl`adnik ?")), 0, 0,
                                tryb == tk::kDbeEmpty
                                    ? Value(_p("Receptura nie posiada x`adnej pozycji !"))
                                    : Value());
                if (!yes) {
                    code = tryb == tk::kDbeEmpty ? 0 : 1;
                    break;
                }
                if (n_skladnik(true)) {
                    code = 4;
                    break;
                }
                // With lines already in the recipe one unsuccessful entry returns to the browse.
                // An empty one goes round again until a line is written or the question is
                // answered with no.
                if (tryb != tk::kDbeEmpty) {
                    code = 1;
                    break;
                }
            }
        }
    } else if ((key == term::K_ENTER || key == term::K_F4) && may_edit(1)) {
        // The count guards against opening the form with no line to edit.
        if (ile_skladnikow(Value(number)) > 0 &&
            (!asks() ||
             tk::decyzja(true, Value(_p("Czy dokonac` edycji wybranej pozycji receptury ?")))))
            n_skladnik(false);
    } else if (key == term::K_F2) {
        show_substitutes();
        code = 2;
    } else if (key == term::K_DEL && !platform::suite::blokada(2) &&
               platform::suite::spr_upraw("061", "f", "Edycja receptur") &&
               tk::decyzja(false, Value(_p("Czy skasowac` wybrana` pozycje` receptury ?")))) {
        // Card first, then line: without the product's card, found and locked, the line stays. The
        // guard puts STAN_MAG back where the relation had it.
        db::WorkArea& s = table("stan_mag");
        const uint32_t line = skl.recno();
        db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
        s.set_order(4);
        if (s.seek(Value(card_key(db::field_text(b, "material"), db::field_num(b, "magazyn"))))) {
            const uint32_t card = s.recno();
            bool card_locked = false;
            {
                db::AreaGuard g(s.number());
                card_locked = db::_rec_lock();
            }
            if (card_locked) {
                // The product's recipe changes with every line deleted, its last one too (the
                // recipe stays, without lines): the card carries the change marks.
                mark_changed(s);
                s.table().flush_record();
                bool line_locked = false;
                {
                    db::AreaGuard g(skl.number());
                    line_locked = db::_rec_lock(line);
                }
                if (line_locked) {
                    skl.go_to(line);
                    skl.delete_record();
                    skl.table().flush_record();
                    // Steps off the deleted record to the one before it.
                    skl.skip(-1);
                    {
                        db::AreaGuard g(skl.number());
                        db::_db_unlock(0);
                    }
                    // Counted again after the deletion: with two lines before, one remains and the
                    // window goes on with 4; with one before, none remains and 0 closes it.
                    code = ile_skladnikow(Value(number)) > 0 ? 4 : 0;
                }
                // STAN_MAG returns to the locked card before the unlocking. The inner guard
                // selects the area only for this last step.
                s.go_to(card);
                db::AreaGuard g(s.number());
                db::_db_unlock(0);
            }
        }
    }
    term::clear_keyboard();
    return code;
}

// skladnik passes the handler to the browse as the text "o_skl", so it has to be registered under
// that name. Just the first argument, the mode, is used.
const platform::expr::Registrar reg_o_skl("O_SKL", [](platform::expr::Args& a) {
    return Value(o_skl(static_cast<int>(a[0].as_num(0))));
});

}  // namespace

// One routine for two uses: with pokaz it only paints the lower pane for the current recipe,
// without it the user works in the window. Baza must stand on the wanted row. SKLADNIK's order,
// the colours and the selected area are put back at the end, but its relations are left cleared.
bool skladnik(bool pokaz) {
    db::WorkArea& b = table("baza");
    db::WorkArea& skl = table("skladnik");
    const int selected = db::areas().current_area();
    const Value colours = term::k_set_zestaw(Value(35));
    const std::string number = db::field_text(b, "skladniki");
    db::areas().select_area(skl.number());
    const int order = skl.order_number();
    skl.set_order(1);
    // The scope is set after the order, because the bounds are keys of the order in force.
    restrict_lines(skl, number);
    zrob_rel(2);
    db::areas().select_area(skl.number());
    skl.go_top();
    const int r = rows(), c = cols();
    // With 25 rows, (25 - 7) / 2 + 1 puts the top of the pane at row 10 and r - 4 puts its bottom
    // at row 21, below the register's own pane, which ends at row 9.
    const int top = (r - 7) / 2 + 1;
    tk::WindowGuard frame(tk::_rozwin(1, top, 1, r - 4, c - 2, "", Value(35)));
    if (pokaz) {
        // An Esc waiting in the keyboard makes the browse draw its rows and end at once. No
        // handler is named, so nothing can be edited on this path.
        term::keyboard(std::string(1, static_cast<char>(term::K_ESC)));
        tk::e_dbedit(top + 1, 2, r - 5, c - 3, component_columns(), "", component_pictures(),
                     component_headings(), "\xC2\xC4", "\xB3 ");
        term::clear_keyboard();
        // The guard lets go of the window, so the painted pane stays on the screen after the
        // return.
        frame.release();
    } else {
        tk::daj_wzorzec(Value(""), Value(_p("Skl`adniki produktu o skro`cie: ") +
                                         db::field_text(b, "material")));
        tk::StatlineGuard help(
            "Ins-Wstawianie,Del-Kasowanie,F4/Enter-Edycja,Esc/Ctrl_W/Tab-Koniec");
        term::clear_keyboard();
        tk::e_dbedit(top + 1, 2, r - 5, c - 3, component_columns(), "o_skl", component_pictures(),
                     component_headings(), "\xC2\xC4", "\xB3 ");
    }
    // The restriction must go before SKLADNIK is used elsewhere: a later seek for another recipe
    // would otherwise stay within this one's bounds.
    unrestrict_lines(skl);
    skl.clear_relations();
    skl.set_order(order);
    term::k_set_zestaw(colours);
    db::areas().select_area(selected);
    return true;
}

namespace {

// The greatest recipe number the branch's shared tables hold now: on a goods card (a recipe
// another station made, its lines still to come) or on a recipe line. The register's work
// table knows only the recipes of its opening.
long highest_recipe_number(db::WorkArea& s, db::WorkArea& skl) {
    // Takes the larger of two maxima, and 0 when the branch has no recipes. A blank number on a
    // card counts as 0 and does not affect the result.
    long high = 0;
    const std::string branch = platform::suite::branch_key();
    {
        db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
        s.set_order(4);
        // The cards are read in key order from the first "11" record of the branch and the walk
        // stops at the first foreign one. Both tables get their order and record back.
        for (s.seek(Value(_pl(branch + "11")));
             !s.eof() && db::field_text(s, "przeds") + db::field_text(s, "zaklad") == branch &&
             db::field_text(s, "filt") == "11";
             s.skip(1))
            high = std::max(high, static_cast<long>(platform::val(db::field_text(s, "skladniki"))));
    }
    db::KeepArea keep(&skl, db::KeepArea::kOrderRecord);
    skl.set_order(1);
    // The branch key alone is the beginning of every recipe_key, so the seek lands on the branch's
    // first line.
    for (skl.seek(Value(branch));
         !skl.eof() && db::field_text(skl, "przeds") + db::field_text(skl, "zaklad") == branch;
         skl.skip(1))
        high = std::max(high, static_cast<long>(platform::val(db::field_text(skl, "skladniki"))));
    return high;
}

}  // namespace

// Makes a recipe for a product picked from the goods list. With a recipe number as text it copies
// that recipe's lines; otherwise it opens the components window on an empty recipe. True means the
// card and the register row were written, even if no line was entered.
bool dodac(const Value& skladniki, const Value& rodz_rec_in) {
    db::WorkArea& b = table("baza");
    db::WorkArea& s = table("stan_mag");
    db::WorkArea& skl = table("skladnik");
    const uint32_t at = b.recno();
    // Without a numeric type, as for a new recipe, the type starts at 1 until wybor_typu replaces
    // it.
    Value rodz_rec = rodz_rec_in.is_num() ? rodz_rec_in : Value(1);
    // STAN_MAG has to stay on the product picked below while baza is searched, so the relation
    // that would move it is cleared first.
    b.clear_relations();
    // Used for refusals before the register row is added: it sets the relation again and leaves
    // baza selected for the browse.
    auto give_up = [&] {
        db::areas().select_area(b.number());
        zrob_rel(1);
        return false;
    };
    if (!goods::above::view_mater("wybor", {})) return give_up();
    if (platform::alltrim(db::field_text(s, "grupa")) == "u") {
        say({"Receptura nie mox`e byc` usl`uga` !"});
        return give_up();
    }
    db::areas().select_area(b.number());
    // The type is not asked for when the product already has a recipe. Both checks read the card
    // chosen in the goods list.
    if (!spr_prod() || !wybor_typu(rodz_rec, Value(true), skladniki)) return give_up();
    std::string number;
    {
        // The card is held from the choice of the number to the writing of the row. The block ends
        // before the components window opens, because saving a line there locks the same card
        // itself.
        CardHold hold(s);
        if (!hold.ok()) return give_up();
        // Order 2 sorts by recipe number, so the last row holds the highest one known to baza. The
        // shared tables are asked too, and the larger value wins.
        b.set_order(2);
        b.go_bottom();
        const long last =
            std::max(b.eof() ? 0 : static_cast<long>(platform::val(db::field_text(b, "skladniki"))),
                     highest_recipe_number(s, skl));
        // The number is right-aligned to the field's width: after 41 comes "42" with spaces before
        // it. The padding makes text order agree with numeric order, so 9 sorts before 10 and
        // go_bottom finds the highest.
        number = platform::padl(std::to_string(last + 1), db::field_width(skl, "skladniki"));
        b.set_order(1);
        b.go_to(at);
        db::AreaGuard g(b.number());
        if (!db::_appe_blan()) return false;
        db::put_field(s, "skladniki", Value(number));
        db::put_field(s, "typ_rec", rodz_rec);
        mark_changed(s);
        s.table().flush_record();
        db::put_field(b, "skladniki", Value(number));
        // Copied from the card after its type was written, so the register row shows the type just
        // chosen.
        for (const char* f : {"material", "magazyn", "typ_rec"})
            db::put_field(b, f, db::field_value(s, f));
        b.table().flush_record();
        db::_db_unlock(0);
    }
    const uint32_t row = b.recno();
    if (skladniki.is_char()) {
        // The source lines are all read before the first append, so the walk over SKLADNIK is not
        // disturbed by the lines being added to it.
        const std::vector<RecipeLine> source = recipe_lines(skladniki.str());
        db::AreaGuard g(skl.number());
        for (const RecipeLine& l : source) {
            if (!db::_appe_blan()) break;
            // Everything but the recipe number comes from the source line or the current
            // enterprise and branch; the new number is what ties the copy to its own product.
            db::put_field(skl, "material", Value(l.material));
            db::put_field(skl, "skladniki", Value(number));
            db::put_field(skl, "ilosc", Value(l.ilosc));
            db::put_field(skl, "magazyn", Value(l.magazyn));
            db::put_field(skl, "uwagi", Value(l.uwagi));
            db::put_field(skl, "przeds", Value(platform::suite::przeds()));
            db::put_field(skl, "zaklad", Value(platform::suite::zaklad()));
            skl.table().flush_record();
            db::_db_unlock(0);
        }
    } else {
        // The components window takes its recipe from the current row of baza, so the new row is
        // made current before it opens.
        b.go_to(row);
        zrob_rel(1);
        skladnik(false);
    }
    db::areas().select_area(b.number());
    // The new recipe is under the cursor when the browse goes on, and the relation moves STAN_MAG
    // to its card.
    b.go_to(row);
    zrob_rel(1);
    return true;
}

namespace {

// OBSLUZ(tryb): the key handler of the register.
int obsluz(int tryb) {
    db::WorkArea& b = table("baza");
    const int key = term::lastkey();
    // Code 1 stands for no change and lets the end of the handler repaint the lower pane. Actions
    // that alter the register return 2, a search returns 5, and 0 closes the register.
    int code = 1;
    const bool empty = tryb == tk::kDbeEmpty;
    auto rights = [](int level, const char* right, const char* what) {
        return !platform::suite::blokada(level) && platform::suite::spr_upraw(right, "f", what);
    };
    if ((key == term::K_ESC || tk::k_close(key)) && key != term::K_HOME && key != term::K_CTRL_W &&
        key != term::K_CTRL_F1) {
        // The question is whether to go on, so a yes keeps the register open and a no closes it.
        // Without confirmations it closes at once.
        if (!asks() || !tk::decyzja(false, Value(_p("Czy kontynuowac` edycje` receptur ?"))))
            code = 0;
    } else if (key == term::K_INS || empty) {
        if (rights(1, "0611", "Dodawanie receptur")) {
            auto yes = [&] {
                // An empty register always asks, with its reason shown; otherwise the question
                // depends on p_query, and leaving it out counts as a yes.
                return !(asks() || empty) ||
                       tk::decyzja(true, Value(_p("Czy zdefiniowac` nowa` recepture` ?")), 0, 0,
                                   empty ? Value(_p("Nie stworzono jeszcze x`adnej receptury !"))
                                         : Value());
            };
            // The empty register asks again after a definition that did not come about.
            for (;;) {
                if (!yes()) {
                    if (empty) code = 0;
                    break;
                }
                if (dodac()) {
                    term::clear_keyboard();
                    code = 2;
                    break;
                }
                // With recipes present, a definition given up returns to the browse with code 1.
                if (!empty) break;
            }
        }
    } else if (key == term::K_F6) {
        // The number and type of the current row go to dodac, which copies the lines and offers
        // the same type first. The right and the confirmation are tested before it, from left to
        // right.
        if (rights(1, "0611", "Dodawanie receptur") &&
            (!asks() || tk::decyzja(true, Value(_p("Czy przekopiowac` wskazana` recepture` ?")))) &&
            dodac(db::field_value(b, "skladniki"), db::field_value(b, "typ_rec"))) {
            term::clear_keyboard();
            code = 2;
        }
    } else if (key == term::K_ENTER || key == term::K_F4 || key == term::K_TAB) {
        // A type given shows in its row at once: the rows are read again.
        if (key == term::K_F4 && db::field_num(b, "typ_rec") == 0 &&
            tk::decyzja(true, Value(_p("Chcesz zmienic` typ receptury ?"))) &&
            platform::suite::spr_upraw("061", "f", "Edycja receptur") && zmien_typ())
            code = 2;
        term::clear_keyboard();
        skladnik(false);
    } else if (key == term::K_ALT_F4) {
        edytuj_uwagi();
    } else if (key == term::K_ALT_Q) {
        symilerec(db::field_text(b, "material"), static_cast<int>(db::field_num(b, "magazyn")));
    } else if (key == term::K_DEL) {
        if (rights(2, "062", "Usuwanie receptur") &&
            tk::decyzja(false, Value(_p("Czy usuna`c` wybrana` recepture` ?")))) {
            // The register row is locked for the whole deletion. The order is lines, card, row, so
            // the number that leads to the lines disappears only when they are gone.
            db::AreaGuard g(b.number());
            if (db::_rec_lock()) {
                if (kas_sklad()) {
                    db::WorkArea& s = table("stan_mag");
                    s.set_order(4);
                    // The card is sought by key, because its hold is taken on the record STAN_MAG
                    // stands on.
                    if (s.seek(Value(card_key(db::field_text(b, "material"),
                                              db::field_num(b, "magazyn"))))) {
                        CardHold hold(s);
                        if (hold.ok()) {
                            // Blanks over the full field width mean no recipe: przep_rec passes
                            // such a card over at the next opening, and spr_prod lets the product
                            // have a new recipe once its row is gone.
                            db::put_field(
                                s, "skladniki",
                                Value(std::string(
                                    static_cast<size_t>(db::field_width(s, "skladniki")), ' ')));
                            db::put_field(s, "typ_rec", Value(0));
                            mark_changed(s);
                            s.table().flush_record();
                            b.delete_record();
                            b.table().flush_record();
                            // The cursor moves to the next row, or to the last one when the
                            // deleted row was at the end.
                            b.skip(1);
                            if (b.eof()) b.go_bottom();
                        }
                    }
                }
                // Set even when the lines or the card could not be taken, so the rows are read
                // again after any attempt that got the row's lock.
                code = 2;
                db::_db_unlock(2);
            }
        }
    } else if ((key >= 32 && key <= 255) || key == term::K_BS || key == term::K_F10) {
        // The typed characters collect in szukanie, which recepta declares and which lasts between
        // calls. Typing A and B and then Backspace leaves "A"; Backspace on an empty pattern does
        // nothing, and F10 clears it.
        std::string pattern = mv::text("szukanie");
        if (key == term::K_F10)
            pattern.clear();
        else if (key == term::K_BS) {
            if (!pattern.empty()) pattern.pop_back();
        } else {
            pattern += static_cast<char>(key);
        }
        mv::assign("szukanie", Value(pattern));
        tk::daj_wzorzec(Value(pattern), Value(_p("Wg skro`tu")));
        b.go_top();
        // A soft seek: without an exact match the cursor stops at the next higher key, and with
        // none higher it goes to the last row. It needs baza in order 1, sorted by material.
        if (!b.seek(Value(platform::text::_pl(pattern)), true) && b.eof()) b.go_bottom();
        code = 5;
    }
    // These keys move within a row, so the recipe under the cursor is the same and the lower pane
    // need not be painted again.
    if (code == 1 && key != term::K_LEFT && key != term::K_RIGHT && key != term::K_CTRL_LEFT &&
        key != term::K_CTRL_RIGHT && key != term::K_HOME && key != term::K_END &&
        key != term::K_CTRL_HOME && key != term::K_CTRL_END)
        skladnik(true);
    const int selected = db::areas().current_area();
    // Several branches clear the relations or set them for both tables. Setting the one from baza
    // again after every key keeps the name, type and remark columns on the right card.
    zrob_rel(1);
    db::areas().select_area(selected);
    term::clear_keyboard();
    return code;
}

const platform::expr::Registrar reg_obsluz("OBSLUZ", [](platform::expr::Args& a) {
    return Value(obsluz(static_cast<int>(a[0].as_num(0))));
});

}  // namespace

// Runs the register from start to end: tables, work table, the two panes, the browse with obsluz
// as its handler, and the removal of it all. Each early return gives back what was obtained up to
// that point.
void recepta() {
    const int selected = db::areas().current_area();
    // The private variables are visible to the handler and to the column expressions while the
    // browse runs, and end with this scope.
    mv::PrivateScope scope;
    scope.declare("szukanie", Value(""));
    // The column expression uses the type plus 1 as an index counted from 1: type 0 gives the
    // blank text, type 2 the third one. The order must match the list in wybor_typu.
    scope.declare("opis_typu",
                  Value::array({Value(std::string(19, ' ')), Value("w trakcie 'Pw'     "),
                                Value(_p("w trakcie sprzedax`y")), Value("w trakcie 'Ww'     ")}));
    if (mv::log("sp_ceny")) {
        say({"Korzystanie z opcji mox`liwe be`dzie po ustawieniu parametru",
             "systemowego : \"rejestr przedmioto`w obrotu z historia` cen\"."});
        return;
    }
    {
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
        // STAN_MAG is not in this list, so it must be open by the time przep_rec asks for it;
        // table() throws otherwise.
        if (!db::_open_set("WALUTY|SKLADNIK|WYMIEN_M|GRUPY|MATGRUPY", "SSSSS")) {
            db::areas().select_area(selected);
            return;
        }
        // False covers both a failed creation and a break by the user. The work table is already
        // removed then, so only the opened set has to be closed.
        if (!przep_rec()) {
            db::_close_set("WALUTY");
            db::areas().select_area(selected);
            return;
        }
    }
    db::WorkArea& b = table("baza");
    b.set_order(1);
    b.go_top();
    // Set before anything is drawn, since three of the five columns are read from STAN_MAG through
    // this relation.
    zrob_rel(1);
    {
        tk::StatlineGuard help(
            _p("Ins-Wstawianie,Del-Kasowanie,F4/Enter/Tab-Skl`adniki,F6-Kopia,Alt+Q-Wyliczenie "
               "mox`liwej ilos`ci receptury do wyprodukowania,Esc/Ctrl_W-Koniec"));
        const int r = rows(), c = cols();
        tk::WindowGuard outer(tk::_rozwin(2, 0, 0, r - 3, c - 1, "Definicja receptur", Value(32)));
        const Value colours = term::k_set_zestaw(Value(35));
        tk::WindowGuard upper(tk::_rozwin(1, 2, 1, (r - 7) / 2, c - 2, "", Value(35)));
        // The two pane frames are only drawn: their guards let go at once, and the outer window's
        // guard covers the whole area on leaving.
        upper.release();
        tk::WindowGuard lower(tk::_rozwin(1, (r - 7) / 2 + 4, 1, r - 4, c - 2, "", Value(35)));
        lower.release();
        tk::daj_wzorzec(Value(""), Value(_p("Wg skro`tu")));
        term::clear_keyboard();
        db::areas().select_area(b.number());
        // The lower pane is painted for the first recipe before the browse starts; an empty
        // register has no recipe to show.
        if (!b.eof()) skladnik(true);
        db::areas().select_area(b.number());
        // The waiting Home gives the browse a first key that obsluz neither takes as closing nor
        // repaints the lower pane for. In an empty register the same call leads to the question
        // about a first recipe.
        term::keyboard(std::string(1, static_cast<char>(term::K_HOME)));
        // With 25 rows the browse fills rows 3 to 8, inside the frame from 2 to 9. Every key
        // reaches the handler, which the search by typed characters depends on.
        tk::e_dbedit(
            3, 2, (r - 7) / 2 - 1, c - 3,
            Value::array({Value("baza->material"), Value("baza->magazyn"),
                          Value("stan_mag->nazwa_mat"), Value("opis_typu [stan_mag->typ_rec+1]"),
                          Value("stan_mag->uwagi")}),
            "obsluz", Value(true),
            Value::array({Value(_p("Skro`t")), Value("Magazyn"), Value("Nazwa"),
                          Value("Realizacja"), Value("Uwagi")}),
            "\xC4\xC2\xC4", " \xB3 ", {}, {}, /*every_key=*/true);
        term::k_set_zestaw(colours);
    }
    // The work table lives only as long as the register: its area is closed and its files erased
    // before the shared tables are closed.
    drop_baza();
    db::_close_set("WALUTY");
    db::areas().select_area(selected);
}

namespace {
const platform::expr::Registrar reg_recepta("RECEPTA", [](platform::expr::Args&) {
    recepta();
    return Value();
});
}  // namespace

}  // namespace stock
