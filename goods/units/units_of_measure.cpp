/*
 * Runs the units window over table JM and the checks and dictionary look-ups that lead into it.
 * jmbrowse drives a key loop over the unit entries; its helpers add, rename and delete units, and
 * the lower window with the converters is refreshed as the cursor settles on another unit. jm_ok
 * and slownik_jm open the same window in its choosing form, and the registrars at the end offer
 * four entry points to the expression layer. Order 1 (kind of entry, then name) serves the browse
 * and name look-ups, order 2 (kind, then code) the code look-ups. Since the browse helpers take no
 * area, the loop selects JM and order 1 again after a sub-dialogue.
 */
#include "goods/units/units_of_measure.h"
#include "goods/adddata/hide_deleted.h"

#include "goods/units/jm_table.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/operators.h"

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;
using namespace platform::term;

namespace goods {

using units_detail::jm_area;
using units_detail::OpenScope;
using units_detail::set_browse_lines;

namespace {

int width_of(db::WorkArea& w, const char* field, int fallback) {
    return units_detail::jm_width(w, field, fallback);
}

// Without the memvar the level is 1, and the confirmations tested with p_query() > 1 are not
// asked.
int p_query() {
    const Value* q = memvar::find("p_query");
    return q ? static_cast<int>(q->as_num()) : 1;
}

// The next unit code: the last code in code order plus one, 0 for an empty register.
std::string next_code(db::WorkArea& w) {
    // With a field six wide and "    41" as the last code, val gives 41 and the result is "
    // 42". The caller must hold the file lock until the new record is written, or two stations
    // could work out the same number.
    int width = width_of(w, "jm", 6);
    const uint32_t rec = w.recno();
    double next = 0;
    {
        OpenScope open(w, 2);
        if (w.seek(Value(" "), false, true)) next = val(db::field_text(w, "jm")) + 1;
    }
    // OpenScope leaves the area in order 2, so order 1 and the caller's record are put back by
    // hand.
    w.set_order(1);
    w.go_to(rec);
    return str(next, width);
}

// Writes a unit entry on the current (locked) record.
void write_unit(db::WorkArea& w, const std::string& code, const Value& name) {
    db::put_field(w, "slownik", Value(" "));
    db::put_field(w, "jm", Value(code));
    db::put_field(w, "nazwa", name);
    db::put_field(w, "jm1", Value(std::string(code.size(), ' ')));
    db::put_field(w, "mnoznik", Value(0));
    if (w.field_index("stat_kwar") >= 0) w.put(w.field_index("stat_kwar"), Value(""));
}

// The one-field form of a unit's name (rows 10 to 13); edit: a rename of the current unit.
// Returns the key that ended it (Esc after the operator confirmed giving up).
bool unit_form(db::WorkArea& w, Value& name, bool edit, const std::function<bool()>& save) {
    const int name_width = width_of(w, "nazwa", 10);
    tk::ColourSetGuard colours{Value(38)};
    tk::WindowGuard win(tk::_rozwin(-2, 10, 27, 13, 53,
                                    edit ? "Wprowadz` dana`" : "Wprowadz` jednostke`", Value(38)));
    // _len fills element 1 of lens, and the input field starts that many columns to the right of
    // column 30.
    Value lens = Value::array();
    devpos(12, 30);
    devout(tk::_len("Jednostka:", 1, lens));
    int col = 30 + static_cast<int>(lens.at(1).as_num());
    // With typing true this check refuses only a blank name; the search for a duplicate waits for
    // save, where it runs under a lock.
    Value check =
        make_block([&name, edit](std::span<Value>) { return Value(ok_jm(name, true, edit)); });
    // The field is read whatever display pass the screen before left on; the pass is given back
    // on every exit, so the screen opened next draws its fields first as after any window.
    struct PassBack {
        bool was = tk::pikedycja();
        ~PassBack() { tk::pikedycja(was); }
    } pass_back;
    for (;;) {
        tk::pikedycja(false);
        tk::read_par(12, col, name, Value(std::string(name_width, 'X')), check);
        if (lastkey() == K_ESC) {
            if (tk::decyzja(true, Value(edit ? "Czy chcesz zrezygnowac` z edycji jednostki ?"
                                             : "Czy chcesz zrezygnowac` z wprowadzania nowej "
                                               "jednostki ?")))
                return false;
            continue;
        }
        if (!tk::decyzja(true, Value("Czy chcesz zapisac` dane ?"))) return false;
        // The lock and append routines called by save take no area, so JM has to be the selected
        // one before it runs.
        db::areas().select_area(w.number());
        if (save()) return true;
        if (edit) return false;
        db::flush_all();
    }
}

// The new-unit form; true when a unit was added (the record pointer stands on it).
bool new_unit(db::WorkArea& w, Value& proposal) {
    const int name_width = width_of(w, "nazwa", 10);
    Value name(padr(proposal.as_str(), name_width));
    // Emptied before the form opens, so that a form given up does not make the browse loop feed
    // itself another Ins for the same proposal.
    proposal = Value();
    return unit_form(w, name, false, [&] {
        bool added = false;
        // The file lock covers the duplicate check, the numbering and the append as one step. Had
        // the name been checked before locking, another station could add the same unit in
        // between.
        if (db::_file_lock()) {
            if (ok_jm(name, false, false)) {
                std::string code = next_code(w);
                if (db::_appe_blan()) {
                    write_unit(w, code, name);
                    added = true;
                }
            }
            db::_db_unlock(0);
        }
        return added;
    });
}

// F4: the rename form of the current unit under the table's semaphore.
void rename_unit(db::WorkArea& w) {
    if (p_query() > 1 && !tk::decyzja(true, Value("Czy dokonac` edycji pozycji ?"))) return;
    // From here to semaf_f there is no early return; one added in between would have to release
    // the semaphore itself.
    if (!db::semaf_t(true)) return;
    const uint32_t rec = w.recno();
    const std::string code = db::field_text(w, "jm");
    Value name(db::field_text(w, "nazwa"));
    unit_form(w, name, true, [&] {
        // ok_jm compares the new name with the one on the current record, so the pointer must be
        // back on the unit being renamed. If the name is refused there, nothing is written and the
        // form still closes.
        w.go_to(rec);
        if (db::_rec_lock()) {
            if (ok_jm(name, false, true)) write_unit(w, code, name);
            db::_db_unlock(0);
            db::flush_all();
        }
        return true;
    });
    db::areas().select_area(w.number());
    w.go_to(rec);
    db::semaf_f();
}

// Del: the unit with its own converters (the whole table locked when it has any).
void delete_unit(db::WorkArea& w) {
    // Taken before the question, as it decides both the extra warning and the kind of lock: one
    // record for a plain unit, the whole table when several records must go.
    const bool has_converters = sa_przeliczniki(Value(db::field_text(w, "jm")));
    if (p_query() > 1 &&
        !tk::decyzja(
            true, Value("Chcesz usuna`c` jednostke` miary ?"), 0, 0,
            has_converters ? Value("Jedmostka posiada wprowadzone przeliczniki !") : Value()))
        return;
    if (!db::semaf_t(true)) return;
    if (has_converters) {
        if (db::_file_lock()) {
            const std::string code = db::field_text(w, "jm");
            const uint32_t rec = w.recno();
            {
                // Destroyed in reverse order: OpenScope first gives order 2 its former scope, then
                // KeepArea returns to the order the browse was using. Swapping the two lines would
                // break that.
                db::KeepArea kept(&w, db::KeepArea::kOrder);
                OpenScope open(w, 2);
                // For unit "    12" the prefix is "P    12", which limits the scope to the
                // converters whose base is this unit.
                const std::string prefix = "P" + code;
                db::cmx_set_scope(w, 0, Value(prefix));
                db::cmx_set_scope(w, 1, Value(prefix));
                Value note;
                if (db::cmx_key_count(w) > 10) {
                    Value l = Value::array();
                    l.arr().push_back(Value("usuwanie przeliczniko`w jednostki: " +
                                            suite::jm_nazwa(Value(code))));
                    l.arr().push_back(Value("Operacja mox`e byc` dl`ugotrrwal`a!"));
                    note = tk::kom4(l);
                }
                while (w.seek(Value(prefix))) w.delete_record();
                if (!note.is_nil()) tk::zwin(note);
            }
            // The seeks have moved the pointer and the KeepArea above was asked for the order
            // only, so the unit's own record is found again by number.
            w.go_to(rec);
            w.delete_record();
            db::_db_unlock(0);
        }
    } else if (db::_rec_lock()) {
        w.delete_record();
        db::_db_unlock(0);
    }
    db::semaf_f();
}

// Plus: marks or unmarks a unit (a blank followed by its code, in the order of marking).
void toggle_mark(std::string& marks, const std::string& code) {
    // A plain text search is enough because codes are right-aligned to one width. In width 6, code
    // 1 is looked for as six blanks and "1", while code 12 is stored as five blanks and "12", so
    // neither is found inside the other.
    const std::string piece = " " + code;
    if (marks.find(piece) == std::string::npos) {
        marks += piece;
        return;
    }
    for (size_t at; (at = marks.find(piece)) != std::string::npos;) marks.erase(at, piece.size());
}

}  // namespace

// Sets up both windows, then loops: settle the upper browse, refresh the lower one, take a key or
// supply one itself, act on it. With JM not open it returns false and leaves the arguments alone.
// The guards restore area, colours, windows and status line on leaving; the cursor and the marks
// are put back by hand after the loop, so a way out added to the loop must use break, not return.
bool jmbrowse(const Value& dzialanie, Value& c_jm_, Value& c_nazwa_, Value* jm_string,
              const Value& cNowaNazwa) {
    HideDeleted hide;
    db::WorkArea* w = jm_area();
    if (!w) return false;
    const bool wybor = dzialanie.is_char() && dzialanie.str() == "wybor";
    const bool edycja = !wybor;
    const bool marking = jm_string && jm_string->is_char();
    const std::string marks_at_entry = marking ? jm_string->str() : std::string();
    std::string marks = marks_at_entry;
    int old_cursor = setcursor(0);
    Value note = tk::kom4(Value("przygotowanie danych ..."));
    Value proposal = cNowaNazwa.is_char() ? cNowaNazwa : Value();
    std::string help = "Ctrl+F1-Informacja,";
    if (edycja) help += "Enter/Tab-Przel`a`czanie okien,";
    help += "Ins-Nowa jednostka,";
    if (marking) help += "Plus-Oznacz/Anuluj,F8-Zeruj,";
    if (edycja) help += "Del-Usuwanie jednostki,F4-Edycja pozycji,";
    if (!edycja) help += "Enter-Wybo`r,";
    help += "Esc-Koniec";

    db::KeepArea kept(jm_area(), db::KeepArea::kAll);
    db::areas().select_area(w->number());
    w->set_order(1);
    bool placed = false;
    // A code and name given together must belong to the same unit; if they do, the browse opens
    // exactly there, even when several units share the name. Otherwise the position comes from the
    // name alone, and a missing name becomes blanks, which leads to the first unit.
    if (c_jm_.is_char() && c_nazwa_.is_char() && !c_jm_.str().empty() && !c_nazwa_.str().empty()) {
        OpenScope open(*w, 2);
        db::cmx_set_scope(*w, 0, Value(" "));
        db::cmx_set_scope(*w, 1, Value(" "));
        if (w->seek(Value(" " + c_jm_.str())) && db::field_text(*w, "nazwa") == c_nazwa_.str())
            placed = true;
    }
    // The scope of order 2 has been put back by now, but OpenScope keeps the order current at its
    // end, which is 2.
    w->set_order(1);
    // A name that sorts after the last unit leaves the soft seek at the end of the table: the
    // browse then stands on the last unit. The register is empty only when even that fails.
    auto seek_name = [w](const std::string& name) {
        // Converter entries start with "P" and sort after the blank of the units, so a soft seek
        // past the last unit may also stop on one of them; the prefix test catches that case.
        w->seek(Value(" " + text::_pl(name)), true);
        if (w->eof() || !tk::key_has_prefix(" ")) tk::na_dol(" ");
    };
    if (!placed) {
        if (!c_nazwa_.is_char()) c_nazwa_ = Value(std::string(width_of(*w, "nazwa", 10), ' '));
        seek_name(c_nazwa_.str());
    }

    tk::ColourSetGuard colours{Value(35)};
    tk::zwin(note);
    const int rows = maxrow() + 1, cols = maxcol() + 1;
    tk::WindowGuard outer(tk::_rozwin(
        -2, 0, 0, rows - 3, cols - 1,
        std::string("Jednostki miary - ") + (wybor ? "wybo`r" : "przegla`d"), Value(32)));
    tk::StatlineGuard line(help);
    // On a screen of 25 by 80 the outer window ends at row 22 and bottom is 8: the frame takes
    // rows 2 to 9 and the browse rows 3 to 8, columns 2 to 77. The space below is left for the
    // converters.
    const int bottom = (rows - 7) / 2 - 1;
    dispbox(2, 1, bottom + 1, cols - 2, tk::frame_chars(1), 0x07);
    auto b = tk::tbrowsedb(3, 2, bottom, cols - 3);
    // The three movement blocks pass the prefix " ", which keeps the cursor among unit entries
    // although converters live in the same table. They work on the selected area in its current
    // order.
    b->go_top_block = make_block([](std::span<Value>) {
        tk::na_gore(" ");
        return Value();
    });
    b->go_bottom_block = make_block([](std::span<Value>) {
        tk::na_dol(" ");
        return Value();
    });
    b->skip_block = make_block([](std::span<Value> a) {
        return Value(static_cast<double>(
            tk::do_rekordu(a.empty() ? 1 : static_cast<long>(a[0].as_num()), " ")));
    });
    const int f_nazwa = w->field_index("nazwa");
    const int f_jm = w->field_index("jm");
    if (marking) {
        const std::string star = tk::kody_ramek("*");
        b->add_column(tk::tbcolumnnew(
            star, make_block([w, f_jm, &marks, star](std::span<Value>) {
                const std::string piece = " " + w->get(f_jm).as_str();
                return Value(marks.find(piece) != std::string::npos ? star : std::string(" "));
            })));
    }
    b->add_column(tk::tbcolumnnew(
        "J.m.", make_block([w, f_nazwa](std::span<Value>) { return w->get(f_nazwa); })));
    set_browse_lines(*b);
    // The unit the browse opens on keeps the top row while the units after it fill the window;
    // near the end of the register it goes down, the units before it filling the rows above.
    tk::after(*b);
    tk::TBrowsePtr lower = inishjm(db::field_text(*w, "jm"));
    // Code 0, "     0" in width 6, is what next_code gives the first unit of an empty register.
    // That entry stands for the empty unit, and the loop refuses to rename it, delete it or give
    // it converters.
    const std::string empty_unit = str(0, width_of(*w, "jm", 6));

    std::string search;
    bool result = false;
    bool nowa_jm = false;
    // Record number last shown in the lower window. Records count from 1, so setting 0 forces a
    // refresh on the next stable pass.
    uint32_t shown_below = 0;
    for (;;) {
        bool stable = tk::dbstabilize(*b);
        const bool empty = stable && (w->eof() || !tk::key_has_prefix(" "));
        // The converters are read again only when the browse has settled on a different record,
        // not for rows passed on the way.
        if (stable && !empty && w->recno() != shown_below) {
            shown_below = w->recno();
            freshshjm(*lower, db::field_text(*w, "jm"));
            tk::daj_wzorzec(Value(search), Value("Jednostka miary"));
        }
        int k;
        // Two keys are supplied without waiting: Ins when the register is empty or a name was
        // proposed, and Tab right after a unit was added while maintaining, which leads straight
        // to its converters.
        if (empty || proposal.is_char())
            k = K_INS;
        else if (nowa_jm)
            k = K_TAB;
        else {
            k = wait_key();
            if (tk::ifdelfresh(*b)) continue;
        }
        nowa_jm = false;
        if (tk::obs_obiekt(k, *b)) continue;
        const std::string code = db::field_text(*w, "jm");
        if ((k == K_TAB || k == K_ENTER) && edycja) {
            if (code == empty_unit) {
                Value l = Value::array();
                l.arr().push_back(Value("Nie mox`na definiowac` przeliczniko`w"));
                l.arr().push_back(Value("dla pustej jednostki miary!"));
                tk::kom3(l, 0, 0, 3);
                continue;
            }
            tk::hilite(*b, 3, true);
            uint32_t converter = 0;
            // If blokada_kom reports a block, the converters window is not entered, converter
            // stays 0 and no row needs its highlight removed.
            if (!suite::blokada_kom(3)) shjm(*lower, code, &converter);
            db::areas().select_area(w->number());
            w->set_order(1);
            tk::clphilite(*b, 3, true);
            if (converter) unmark_converters(*lower, converter);
            continue;
        }
        if (k == K_INS) {
            // A proposed name goes to the form without a question; an empty register asks even
            // when p_query() is 1.
            bool ask = !proposal.is_char() && (p_query() > 1 || empty);
            bool yes = true;
            if (ask)
                yes = tk::decyzja(true, Value("Czy dodac` nowa` jednostke` ?"), 0, 0,
                                  empty ? Value("Rejestr jednostek miar jest pusty !") : Value());
            if (!yes) {
                // Declining on an empty register has to end the loop, which would otherwise supply
                // Ins again at once. It counts as a result, with no marks and c_jm_ unchanged.
                if (empty) {
                    if (marking) marks.clear();
                    result = true;
                    break;
                }
                continue;
            }
            nowa_jm = new_unit(*w, proposal);
            db::areas().select_area(w->number());
            w->set_order(1);
            tk::after(*b);
            shown_below = 0;
            if (!edycja) nowa_jm = false;
            // While choosing, nowa_jm is false even after a successful addition, so eof is what
            // tells that nothing was added.
            if (empty && !nowa_jm && w->eof()) break;  // nothing to choose from
            continue;
        }
        if (k == '+' && marking) {
            toggle_mark(marks, code);
            b->down();
            b->refresh_all();
            continue;
        }
        if (k == K_F8 && marking) {
            marks.clear();
            b->refresh_all();
            continue;
        }
        if (k == K_DEL && edycja) {
            if (code == empty_unit) {
                tk::kom3(Value("Nie mox`na usuna`c` pustej jednostki miary!"), 0, 0, 3);
                continue;
            }
            delete_unit(*w);
            db::areas().select_area(w->number());
            w->set_order(1);
            b->go_top();
            b->refresh_all();
            shown_below = 0;
            continue;
        }
        if (k == K_F4 && edycja) {
            if (code == empty_unit) {
                tk::kom3(Value("Nie mox`na edytowac` pustej jednostki miary!"), 0, 0, 3);
                continue;
            }
            rename_unit(*w);
            db::areas().select_area(w->number());
            w->set_order(1);
            tk::after(*b);
            shown_below = 0;
            continue;
        }
        if (k == K_RIGHT)
            tk::wprawo(*b);
        else if (k == K_LEFT)
            tk::wlewo(*b);
        else if (k == K_END)
            tk::dokonca(*b);
        else if (k == K_HOME)
            tk::dopoczatku(*b);
        // Enter gets here only while choosing; while maintaining it was used above to enter the
        // converters.
        if (k == K_CTRL_W || tk::k_close(k) || (k == K_ENTER && wybor)) {
            if (edycja && p_query() > 1 &&
                tk::decyzja(false, Value("Czy kontynuowac` przegla`d ?")))
                continue;
            c_jm_ = Value(db::field_text(*w, "jm"));
            c_nazwa_ = Value(db::field_text(*w, "nazwa"));
            result = true;
            break;
        }
        if (k == K_ESC) {
            // Marks made in this window are dropped, and the text the caller gave goes back to it
            // after the loop.
            marks = marks_at_entry;
            if (edycja && p_query() > 1 &&
                tk::decyzja(false, Value("Czy kontynuowac` przegla`d ?"))) {
                b->refresh_all();
                continue;
            }
            break;
        }
        // Search by typing: "k" then "g" seeks "kg", Backspace shortens the text and F10 clears
        // it, an emptied text leading to the first unit. A "+" is taken as a letter of the search
        // only when marking is off.
        if ((k >= 32 && k <= 255) || k == K_BS || k == K_F10) {
            // The jump to the top is completed before the seek; left pending, it would move the
            // pointer away from the unit found.
            b->go_top();
            b->force_stable();
            if (k == K_BS) {
                if (!search.empty()) search.pop_back();
            } else if (k == K_F10) {
                search.clear();
            } else {
                search += static_cast<char>(k);
            }
            seek_name(search);
            tk::daj_wzorzec(Value(search), Value("Jednostka miary"));
            b->refresh_all();
        }
    }
    if (marking) *jm_string = Value(marks);
    setcursor(old_cursor);
    return result;
}

// Three stages: a blank name is refused, typing stops there, and otherwise the register is
// searched for the same name. A duplicate is not forbidden, the operator decides. The area, order
// and record are restored, which the rename relies on.
bool ok_jm(const Value& nazwa, bool typing, bool edit) {
    HideDeleted hide;
    std::string name = nazwa.as_str();
    if (rtrim(name).empty()) {
        tk::kom3(Value("Pusta jednostka miary!"), 0, 0, 3);
        return false;
    }
    if (typing) return true;
    db::WorkArea* w = jm_area();
    if (!w) return true;
    db::KeepArea kept(jm_area(), db::KeepArea::kSelection | db::KeepArea::kOrderRecord);
    const int width = width_of(*w, "nazwa", 10);
    // An unchanged name passes here, before the seek, which would find the unit itself and report
    // it as a duplicate. The test needs the caller's record to be still current.
    if (edit && padr(name, width) == db::field_text(*w, "nazwa")) return true;
    w->set_order(1);
    // Padding to the field width makes the match cover the whole name: "kg" does not count as
    // already present because of "kg netto".
    if (w->seek(Value(" " + text::_pl(padr(name, width)))))
        return tk::decyzja(false, Value("Chcesz ponownie wprowadzic` taka` sama` jednostke`?"), 0,
                           0, Value("Istnieje jux` jednostka miary: " + tk::screen_form(name)));
    return true;
}

Value slownik_jm(const Value& name, Value& code, bool& chosen) {
    Value c_nazwa = name;
    chosen = jmbrowse(Value("wybor"), code, c_nazwa);
    // Can apply only when jmbrowse returned early with JM not open; past that point it has made
    // the name a text itself.
    if (!c_nazwa.is_char()) c_nazwa = Value("");
    return c_nazwa;
}

bool jm_ok(Value& code, Value& name, const Value& check) {
    HideDeleted hide;
    // A check that is not a logical value counts as true, that is, as a name typed in a field.
    const bool typed = check.is_log() ? check.log() : true;
    db::WorkArea* w = jm_area();
    if (!w) return false;
    tk::GetPtr active = typed ? tk::getactive() : nullptr;
    if (active) name = active->var_get();
    {
        // The block ends before the register opens, so the area, order and record are already
        // restored when jmbrowse saves them for itself.
        db::KeepArea kept(jm_area(), db::KeepArea::kSelection | db::KeepArea::kOrderRecord);
        if (!typed) {
            w->set_order(2);
            if (w->seek(Value(" " + code.as_str())) && db::field_text(*w, "nazwa") == name.as_str())
                return true;
        } else {
            const int width = width_of(*w, "nazwa", 10);
            w->set_order(1);
            if (w->seek(Value(" " + text::_pl(padr(name.as_str(), width))))) {
                std::string found_code = db::field_text(*w, "jm"),
                            found_name = db::field_text(*w, "nazwa");
                // Equal names lie next to each other in order 1, so one step shows whether the
                // name is unique. The end of the table, another name or a converter entry proves
                // it; with two units called "szt" the register opens instead, since the name
                // cannot tell which code is meant.
                w->skip(1);
                if (w->eof() || db::field_text(*w, "nazwa") != found_name ||
                    db::field_text(*w, "slownik") != " ") {
                    code = Value(found_code);
                    return true;
                }
            }
        }
    }
    // The window works on copies, so Esc leaves code and name as they stood before it opened.
    Value c = code, n = name;
    if (!jmbrowse(Value("wybor"), c, n)) return false;
    code = c;
    name = n;
    // The chosen name goes into the field's variable first, and then the edit buffer and the
    // screen are brought into line with it, replacing the text typed there.
    if (typed && active) {
        active->var_put(n);
        active->update_buffer();
        active->display(true);
    }
    return true;
}

static const expr::Registrar reg_jmbrowse("JMBROWSE", [](expr::Args& a) {
    // The pointer to the fourth argument is not null here, so marking depends on whether that
    // argument holds a text.
    return Value(jmbrowse(a[0], a[1], a[2], &a[3], a[4]));
});
static const expr::Registrar reg_ok_jm("OK_JM", [](expr::Args& a) {
    return Value(ok_jm(a[0], a[1].as_log(), a[2].as_log()));
});
static const expr::Registrar reg_slownik_jm("SLOWNIK_JM", [](expr::Args& a) {
    // The flag comes back through a C++ bool, so it is copied into the third argument after the
    // call.
    bool chosen = false;
    Value r = slownik_jm(a[0], a[1], chosen);
    a[2] = Value(chosen);
    return r;
});
static const expr::Registrar reg_jm_ok("JM_OK", [](expr::Args& a) {
    return Value(jm_ok(a[0], a[1], a[2]));
});

}  // namespace goods
