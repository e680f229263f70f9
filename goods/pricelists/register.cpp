// The register of the price lists of the branch: the lists in name order in the upper window,
// the goods entries of the list under the cursor in the lower one, and the forms that add, edit
// and delete lists and goods entries, and give a list a new priority.
//
// A new list takes the next free number of the branch under a lock of the whole list table,
// its name checked again under that lock. Editing and deleting hold the table's semaphore and
// lock what they write; deleting a list removes its entries and customers first, under locks of
// those whole tables, so a list never goes while another station writes one of them.
#include "goods/goods.h"
#include "goods/pricelists/internal.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/operators.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;
using namespace platform::term;

namespace goods::pricelists {
namespace {

constexpr const char* kPricePicture = "9 999 999 999.99";

// The level of confirmation questions, 1 unless set. Ordinary actions ask only above 1, while
// deleting a list asks from 1 up.
int p_query() {
    return static_cast<int>(memvar::num("p_query", 1));
}
// Without the setting the whole screen is used: maxrow() is the last row's index, so a last row of
// 24 gives 25 rows.
int def_rows() {
    return static_cast<int>(memvar::num("_DefRows", maxrow() + 1));
}
int def_cols() {
    return static_cast<int>(memvar::num("_DefCols", maxcol() + 1));
}

// A label at a place; returns the column after it, where its field goes.
int label(int row, int col, const std::string& text) {
    devpos(row, col);
    // The width is measured on the converted text, since the backtick marks of the source text
    // would otherwise count as columns and push the field to the right.
    const std::string shown = text::_p(text);
    devout(shown);
    return col + static_cast<int>(shown.size());
}

// DAJ_UWA_CEN: the remarks in 34 columns, cut with "..." when longer.
std::string daj_uwa_cen(const std::string& uwagi) {
    std::string s = alltrim(text::_p(uwagi));
    // A text of 40 characters keeps its first 31 and gets three dots, 34 in all; one of exactly 34
    // stays whole.
    if (s.size() > 34) s.replace(31, std::string::npos, "...");
    return padr(s, 34);
}

// A browse over the current area's records whose key begins with a prefix of the moment.
tk::TBrowsePtr prefix_browse(int top, int bottom, std::function<std::string()> prefix) {
    // The area to browse must be selected and its order set before the call. The prefix is a
    // function because the lower window's range changes with the list under the upper window's
    // cursor.
    auto b = tk::tbrowsedb(top, 2, bottom, def_cols() - 3);
    hold_to_prefix(*b, std::move(prefix));
    browse_separators(*b);
    return b;
}

// One visit to the register or the picker. run() owns the key loop and calls the other methods,
// which share the two areas, the windows and a few flags that tell the loop what to do next. The
// upper window works on CENNIK by name, the lower one on CEN_TOW by list, and goods_prefix() ties
// them together: it reads the current CENNIK record, so code that moves CENNIK must put it back
// before the goods window is used.
class Register {
  public:
    explicit Register(bool wybor) : wybor_(wybor) {}
    // The loop; the number of the list current when left, 20 blanks after Esc.
    Value run(Value& nr_cennika, Value& nazwa, Value& upust);

  private:
    // The blank after the list number keeps group entries out of the range; delete_list leaves it
    // off when it needs both kinds.
    std::string goods_prefix() const {
        return suite::zaklad() + db::field_text(*cn_, "cennik") + " ";
    }
    // Judges by the record the area stands on and does not search: past the end, or on a key
    // outside the window's range, counts as empty. The area must therefore have been positioned in
    // its range beforehand. The prefix is worked out before the area is selected for the key test.
    bool empty_window(tk::TBrowse& b) const {
        db::WorkArea& w = &b == upper_.get() ? *cn_ : *ct_;
        const std::string prefix = &b == upper_.get() ? suite::zaklad() : goods_prefix();
        db::AreaGuard g(w.number());
        return w.eof() || !tk::key_has_prefix(tk::order_prefix(prefix));
    }
    // Selects CENNIK in the order of branch and name. Called again after steps that may leave
    // another area selected or another order set, because the browse moves in whatever is current.
    void select_upper() {
        db::areas().select_area(cn_->number());
        cn_->set_order(2);
    }
    void select_lower() {
        db::areas().select_area(ct_->number());
        ct_->set_order(1);
    }
    void show_lower();
    void switch_window(bool down);
    bool add_list(bool empty);
    // Edits the values in place, so a form shown again after a refused exit still holds what was
    // typed. False means the form was left with Esc.
    bool list_form(Value& name, Value& uwagi, Value& upust, bool nowy);
    void edit_list();
    void delete_list();
    void add_goods(bool empty);
    void add_marked_goods();
    void edit_goods();
    void delete_goods();
    bool goods_form(Value& material, Value& cena, Value& magazyn, Value& cena_sp, Value& czy_br,
                    bool adding);
    void new_priority();

    bool wybor_;
    db::WorkArea* cn_ = nullptr;
    db::WorkArea* ct_ = nullptr;
    // groups_ exists only while the group mode is on; upper_ and lower_ live for the whole run.
    tk::TBrowsePtr upper_, lower_, groups_;
    // The mode wanted and the mode on the screen. Alt+F9 changes only the first; the loop builds
    // or closes the group window when the two differ, then makes them equal.
    bool teraz_konta_ = false, old_t_konta_ = false;
    // The window that has the cursor: upper_ or lower_, never groups_, which runs its own key loop
    // in shgrupy.
    tk::TBrowse* current_ = nullptr;
    // The CENNIK record whose entries the lower window shows. Set to 0, which is no record's
    // number, it forces the lower window to be drawn again on the next stable pass.
    uint32_t which_recno_ = 0;
    // Set after a new list was saved in the register: the loop then acts once as if Tab were
    // pressed, taking the operator to the goods of that list.
    bool nowa_grupa_ = false;
    // The last adding form left without a new entry. On an empty goods window the loop then
    // returns to the lists instead of offering the form again and again.
    bool nie_dopisano_towaru_ = false;
    // The goods marked in the picker of the adding form (STAN_MAG record numbers), and whether
    // the form's goods check accepted them as a set to enter together.
    Value tab_tow_ = Value::array();
    bool marked_set_ = false;
    // The search text typed so far; both windows share it, so it survives a change of window.
    std::string wwar_;
    std::string stat_g_, stat_d_;
};

void Register::show_lower() {
    // Noted before drawing, so the loop sees that this list is already shown and does not draw it
    // again on its next pass.
    which_recno_ = cn_->recno();
    // The goods window's moves work on the selected area: it is drawn with its own selected.
    db::AreaGuard g(ct_->number());
    ct_->set_order(1);
    // Stands on the first goods entry of the list. When there is none, the record reached lies
    // outside the prefix and the window counts as empty.
    ct_->seek(Value(text::_pl(goods_prefix())));
    dispbegin();
    lower_->refresh_all();
    lower_->force_stable();
    tk::hilite(*lower_, 3, true);
    dispend();
}

// Moves the cursor between the lists and the lower window. In group mode shgrupy runs to its end
// inside this call, so current_ stays on the upper window; in goods mode current_ changes and the
// main loop serves the keys of the lower window.
void Register::switch_window(bool down) {
    tk::hilite(*current_, 1, false);
    tk::hilite(*current_, 3, true);
    if (down && teraz_konta_) {
        if (!suite::blokada_kom(3)) shgrupy(*groups_, db::field_text(*cn_, "cennik"));
        select_upper();
    } else if (down) {
        // What a goods form of an earlier visit added or not does not send this one back.
        nie_dopisano_towaru_ = false;
        select_lower();
        current_ = lower_.get();
        tk::statline(stat_d_);
    } else {
        select_upper();
        current_ = upper_.get();
        tk::statline(stat_g_);
    }
    tk::hilite(*current_, 1, true);
    tk::clphilite(*current_, 2, false);
}

bool Register::list_form(Value& name, Value& uwagi, Value& upust, bool nowy) {
    tk::GetList gets;
    int col = label(12, 15, "Cennik:");
    auto gn = tk::Get::ref(12, col, name, "nazwa_ce");
    // For an edited list the check lets the record's own name pass; for a new one any list of the
    // branch with that name refuses it.
    gn->valid([nowy](tk::Get& g) { return ok_cennik(g.var_get().as_str(), nowy); });
    gets.push_back(gn);
    col = label(13, 15, "Uwagi:");
    gets.push_back(tk::Get::ref(13, col, uwagi, "uwagi"));
    col = label(14, 15, "Upust:");
    auto gu = tk::Get::ref(14, col, upust, "upust", "999.99");
    // The picture alone would accept up to 999.99, so the range of the discount is enforced here.
    gu->valid([](tk::Get& g) { return ok_upust(g.var_get().as_num()); });
    gets.push_back(gu);
    tk::readmodal(gets);
    return lastkey() != K_ESC;
}

// False only when the operator declines the first list of an empty register, which makes the loop
// end; otherwise an empty window would bring the same question back at once. Every other way out
// gives true.
bool Register::add_list(bool empty) {
    // An empty register asks whatever the level of questions, because the loop itself supplied the
    // Ins key there and the operator has not asked for anything yet.
    if ((p_query() > 1 || empty) &&
        !tk::decyzja(true, Value("Czy dodac` nowy cennik ?"), 0, 0,
                     empty ? Value("Rejestr cenniko`w jest pusty !") : Value()))
        return !empty;
    const uint32_t remembered = cn_->recno();
    Value name(space(db::field_width(*cn_, "nazwa"))), uwagi(space(db::field_width(*cn_, "uwagi"))),
        upust(0.0, 6, 2);
    {
        tk::ColourSetGuard colours{Value(38)};
        tk::WindowGuard win(tk::_rozwin(-2, 10, 10, 15, 70, "Wprowadz` dane", Value(38)));
        for (;;) {
            nowa_grupa_ = false;
            if (!list_form(name, uwagi, upust, true)) {
                if (tk::decyzja(true,
                                Value("Czy chcesz zrezygnowac` z wprowadzania nowego cennika ?")))
                    break;
                continue;
            }
            // Refusing to save drops the new list altogether, while refusing to give up after Esc
            // brings the form back with its contents.
            if (!tk::decyzja(true, Value("Czy chcesz zapisac` dane ?"))) break;
            select_upper();
            bool written = false;
            if (db::_file_lock()) {
                if (ok_cennik(name.as_str(), true)) {
                    // The highest number is found in the order of branch and number, with both
                    // scope ends on the branch, so the last record is the branch's last list. With
                    // "     7" there the new list gets 8, stored as "     8"; a branch without
                    // lists starts at 0. Gaps below the highest number are not filled.
                    cn_->set_order(1);
                    const Value branch(suite::zaklad());
                    const Value top = db::cmx_set_scope(*cn_, 0, branch),
                                bottom = db::cmx_set_scope(*cn_, 1, branch);
                    cn_->go_bottom();
                    const double number =
                        db::cmx_key_count(*cn_) == 0 ? 0 : val(db::field_text(*cn_, "cennik")) + 1;
                    db::cmx_set_scope(*cn_, 0, top);
                    db::cmx_set_scope(*cn_, 1, bottom);
                    cn_->set_order(2);
                    cn_->go_to(remembered);
                    // The table lock taken above is still held here and is released only after the
                    // record is flushed, so no other station can work out the same number in
                    // between.
                    if (db::_appe_blan()) {
                        db::put_field(*cn_, "zaklad", branch);
                        db::put_field(*cn_, "cennik", Value(list_number(number)));
                        db::put_field(*cn_, "nazwa", name);
                        db::put_field(*cn_, "uwagi", uwagi);
                        db::put_field(*cn_, "upust", upust);
                        cn_->table().flush_record();
                        written = true;
                    }
                }
                db::_db_unlock(0);
            }
            // When the lock, the name check or the append failed, nothing was written: the window
            // is refreshed and the form comes back with the values typed.
            if (written) {
                nowa_grupa_ = !wybor_;
                break;
            }
            const uint32_t here = cn_->recno();
            upper_->refresh_all();
            cn_->go_to(here);
            db::flush_all();
        }
    }
    select_upper();
    tk::after(*upper_);
    // The cursor may now stand on another list, so the lower window has to be drawn afresh.
    which_recno_ = 0;
    return true;
}

void Register::edit_list() {
    if (p_query() > 1 && !tk::decyzja(true, Value("Czy dokonac` edycji pozycji ?"))) return;
    select_upper();
    if (!db::semaf_t(true)) return;
    // The key in the form of the name order, used to find the list again after the form. A saved
    // new name moves the record to another place in that order, so the key is then replaced by one
    // built from the new name.
    const Value key(db::field_text(*cn_, "zaklad") + text::_pl(db::field_text(*cn_, "nazwa")));
    Value name(db::field_text(*cn_, "nazwa")), uwagi(db::field_text(*cn_, "uwagi")),
        upust(db::field_num(*cn_, "upust"), 6, 2);
    {
        tk::ColourSetGuard colours{Value(38)};
        tk::WindowGuard win(tk::_rozwin(-2, 10, 10, 15, 70, "Wprowadz` dane", Value(38)));
        for (;;) {
            if (!list_form(name, uwagi, upust, false)) {
                if (tk::decyzja(true, Value("Czy chcesz zrezygnowac` z zapisania zmian ?"))) break;
                continue;
            }
            if (!tk::decyzja(true, Value("Czy chcesz zapisac` dane ?"))) break;
            select_upper();
            Value written_key = key;
            if (db::_rec_lock()) {
                // Checked again under the record lock, because the form's own check was made
                // before it; a name left unchanged passes, since the record found is the list
                // itself.
                if (ok_cennik(name.as_str(), false)) {
                    db::put_field(*cn_, "zaklad", Value(suite::zaklad()));
                    db::put_field(*cn_, "nazwa", name);
                    db::put_field(*cn_, "uwagi", uwagi);
                    db::put_field(*cn_, "upust", upust);
                    cn_->table().flush_record();
                    written_key = Value(suite::zaklad() + text::_pl(name.as_str()));
                }
                db::_db_unlock(0);
            }
            db::flush_all();
            which_recno_ = 0;
            select_upper();
            tk::after(*upper_, written_key);
            break;
        }
    }
    // The form loop is left only by break, so each way out comes through here and gives the
    // semaphore back with CENNIK selected.
    select_upper();
    db::semaf_f();
}

// Works in three stages: find out what the list holds, take the locks needed, then delete the
// entries, the customers and last the list. A lock that fails ends the work before the first
// deletion, so a list is not left with half of its records.
void Register::delete_list() {
    select_upper();
    const std::string number = db::field_text(*cn_, "cennik");
    const std::string zaklad = suite::zaklad();
    // Goods entries only, used for the warning in the question. has_entries below counts group
    // entries too and decides about locking and cleaning CEN_TOW: a list with nothing but groups
    // gives false here and true there.
    const bool has_goods = !empty_cennik();
    bool has_entries = false;
    {
        Value saved;
        db::zap_obszar(saved, "CEN_TOW", 1);
        // No blank after the number, unlike goods_prefix(), so that an entry of either kind is
        // found.
        has_entries = ct_->seek(Value(text::_pl(zaklad + number)));
        db::odtw_obszar(saved);
    }
    const bool has_customers = sa_kontrah();
    if (p_query() >= 1 &&
        !tk::decyzja(true, Value("Chcesz usuna`c` cennik ?"), 0, 0,
                     has_goods ? Value("Cennik posiada wprowadzone towary !") : Value()))
        return;
    select_upper();
    if (!db::semaf_t(true)) return;
    if (db::_rec_lock()) {
        db::WorkArea* ck = &open_area("cenkontr");
        bool locked = true;
        if (has_entries) {
            db::AreaGuard g(ct_->number());
            locked = db::_file_lock();
        }
        if (locked && has_customers) {
            db::AreaGuard g(ck->number());
            locked = db::_file_lock();
            // CEN_TOW was locked first; when CENKONTR cannot be locked, that lock is given back,
            // as nothing will be deleted.
            if (!locked && has_entries) {
                db::AreaGuard g2(ct_->number());
                db::_db_unlock(0);
            }
        }
        if (locked) {
            // Removes the records of the list in the table's order, under its lock.
            auto remove_all = [&](db::WorkArea& w, const char* alias, int order,
                                  const std::string& note_text) {
                Value saved;
                db::zap_obszar(saved, alias, order);
                const Value prefix(text::_pl(zaklad + number));
                // The scope serves only to count the records for the progress bar and is lifted at
                // once. The loop below therefore compares branch and number itself to know where
                // the list ends.
                const Value top = db::cmx_set_scope(w, 0, prefix),
                            bottom = db::cmx_set_scope(w, 1, prefix);
                const auto total = static_cast<double>(db::cmx_key_count(w));
                db::cmx_set_scope(w, 0, top);
                db::cmx_set_scope(w, 1, bottom);
                Value note = tk::kom4(Value(note_text));
                Value bar = tk::initprogres();
                double done = 0;
                for (w.seek(prefix); !w.eof() && db::field_text(w, "zaklad") == zaklad &&
                                     db::field_text(w, "cennik") == number;) {
                    w.delete_record();
                    w.table().flush_record();
                    tk::goprogres(++done, total);
                    w.skip(1);
                }
                tk::zwin(bar);
                tk::zwin(note);
                db::odtw_obszar(saved);
                // The table lock is released only after its last record is deleted. The guard
                // selects the table first, since the restored state need not leave it selected.
                db::AreaGuard g(w.number());
                db::_db_unlock(0);
            };
            if (has_entries)
                remove_all(*ct_, "CEN_TOW", 1,
                           "usuwanie towaro`w z cennika: \"" +
                               alltrim(text::_p(db::field_text(*cn_, "nazwa"))) + "\" ...");
            if (has_customers)
                remove_all(*ck, "CENKONTR", 2, "usuwanie przypisan` kontrahento`w do cennika...");
            // By now the list has no entries and no customers left; its own record lock, taken
            // before the table locks, still holds.
            select_upper();
            cn_->delete_record();
            cn_->table().flush_record();
        }
        select_upper();
        db::_db_unlock(1);
    }
    select_upper();
    db::semaf_f();
    upper_->go_top();
    upper_->refresh_all();
    which_recno_ = 0;
}

// One form for adding and editing. The goods code is a field only when adding; when editing it is
// just shown, and the lot price and warehouse that complete the entry's identity stay as they are.
// Values are changed in place through the references passed in, and Esc gives false.
bool Register::goods_form(Value& material, Value& cena, Value& magazyn, Value& cena_sp,
                          Value& czy_br, bool adding) {
    tk::GetList gets;
    const std::string cennik = db::field_text(*cn_, "cennik");
    int col = label(12, 23, adding ? "Towar:" : "Towar: ");
    if (adding) {
        auto gm = tk::Get::ref(12, col, material, "_material", memvar::text("sp_pict"));
        gm->valid([&, cennik](tk::Get& g) {
            // ok_towar may replace the code, for instance with one chosen in the picker, so it
            // works on a copy that is then put back into the field and its edit buffer.
            Value m = g.var_get();
            const bool ok = ok_towar(m, cena, magazyn, tab_tow_, cennik);
            // Accepting a marked set ends the read at once, while a single card lets the form go
            // on to the price. An accepted check together with a killed read therefore means a
            // set, and add_goods branches on it.
            marked_set_ = ok && tk::readkill();
            g.var_put(m);
            g.update_buffer();
            return ok;
        });
        gets.push_back(gm);
    } else {
        devpos(12, col);
        devout(material.as_str(), k_bold(Value(0), Value(38)));
    }
    col = label(13, 23, "Cena sprzedax`y:");
    auto gp = tk::Get::ref(13, col + 1, cena_sp, "_cena1", kPricePicture);
    gp->valid([](tk::Get& g) { return ok_cena_sp(g.var_get().as_num()); });
    gets.push_back(gp);
    col = label(14, 23, "Czy cena BRUTTO ?");
    auto gb = tk::Get::ref(14, col + 1, czy_br, "czy_br", tk::kYesNoPicture);
    // The flag's value on entry is kept so that the check afterwards can tell whether it was
    // changed; without it ok_czy_br could not decide whether to offer the recomputation.
    gb->when([](tk::Get& g) {
        g.cargo = g.var_get();
        return true;
    });
    gb->valid([&](tk::Get& g) {
        if (!tk::take_yes_no(g)) return false;
        Value flag = g.var_get();
        // This can change two things: the flag, when the operator gives up the change, and the
        // sale price, when it is recomputed. Both fields hold their own edit buffers, so the flag
        // is put back and the price field above is refreshed and redrawn.
        ok_czy_br(flag, g.cargo, cena_sp, material.as_str(), magazyn.as_num(), cena.as_num());
        g.var_put(flag);
        g.update_buffer();
        gp->update_buffer();
        gp->display(false);
        return true;
    });
    gets.push_back(gb);
    tk::readmodal(gets);
    return lastkey() != K_ESC;
}

// Leaves nie_dopisano_towaru_ true whenever no entry came of the visit, by a refusal, by Esc or by
// a failed append; the loop reads it when the window is empty.
void Register::add_goods(bool empty) {
    if ((p_query() > 1 || empty) &&
        !tk::decyzja(true, Value("Czy dodac` nowy towar ?"), 0, 0,
                     empty ? Value("Brak towaro`w w cenniku !") : Value())) {
        nie_dopisano_towaru_ = true;
        return;
    }
    Value material(space(13)), cena(0.0, 13, 2), magazyn(0.0, 3, 0), cena_sp(0.0, 13, 2),
        czy_br(memvar::log("sp_czy_br") ? "Tak" : "Nie");
    // Marks start empty on each visit but last through the repeated passes of the form, so goods
    // marked and not yet accepted are still there when the form is shown again.
    tab_tow_ = Value::array();
    {
        tk::ColourSetGuard colours{Value(38)};
        tk::WindowGuard win(tk::_rozwin(-2, 10, 20, 15, 57, "Wprowadz` dane", Value(38)));
        for (;;) {
            nie_dopisano_towaru_ = false;
            marked_set_ = false;
            bool read;
            {
                // F2 is the goods dictionary of the goods field, for this read only.
                tk::StatlineGuard help("F2-Sl`ownik towaro`w,Enter-Zatwierdzenie,Esc-Wyjs`cie");
                const Value f2 =
                    setkey(K_F2, Value(make_block([](std::span<Value>) {
                               // The key works for the whole form, so the handler looks at the
                               // active field and does nothing outside the goods code.
                               const tk::GetPtr active = tk::getactive();
                               if (active && upper_ascii(active->name()) == "_MATERIAL")
                                   slowtowar();
                               return Value();
                           })));
                read = goods_form(material, cena, magazyn, cena_sp, czy_br, true);
                setkey(K_F2, f2);
            }
            if (!read) {
                if (!tk::decyzja(
                        true, Value("Czy chcesz zrezygnowac` z wprowadzania towaru do cennika ?")))
                    continue;
                nie_dopisano_towaru_ = true;
                break;
            }
            // Appending and unlocking work on the selected area, which has to be CEN_TOW here; the
            // guard puts the former selection back when the block ends.
            db::AreaGuard g(ct_->number());
            if (marked_set_) {
                // All the marked goods, or none when the operator gave up the rest of them.
                add_marked_goods();
            } else if (!db::_appe_blan()) {
                nie_dopisano_towaru_ = true;
            } else {
                db::put_field(*ct_, "zaklad", Value(suite::zaklad()));
                db::put_field(*ct_, "cennik", Value(db::field_text(*cn_, "cennik")));
                db::put_field(*ct_, "material", material);
                db::put_field(*ct_, "cena", cena);
                db::put_field(*ct_, "magazyn", magazyn);
                db::put_field(*ct_, "cena_sp", cena_sp);
                // The form shows "Tak" or "Nie", the table holds a logical value: only "Tak", with
                // its blanks trimmed, becomes true.
                db::put_field(*ct_, "czy_brut", Value(alltrim(czy_br.as_str()) == "Tak"));
                ct_->table().flush_record();
                db::_db_unlock(0);
            }
            // The lower window's range is built from the current CENNIK record, so that record is
            // noted and put back around the refresh.
            const uint32_t list = cn_->recno();
            lower_->refresh_all();
            cn_->go_to(list);
            db::flush_all();
            break;
        }
    }
    tk::after(*current_);
}

// Enters the accepted set from the picker. Price and gross flag come from each goods card, not
// from the form, whose price field was never reached. A card that cannot be entered is passed over
// and the others still go in.
void Register::add_marked_goods() {
    // Taken as a failure until the first entry is written, so a set in which all cards are skipped
    // counts as nothing added.
    nie_dopisano_towaru_ = true;
    marked_set_ = false;
    // The marks are copied and the member emptied before the work, so the same set cannot be
    // entered a second time.
    const Array marks = tab_tow_.arr();
    tab_tow_ = Value::array();
    if (marks.empty()) return;
    db::WorkArea& sm = open_area("stan_mag");
    const std::string cennik = db::field_text(*cn_, "cennik");
    tk::WindowGuard note(tk::kom4(Value("dopisywanie towro`w do cennika...")));
    tk::ProgressBar bar;
    db::SavedAreas saved;
    saved.save("cen_tow", 1);
    double i = 0;
    for (const Value& r : marks) {
        bar.step(++i, static_cast<double>(marks.size()));
        sm.go_to(static_cast<uint32_t>(r.as_num()));
        // A mark is only a record number: one that leads past the table's end, or to a card whose
        // filt is not "11", is skipped.
        if (sm.eof() || db::field_text(sm, "filt") != "11") continue;
        const std::string material = db::field_text(sm, "material");
        const double magazyn = db::field_num(sm, "magazyn"), cena = db::field_num(sm, "cena");
        // The key must match the order's layout to the character: warehouse in 3 places, the code
        // padded to its full width, the price in 13 with 2 decimals. Warehouse 1 and price 12.5
        // give "  1" and "        12.50". A card marked twice is also caught here, by the entry
        // written for the first mark.
        if (ct_->seek(Value(text::_pl(goods_prefix() + str(magazyn, 3, 0) +
                                      padded_material(*ct_, material) + str(cena, 13, 2)))))
            continue;  // already in the list
        if (!db::_appe_blan(false)) continue;
        db::put_field(*ct_, "zaklad", Value(suite::zaklad()));
        db::put_field(*ct_, "cennik", Value(cennik));
        db::put_field(*ct_, "material", Value(material));
        db::put_field(*ct_, "cena", Value(cena, 13, 2));
        db::put_field(*ct_, "magazyn", Value(magazyn, 3, 0));
        db::put_field(*ct_, "cena_sp", db::field_value(sm, "cena1"));
        db::put_field(*ct_, "czy_brut", db::field_value(sm, "czy_brut"));
        ct_->table().flush_record();
        nie_dopisano_towaru_ = false;
    }
    db::areas().select_area(ct_->number());
    db::_db_unlock(0);
}

void Register::edit_goods() {
    if (p_query() > 1 && !tk::decyzja(true, Value("Chcesz zmienic` dane ?"))) return;
    select_lower();
    // The semaphore is tried last: an empty window returns before it is taken, so nothing has to
    // be released on that way.
    if (empty_window(*lower_) || !db::semaf_t(true)) return;
    Value material(db::field_text(*ct_, "material")), cena(db::field_num(*ct_, "cena"), 13, 2),
        magazyn(db::field_num(*ct_, "magazyn"), 3, 0),
        cena_sp(db::field_num(*ct_, "cena_sp"), 13, 2),
        czy_br(db::field_value(*ct_, "czy_brut").as_log() ? "Tak" : "Nie");
    {
        tk::ColourSetGuard colours{Value(38)};
        tk::WindowGuard win(tk::_rozwin(-2, 10, 20, 15, 57, "Wprowadz` dane", Value(38)));
        for (;;) {
            bool read;
            {
                tk::StatlineGuard help("Enter-Zatwierdzenie,Esc-Wyjs`cie");
                read = goods_form(material, cena, magazyn, cena_sp, czy_br, false);
            }
            if (!read) {
                if (!tk::decyzja(
                        true, Value("Czy chcesz zrezygnowac` z wprowadzania danych do cennika ?")))
                    continue;
                break;
            }
            select_lower();
            if (db::_rec_lock()) {
                // Only the sale price and its flag are written; the goods code, lot price and
                // warehouse form the key of the entry and stay untouched.
                db::put_field(*ct_, "cena_sp", cena_sp);
                db::put_field(*ct_, "czy_brut", Value(alltrim(czy_br.as_str()) == "Tak"));
                ct_->table().flush_record();
                db::_db_unlock(0);
            }
            const uint32_t here = ct_->recno();
            lower_->refresh_all();
            ct_->go_to(here);
            db::flush_all();
            break;
        }
    }
    select_lower();
    db::semaf_f();
    tk::after(*current_);
}

// Asks whatever the level of questions, unlike the edit. The window then starts again from the
// list's first entry, because the record it stood on is gone.
void Register::delete_goods() {
    if (!tk::decyzja(true, Value("Chcesz usuna`c` towar z cennika ?"))) return;
    select_lower();
    if (empty_window(*lower_)) return;
    delete_current_locked(*ct_);
    lower_->go_top();
    lower_->refresh_all();
}

void Register::new_priority() {
    select_upper();
    // An unfinished number change must be completed before a new one begins; when that fails, the
    // priority is left alone.
    if (!okoldzmce()) return;
    select_upper();
    // False means that no record received a new number, so there is nothing to redraw.
    if (!zm_ce_prior()) return;
    db::flush_all();
    select_upper();
    upper_->refresh_all();
    which_recno_ = 0;
}

// Builds both windows and serves keys until the operator leaves. Each pass first brings the screen
// up to date, then takes a key, real or supplied by the loop itself, and hands it to the one
// branch that fits the current window and mode. A choice fills the three reference arguments from
// the current list; Esc empties the number and the name and leaves the discount alone.
Value Register::run(Value& nr_cennika, Value& nazwa, Value& upust) {
    cn_ = &open_area("cennik");
    ct_ = &open_area("cen_tow");
    const std::string zaklad = suite::zaklad();
    stat_g_ = std::string(wybor_ ? "" : "Enter/") + "Tab-Przel`a`czanie okien,Ins-Nowy cennik," +
              "Del-Usuwanie cennika,F4-Edycja pozycji" +
              (wybor_ ? "" : ",F7-Zmiana priorytetu,Alt+F7-Przenumerowanie prioryteto`w") +
              ",F6-Druk," + (wybor_ ? "Enter-Wybo`r," : "") +
              (wybor_ ? "" : "F2-Zbiorcze dodawanie towaro`w do cennika,") +
              "Alt+F9-Okno towaro`w/grup towarowych," + "Esc-Koniec";
    stat_d_ = "Tab/Esc/Enter-Przel`a`cz,Ins-Nowy towar,F4-Edycja pozycji,Del-Kasowanie";
    select_upper();
    if (wybor_) {
        // A soft seek: the picker opens on the list whose name was passed in or on the next one in
        // name order; an empty name leads to the first list of the branch.
        cn_->seek(Value(zaklad + text::_pl(nazwa.as_str())), true);
        tk::stand_in_range(zaklad);
    } else {
        tk::na_gore(zaklad);
    }
    tk::ColourSetGuard colours{Value(35)};
    // With 25 rows h is 9: the upper frame takes rows 2 to 9 with the lists in 3 to 8, the lower
    // frame rows 10 to 21 with the entries in 11 to 20.
    const int rows = def_rows(), cols = def_cols(), h = (rows - 7) / 2;
    tk::WindowGuard outer(tk::_rozwin(
        -2, 0, 0, rows - 3, cols - 1,
        padc(text::_p(std::string("Cenniki towarowe - ") + (wybor_ ? "wybo`r" : "przegla`d")), 80),
        Value(32)));
    tk::StatlineGuard help(stat_g_);
    dispbox(2, 1, h, cols - 2, tk::frame_chars(1), pair_attr(35, 1));
    dispbox(h + 1, 1, rows - 4, cols - 2, tk::frame_chars(1), pair_attr(35, 1));
    upper_ = prefix_browse(3, h - 1, [] { return suite::zaklad(); });
    upper_->add_column(
        tk::tbcolumn("Prior.", [this] { return Value(db::field_text(*cn_, "cennik")); }));
    upper_->add_column(
        tk::tbcolumn("Cennik", [this] { return Value(text::_p(db::field_text(*cn_, "nazwa"))); }));
    upper_->add_column(tk::tbcolumn("Upust", [this] { return db::field_value(*cn_, "upust"); }));
    upper_->add_column(tk::tbcolumn(
        "Uwagi", [this] { return Value(daj_uwa_cen(db::field_text(*cn_, "uwagi"))); }));
    {
        // prefix_browse works on the selected area, so CEN_TOW is selected just while the lower
        // window is built.
        db::AreaGuard g(ct_->number());
        ct_->set_order(1);
        lower_ = prefix_browse(h + 2, rows - 5, [this] { return goods_prefix(); });
    }
    lower_->add_column(tk::tbcolumn(
        "Skro`t", [this] { return Value(text::_p(left(db::field_text(*ct_, "material"), 13))); }));
    if (memvar::log("sp_ceny"))
        lower_->add_column(tk::tbcolumn(
            "Cena zak.", [this] { return Value(e_round(db::field_num(*ct_, "cena"), 2), 13, 2); }));
    lower_->add_column(tk::tbcolumn("Mag.", [this] { return db::field_value(*ct_, "magazyn"); }));
    lower_->add_column(
        tk::tbcolumn("Cena sprzed.", [this] { return db::field_value(*ct_, "cena_sp"); }));
    lower_->add_column(tk::tbcolumn("Typ ceny", [this] {
        // Without a goods code there is no price to describe, so the column stays blank instead of
        // showing NETTO for an empty logical field.
        if (rtrim(db::field_text(*ct_, "material")).empty()) return Value(space(6));
        return Value(db::field_value(*ct_, "czy_brut").as_log() ? "BRUTTO" : "NETTO ");
    }));
    // The goods code stays in sight while the other columns scroll sideways.
    lower_->set_freeze(1);
    current_ = upper_.get();
    Value result(space(20));
    bool chosen = false, declined = false;
    for (;;) {
        const bool stable = tk::dbstabilize(*current_);
        // The lower window follows only once the current one is fully drawn, so running quickly
        // through the lists does not redraw the goods of each list passed.
        if (stable) {
            const bool on_list = current_ == upper_.get() && !empty_window(*upper_);
            // Compared by record number, so the entries are read again only when the cursor has
            // moved to another list or which_recno_ was set to 0.
            if (on_list && cn_->recno() != which_recno_) {
                if (teraz_konta_) {
                    which_recno_ = cn_->recno();
                    freshgrupy(*groups_, db::field_text(*cn_, "cennik"));
                } else {
                    show_lower();
                }
                select_upper();
            }
            // The group window takes the place of the goods window. On the way back it is closed
            // first and the goods window drawn afterwards, or the closing could wipe out what was
            // just drawn.
            if (teraz_konta_ != old_t_konta_) {
                if (teraz_konta_) {
                    groups_ = inigrupy(db::field_text(*cn_, "cennik"));
                    freshgrupy(*groups_, db::field_text(*cn_, "cennik"));
                } else {
                    closegrupy(*groups_);
                    groups_.reset();
                    show_lower();
                }
                old_t_konta_ = teraz_konta_;
                select_upper();
            }
            tk::daj_wzorzec(Value(wwar_),
                            Value(current_ == upper_.get() ? "Nazwa cennika" : "Skro`t towaru"));
        }
        int k;
        // An empty window supplies its own key: Ins offers the first entry, but Tab leads back to
        // the lists when the goods form has just ended without one. The flag is cleared with it,
        // so the next visit offers the form again.
        if (stable && empty_window(*current_)) {
            if (current_ == lower_.get() && nie_dopisano_towaru_) {
                k = K_TAB;
                nie_dopisano_towaru_ = false;
            } else {
                k = K_INS;
            }
        } else if (nowa_grupa_) {
            k = K_TAB;
        } else {
            k = wait_key();
            if (tk::ifdelfresh(*current_)) continue;
        }
        nowa_grupa_ = false;
        if (tk::obs_obiekt(k, *current_)) continue;
        const bool up = current_ == upper_.get();
        // The picker goes down only to a list that has goods entries, since an empty goods window
        // would start offering new goods. Enter goes down in the register only; in the picker it
        // chooses the list.
        if (up && ((k == K_TAB && (!wybor_ || !empty_cennik())) || (k == K_ENTER && !wybor_))) {
            switch_window(true);
        } else if (!up && (k == K_TAB || k == K_ESC || (k == K_ENTER && !wybor_))) {
            switch_window(false);
        } else if (up && k == K_INS) {
            const bool empty = empty_window(*upper_);
            // False comes only from declining the first list of an empty register; the loop then
            // ends and the caller's values are left alone.
            if (!add_list(empty)) {
                declined = true;
                break;
            }
        } else if (up && k == K_F4 && !wybor_) {
            if (!empty_window(*upper_)) edit_list();
        } else if (!up && k == K_INS) {
            add_goods(empty_window(*lower_));
            select_lower();
        } else if (!up && k == K_F4 && !wybor_) {
            edit_goods();
        } else if (up && k == K_DEL) {
            if (!empty_window(*upper_)) delete_list();
        } else if (!up && k == K_DEL && !wybor_) {
            delete_goods();
        } else if (up && !wybor_ && (k == K_F7 || k == K_ALT_F7)) {
            if (k == K_F7) {
                // Both number changes complete an unfinished one first: new_priority does it
                // inside, the renumbering in the condition below. przen_prior runs only when that
                // succeeded, and the screen is refreshed only when some number changed.
                new_priority();
            } else if (okoldzmce() && przen_prior()) {
                db::flush_all();
                select_upper();
                upper_->refresh_all();
                which_recno_ = 0;
            }
            select_upper();
        } else if (up && k == K_F2 && !wybor_) {
            // The generator may add many entries to the current list, so the lower window is
            // marked for redrawing although the cursor stays on the same list.
            gr_gen_tow();
            select_upper();
            tk::after(*upper_);
            which_recno_ = 0;
        } else if (up && k == K_F6) {
            wydr_cen();
            select_upper();
        } else if (up && k == K_ALT_F9) {
            // Only the wish is noted; the windows are exchanged at the top of the loop, when the
            // upper window is stable.
            teraz_konta_ = !teraz_konta_;
        } else if (k == K_RIGHT) {
            tk::wprawo(*current_);
        } else if (k == K_LEFT) {
            tk::wlewo(*current_);
        } else if (k == K_END) {
            tk::dokonca(*current_);
        } else if (k == K_HOME) {
            tk::dopoczatku(*current_);
        } else if (up && (k == K_CTRL_W || tk::k_close(k) || (k == K_ENTER && wybor_))) {
            // A yes to going on with the review returns to the loop; the picker leaves without a
            // question.
            if (!wybor_ && p_query() > 1 &&
                tk::decyzja(false, Value("Czy kontynuowac` przegla`d ?")))
                continue;
            chosen = true;
            break;
        } else if (up && k == K_ESC) {
            if (!wybor_ && p_query() > 1 &&
                tk::decyzja(false, Value("Czy kontynuowac` przegla`d ?")))
                continue;
            nr_cennika = Value("");
            nazwa = Value("");
            // This return does not pass the closing steps after the loop, so the group window has
            // to be closed here as well.
            if (groups_) closegrupy(*groups_);
            return result;
        } else if ((k >= 32 && k <= 255) || k == K_BS || k == K_F10) {
            // Backspace takes off the last character and F10 clears the whole text; either way the
            // search below runs again with what is left, and an empty text leads to the start of
            // the range.
            if (k == K_BS) {
                if (!wwar_.empty()) wwar_.pop_back();
            } else if (k == K_F10) {
                wwar_.clear();
            } else {
                wwar_ += static_cast<char>(k);
            }
            current_->go_top();
            // A text past the range's last key stands on its last record: only a range
            // without a record is empty.
            if (up) {
                db::AreaGuard g(cn_->number());
                cn_->seek(Value(text::_pl(zaklad + wwar_)), true);
                tk::stand_in_range(zaklad);
            } else {
                // Within the list's goods entries: the first whose goods code is at or after the
                // pattern (entries are ordered by warehouse first, so each warehouse is tried).
                db::AreaGuard g(ct_->number());
                ct_->seek(Value(text::_pl(goods_prefix())));
                // Both sides are converted in the same way before comparing, so Polish letters are
                // weighed alike in the entry and in the typed text. The walk goes record by record
                // because the warehouse stands before the code in the key.
                while (!ct_->eof() && tk::key_has_prefix(tk::order_prefix(goods_prefix())) &&
                       text::_pl(db::field_text(*ct_, "material")) < text::_pl(wwar_))
                    ct_->skip(1);
                tk::stand_in_range(goods_prefix());
            }
            tk::ustaw_eof(*current_);
        }
    }
    if (groups_) closegrupy(*groups_);
    select_upper();
    // Only a deliberate choice on a register that has lists gives a number; otherwise the result
    // is an empty string, which differs from the 20 blanks returned after Esc.
    const bool on_list = chosen && !empty_window(*upper_);
    result = Value(on_list ? db::field_text(*cn_, "cennik") : std::string());
    // Declining the first list of an empty register leaves the caller's values as they were.
    if (declined) return result;
    nr_cennika = Value(on_list ? db::field_text(*cn_, "cennik") : std::string());
    nazwa = Value(on_list ? db::field_text(*cn_, "nazwa") : std::string());
    upust = on_list ? Value(db::field_num(*cn_, "upust"), 6, 2) : Value(0);
    return result;
}

}  // namespace

// Tests the cheap conditions first, then looks the name up in the name order. The CENNIK record is
// noted before the search moves it, as an edited list may keep its own name.
bool ok_cennik(const std::string& nazwa_ce, bool nowy) {
    db::WorkArea& cn = open_area("cennik");
    const uint32_t remembered = cn.recno();
    if (rtrim(nazwa_ce).empty()) {
        tk::kom3(Value("Nazwa cennika nie mox`e byc` pusta !"), 0, 0, 3);
        return false;
    }
    if (nazwa_ce[0] == ' ') {
        tk::kom3(Value("Pierwszy znak nazwy cennika nie mox`e byc` spacja` !"), 0, 0, 3);
        return false;
    }
    Value saved;
    db::zap_obszar(saved, "CENNIK", 2);
    const bool taken =
        cn.seek(Value(text::_pl(suite::zaklad() + padr(nazwa_ce, db::field_width(cn, "nazwa"))))) &&
        (nowy || cn.recno() != remembered);
    // CENNIK is back on its record before the message appears, as the forms go on working with
    // that record.
    db::odtw_obszar(saved);
    if (taken) tk::kom3(Value("Cennik o takiej nazwie jux` istnieje !"), 0, 0, 3);
    return !taken;
}

bool ok_cena_sp(double cena) {
    // A price of exactly 0 is accepted.
    if (cena < 0) {
        tk::kom3(Value("Cena sprzedax`y nie mox`e byc` mniejsza nix` ZERO!"), 0, 0, 3);
        return false;
    }
    return true;
}

// Asks for the number and leaves the shifting of other lists to zm_prior. True only when some
// record received a new number, which tells the register to redraw.
bool zm_ce_prior() {
    db::WorkArea& cn = open_area("cennik");
    Value priorytet(val(db::field_text(cn, "cennik")), 6, 0);
    bool result = false;
    tk::ColourSetGuard colours{Value(38)};
    if (p_query() > 1 && !tk::decyzja(true, Value("Chcesz zmienic` priorytet dla cennika ?")))
        return false;
    db::AreaGuard g(cn.number());
    // Held until the change has ended: zm_prior moves the chosen list itself with the semaphore
    // step turned off, relying on the caller to hold it.
    if (!db::semaf_t(true)) return false;
    const std::string current = db::field_text(cn, "cennik");
    for (;;) {
        tk::WindowGuard win(tk::_rozwin(-2, 10, 10, 14, 70, "Wprowadz` nowy priorytet", Value(38)));
        devpos(12, label(12, 15, "Cennik: "));
        devout(current, k_bold(Value(0), Value(38)));
        const int col = label(13, 15, "Priorytet:") + 1;
        tk::GetList gets;
        auto gp = tk::Get::ref(13, col, priorytet, "priorytet", "999999");
        gp->valid([](tk::Get& f) { return ok_priorytet(f.var_get().as_num()); });
        gets.push_back(gp);
        tk::readmodal(gets);
        if (lastkey() == K_ESC) {
            if (p_query() > 1 &&
                !tk::decyzja(
                    true,
                    Value("Chcesz zrezygnowac` z ustawienia nowego priorytetu dla cennika ?")))
                continue;
            break;
        }
        // Compared as numbers, so the blanks in front of the stored number do not matter. An
        // unchanged number needs no move: the operator may go back to the field, or at the lower
        // level of questions the form simply ends.
        if (priorytet.as_num() == val(current)) {
            if (p_query() > 1 &&
                !tk::decyzja(
                    true, Value("Chcesz zrezygnowac` z ustawienia nowego priorytetu dla cennika ?"),
                    0, 0, Value("Priorytet cennika nie zostal` zmieniony")))
                continue;
            break;
        }
        if (p_query() > 1 && !tk::decyzja(true, Value("Czy przypisac` cennikowi nowy priorytet ?")))
            break;
        // The form is taken off the screen before the change starts, because zm_prior puts up its
        // own message and progress windows.
        win.close();
        result = zm_prior(list_number(priorytet.as_num()));
        break;
    }
    db::areas().select_area(cn.number());
    db::semaf_f(true);
    return result;
}

// Surrounds one run of Register with what it needs and puts back afterwards: tables, the order and
// record of STAN_MAG, screen, cursor and selected area. The result is the list number from the
// run, or false when the tables could not be opened.
Value viewcenniki(const Value& dzialanie, Value& nr_cennika, Value& nazwa, Value& upust) {
    const bool wybor = dzialanie.is_char() && dzialanie.str() == "wybor";
    // Missing or wrongly typed arguments become empty values here, because the run reads the name
    // as text to find the starting list.
    if (!nr_cennika.is_char()) nr_cennika = Value("");
    if (!nazwa.is_char()) nazwa = Value("");
    if (!upust.is_num()) upust = Value(0);
    const int selected = db::areas().current_area();
    const int old_cursor = setcursor(0);
    Value note = tk::kom4(Value("przygotowanie danych ..."));
    bool opened = false;
    // Only the register opens tables; the picker works on those its caller has open already, and
    // so must not close them at the end either.
    if (!wybor) {
        const bool fk = memvar::log("_wrk_fk") && memvar::log("p_fk");
        const std::string set =
            std::string("WALUTY | KONTRAHE | SKLADNIK") +
            (fk ? " | GRUPY | GRKONTA | MATGRUPY | MATKONTA" : " | GRUPY | MATGRUPY") +
            " | CENNIK | CEN_TOW | CENKONTR";
        // One mode letter for each table named: ten with the account tables, eight without. A
        // table added to the set needs its letter too.
        if (!db::_open_set(set, fk ? "SSSSSSSSSS" : "SSSSSSSS")) {
            tk::zwin(note);
            setcursor(old_cursor);
            return Value(false);
        }
        opened = true;
    }
    db::WorkArea* sm = db::areas().find("stan_mag");
    // STAN_MAG may not be open, so it is looked for rather than demanded; when present, its order
    // and record are kept and order 4 is set for the run.
    std::unique_ptr<db::KeepArea> keep_sm;
    if (sm) {
        keep_sm = std::make_unique<db::KeepArea>(sm, db::KeepArea::kOrderRecord);
        sm->set_order(4);
    }
    tk::zwin(note);
    const std::string screen = savescreen(0, 0, maxrow(), maxcol());
    Value result;
    {
        Register r(wybor);
        result = r.run(nr_cennika, nazwa, upust);
    }
    if (db::WorkArea* cn = db::areas().find("cennik")) {
        db::cmx_set_scope(*cn, 0, Value());
        db::cmx_set_scope(*cn, 1, Value());
    }
    if (opened) db::_close_set("WALUTY");
    // The kept state of STAN_MAG is put back before the caller's area is selected, so the
    // selection made last is the caller's.
    keep_sm.reset();
    db::areas().select_area(selected);
    restscreen(0, 0, maxrow(), maxcol(), screen);
    setcursor(old_cursor);
    return result;
}

namespace {

// Makes the picker callable by name from expression texts, such as the column definition
// ViewCenniki("wybor") in the printout. The last three arguments are passed by reference, so the
// choice reaches the caller's variables.
const expr::Registrar reg_viewcenniki("VIEWCENNIKI", [](expr::Args& a) {
    return viewcenniki(a[0], a[1], a[2], a[3]);
});

}  // namespace
}  // namespace goods::pricelists
