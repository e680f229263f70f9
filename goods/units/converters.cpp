// The converters window of the units-of-measure register (the lower window of JMBROWSE), the
// form of one converter and the check of its converted unit. A converter entry of JM holds
// `slownik` "P", the base unit's code in `jm`, the converted unit's in `jm1` and the factor
// (1 base = `mnoznik` converted, more than 0). The form refuses an empty or unknown converted
// unit, the base unit itself and a second converter of one base to one converted unit; a
// converter whose reverse is stored already is kept only when the operator confirms it, and a
// converter without a converted unit is never stored.
#include "goods/adddata/hide_deleted.h"
#include "goods/units/jm_table.h"
#include "goods/units/units_of_measure.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/operators.h"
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
using units_detail::jm_width;
using units_detail::OpenScope;
using units_detail::set_browse_lines;

namespace {

// A missing or non-numeric p_query counts as 1, the quietest level. At 1 a converter is deleted
// without a question, at 2 the operator is asked first, at 3 the deletion is also reported
// afterwards.
int p_query() {
    const Value* q = memvar::find("p_query");
    return q && q->is_num() ? static_cast<int>(q->num()) : 1;
}

// Packs the texts into one array value, one element per line, as the message routines here take
// several lines.
Value lines(std::initializer_list<std::string> texts) {
    Value a = Value::array();
    for (const std::string& t : texts) a.arr().push_back(Value(t));
    return a;
}

// The name of a unit, also while the converters window keeps JM to the converters of one unit:
// the look-up sees every unit entry, and the window gets its order, scope and record back.
std::string unit_name(const std::string& code) {
    // Without the JM table there is nothing to widen or put back, so the look-up is called
    // directly.
    db::WorkArea* w = jm_area();
    if (!w) return suite::jm_nazwa(Value(code));
    // The keep is taken before the scope is opened. Destructors run in reverse, so the window's
    // scope returns first and its record and area after it.
    db::KeepArea kept(w);
    OpenScope open(*w, 2);
    return suite::jm_nazwa(Value(code));
}

}  // namespace

// A character code is padded to the field width first, since the key holds padded codes. Any other
// value, such as an empty one, asks about the unit of the current JM record. The seek key stops
// after the base code, so one converter to whatever unit is enough for true.
bool sa_przeliczniki(const Value& code) {
    HideDeleted hide;
    db::WorkArea* w = jm_area();
    if (!w) return false;
    // Read before the seek below moves the record, as the current record's own code may be the one
    // asked about.
    const std::string c = code.is_char() ? unit_code_text(code) : db::field_text(*w, "jm");
    db::KeepArea kept(w);
    db::areas().select_area(w->number());
    OpenScope open(*w, 2);
    return w->seek(Value("P" + c));
}

// Builds the browse and draws its frame but shows no rows; freshshjm and shjm do that. The JM
// record current on entry is set again at the end.
tk::TBrowsePtr inishjm(const std::string& code) {
    db::WorkArea* w = jm_area();
    const uint32_t rec = w ? w->recno() : 0;
    const int rows = maxrow() + 1, cols = maxcol() + 1;
    // On a screen of 25 rows and 80 columns this gives top 2 + 18 / 2 = 11 and bottom 20, with
    // columns 2 to 77. The frame drawn below lies one cell outside, at rows 10 to 21 and columns 1
    // to 78.
    const int top = 2 + (rows - 7) / 2, bottom = rows - 5;
    auto b = tk::tbrowsedb(top, 2, bottom, cols - 3);
    set_browse_lines(*b);
    // The blocks outlive this call, so they share ownership of the prefix instead of referring to
    // a local.
    auto prefix = std::make_shared<std::string>("P" + code);
    b->cargo = Value(*prefix);
    b->go_top_block = make_block([prefix](std::span<Value>) {
        tk::na_gore(*prefix);
        return Value();
    });
    b->go_bottom_block = make_block([prefix](std::span<Value>) {
        tk::na_dol(*prefix);
        return Value();
    });
    // Called without an argument the block moves one row forward. The result of do_rekordu goes
    // back to the browse as the number of rows moved, and the prefix keeps the movement within one
    // unit's converters.
    b->skip_block = make_block([b_prefix = prefix](std::span<Value> a) {
        return Value(static_cast<double>(
            tk::do_rekordu(a.empty() ? 1 : static_cast<long>(a[0].as_num()), *b_prefix)));
    });
    b->add_column(tk::tbcolumnnew(tk::screen_form("Mnox`nik"), make_block([](std::span<Value>) {
                                      return db::field_value(jm_area(), "mnoznik");
                                  })));
    // The name comes from another record of the same table, so drawing this column seeks in JM.
    // unit_name puts the record back, otherwise drawing a row would move the browse.
    b->add_column(tk::tbcolumnnew("J.m. 2", make_block([](std::span<Value>) {
                                      return Value(unit_name(db::field_text(jm_area(), "jm1")));
                                  })));
    // The factor column stays in view when the browse is scrolled sideways.
    b->set_freeze(1);
    dispbox(top - 1, 1, bottom + 1, cols - 2, tk::frame_chars(1), 0x07);
    if (w && rec) w->go_to(rec);
    return b;
}

// Points the browse at the converters of a unit: its prefix is kept in the cargo.
static void point_at(tk::TBrowse& b, const std::string& code) {
    // The three movement blocks are replaced together with the cargo because each holds its own
    // copy of the prefix. Changing the cargo alone would leave the browse moving among the former
    // unit's converters.
    b.cargo = Value("P" + code);
    const std::string prefix = "P" + code;
    b.go_top_block = make_block([prefix](std::span<Value>) {
        tk::na_gore(prefix);
        return Value();
    });
    b.go_bottom_block = make_block([prefix](std::span<Value>) {
        tk::na_dol(prefix);
        return Value();
    });
    b.skip_block = make_block([prefix](std::span<Value> a) {
        return Value(static_cast<double>(
            tk::do_rekordu(a.empty() ? 1 : static_cast<long>(a[0].as_num()), prefix)));
    });
}

// Redraws the lower window for a unit without reading keys, and gives the caller its area and
// record back. The result is true in every case, also without the JM table.
bool freshshjm(tk::TBrowse& b, const std::string& code) {
    HideDeleted hide;
    db::WorkArea* w = jm_area();
    if (!w) return true;
    db::KeepArea kept(w);
    db::areas().select_area(w->number());
    point_at(b, code);
    w->set_order(2);
    // A record that already is a converter of this unit is kept, so the marked row does not jump
    // to the top on each redraw.
    if (db::field_text(*w, "slownik") != "P" || db::field_text(*w, "jm") != code)
        tk::na_gore("P" + code);
    // Output is held until dispend, so the rows and the marking appear in one step.
    dispbegin();
    b.refresh_all();
    tk::dbstabilize(b);
    b.force_stable();
    // Mode 3 is the marking shjm also leaves behind on exit; while its own loop runs it marks the
    // row in mode 2.
    tk::hilite(b, 3, true);
    dispend();
    return true;
}

// Settles the converted unit in stages: by code after a dictionary choice, else by a unique name,
// else by a choice from the units window. The result is then tested against the stored converters
// and the base unit. All of it works on copies, so code and name change only on acceptance.
bool oknazwaprzel(const std::string& base, Value& code, Value& name, bool& from_dictionary,
                  bool nowy) {
    HideDeleted hide;
    db::WorkArea* w = jm_area();
    if (!w) return false;
    // Messages and the units window read keys of their own. The key that ended the field is put
    // back before returning, because the form tests lastkey() for Esc.
    const int key = lastkey();
    // The record being edited, needed to tell it from a real duplicate and to return to it at the
    // end.
    const uint32_t current = w->recno();
    std::string work_code = unit_code_text(code), work_name = name.as_str();
    bool accepted = false;
    if (rtrim(work_name).empty()) {
        tk::kom3(Value("Nie okres`lono przeliczanej jednostki miary!"), 0, 0, 3);
        set_lastkey(key);
        return false;
    }
    {
        db::KeepArea kept(w);
        db::areas().select_area(w->number());
        const int name_width = jm_width(*w, "nazwa", 10);
        // After a dictionary choice the code decides, provided its unit still bears the name in
        // the field. If the name was changed since, the name look-up is skipped and the units
        // window opens.
        if (from_dictionary) {
            OpenScope open(*w, 2);
            accepted = w->seek(Value(" " + work_code)) &&
                       db::field_text(*w, "nazwa") == padr(work_name, name_width);
        }
        if (!accepted && !from_dictionary) {
            OpenScope open(*w, 1);
            if (w->seek(Value(" " + text::_pl(padr(work_name, name_width))))) {
                const std::string found = db::field_text(*w, "jm"),
                                  fname = db::field_text(*w, "nazwa");
                // Entries of equal name stand next to each other in this order, so one step shows
                // whether the name is unique. With two units of the same name, codes 3 and 9, the
                // text cannot tell which is meant, and the operator chooses from the list. The
                // code and name are read before the step because it leaves the record.
                w->skip(1);
                if (w->eof() || db::field_text(*w, "slownik") != " " ||
                    db::field_text(*w, "nazwa") != fname) {
                    accepted = true;
                    work_code = found;
                    work_name = fname;
                }
            }
        }
    }
    // The keep above has ended by now, so the units window starts from the caller's area and
    // record.
    if (!accepted) {
        Value c(work_code), n(work_name);
        if (jmbrowse(Value("wybor"), c, n)) {
            accepted = true;
            work_code = c.as_str();
            work_name = n.as_str();
        }
    }
    db::KeepArea kept(w);
    db::areas().select_area(w->number());
    if (accepted) {
        OpenScope open(*w, 2);
        // A new converter is refused on any hit. An edited one also finds itself: with record 40
        // in edit, a hit on 40 passes and a hit on 52 is refused.
        if (w->seek(Value("P" + base + work_code)) && (nowy || w->recno() != current)) {
            tk::kom3(lines({"Wybrana jednostka jest jux` na lis`cie",
                            "przeliczniko`w jednostki: " + unit_name(base)}),
                     0, 0, 3);
            accepted = false;
        }
    }
    // The reverse is looked for only when adding. If t = 1000 kg is stored and kg to t is being
    // added, the key is "P" + t + kg and the question shows "t = 1000.00000 kg". A refusal there
    // counts as a refused unit.
    if (accepted && nowy) {
        OpenScope open(*w, 2);
        if (w->seek(Value("P" + work_code + base))) {
            const std::string factor = alltrim(str(db::field_num(*w, "mnoznik"), 13, 5));
            accepted = tk::decyzja(
                false, Value("Czy mimo to chcesz utworzyc` nowy ?"), 0, 0,
                lines({padr("   Dla wybranych jednostek miary zostal` jux` wczes`niej", 54),
                       padr("zdefinowany przelicznik:", 54), "",
                       alltrim(unit_name(work_code)) + " = " + factor + " " +
                           alltrim(unit_name(base))}));
        }
    }
    if (accepted && work_code == base) {
        tk::kom3(Value("Przeliczana jednostka jest taka sama jak jednostka podstawowa!"), 0, 0, 3);
        accepted = false;
    }
    if (accepted) {
        code = Value(work_code);
        name = Value(work_name);
    } else {
        // The next check then goes by the name in the field, not by the earlier dictionary choice.
        from_dictionary = false;
    }
    // This keep was taken after the units window and so holds whatever record that left. The
    // explicit go_to brings back the record from entry, which the caller is still editing.
    kept.restore();
    w->go_to(current);
    set_lastkey(key);
    return accepted;
}

// True means the values may be stored. The factor is handed back only then, but converted is
// passed on to the check and the dictionary and may have changed even when the result is false, so
// callers must not use it in that case.
bool edytjmprzel(const std::string& base, Value& converted, Value& factor, bool nowy) {
    db::WorkArea* w = jm_area();
    const int name_width = w ? jm_width(*w, "nazwa", 10) : 10;
    tk::ColourSetGuard colours{Value(38)};
    Value name(padr(unit_name(converted.as_str()), name_width));
    Value f(factor.as_num());
    bool from_dictionary = false;
    tk::WindowGuard win(tk::_rozwin(-2, 10, 15, 13, 64, "Wprowadz` dane przelicznika", Value(38)));
    const std::string label = unit_name(base) + " =";
    devpos(12, 18);
    devout(tk::screen_form(label), k_bold(Value(0), Value(38)));
    // The factor field follows the label after one blank, and its picture is 13 characters wide,
    // so 14 leaves one blank before the name. For a label shown 10 wide, col1 is 29 and col2 is
    // 43.
    const int col1 = 18 + tk::shown_width(label) + 1, col2 = col1 + 14;
    tk::StatlineGuard line("F2-Lista," + tk::unichr(24) + tk::unichr(25) + "-Wybo`r pozycji," +
                           tk::unichr(27) + tk::unichr(26) +
                           "SPACE-Zmiana,Ctrl_W-Zapis i wyjs`cie,Esc-Wyjs`cie bez zapisu");
    // Zero and negative factors are refused; the reverse conversion divides by the stored factor.
    Value check_factor = make_block([&f](std::span<Value>) { return Value(f.as_num() > 0); });
    Value check_name = make_block([&](std::span<Value>) {
        return Value(oknazwaprzel(base, converted, name, from_dictionary, nowy));
    });
    // Field 1 is the factor and field 2 the name of the converted unit; inc_opcje moves between
    // them until it reports the end.
    int opcja = 1;
    tk::pikedycja(true);
    for (;;) {
        if (opcja == 1) {
            tk::read_par(12, col1, f, Value("9999999.99999"), check_factor);
        } else {
            // F2 opens the dictionary only while the name field is read. The former handler is put
            // back right after, so the factor field does not get this one.
            Value old = setkey(K_F2, make_block([&](std::span<Value>) {
                                   bool chosen = false;
                                   Value r = slownik_jm(name, converted, chosen);
                                   if (chosen) {
                                       name = Value(padr(r.as_str(), name_width));
                                       from_dictionary = true;
                                       // The field being read has its own buffer, so the chosen
                                       // name must be put there and redrawn as well as into the
                                       // variable.
                                       if (tk::GetPtr g = tk::getactive()) {
                                           g->var_put(name);
                                           g->update_buffer();
                                           g->display(true);
                                       }
                                   }
                                   return Value();
                               }));
            tk::read_par(12, col2, name, Value(std::string(name_width, 'X')), check_name);
            setkey(K_F2, old);
        }
        if (tk::inc_opcje(opcja, 2, 3)) break;
    }
    if (lastkey() == K_ESC) return false;
    // A converter is never stored without its converted unit.
    if (rtrim(converted.as_str()).empty() || rtrim(name.as_str()).empty()) return false;
    factor = f;
    return true;
}

// Runs the lower window until Tab, Esc, Ctrl+W or a close key, or until an empty list is declined.
// The order, scope and record are changed for the whole loop and put back on exit. The result is
// true in every case.
bool shjm(tk::TBrowse& b, const std::string& code, uint32_t* left_on) {
    HideDeleted hide;
    db::WorkArea* w = jm_area();
    if (!w) return true;
    point_at(b, code);
    tk::StatlineGuard line(
        "Ctrl+F1-Informacja,Tab/Ctrl+W/Esc-Go`rne okno,Ins-Dodanie pezelicznika,Enter/F4-Edycja "
        "przelicznika,Del-Usuwanie przelicznika");
    db::KeepArea kept(w);
    db::areas().select_area(w->number());
    w->set_order(2);
    const std::string prefix = "P" + code;
    // Both ends get the same prefix, which limits the order to this unit's converters. The calls
    // return the former limits, kept for the exit.
    Value top = db::cmx_set_scope(*w, 0, Value(prefix));
    Value bottom = db::cmx_set_scope(*w, 1, Value(prefix));
    if (db::field_text(*w, "slownik") != "P" || db::field_text(*w, "jm") != code)
        tk::na_gore(prefix);
    tk::daj_wzorzec(Value(), Value("Wg kolejnos`ci wpisu"));
    // No row is marked yet, so the first stable pass marks one. Later the marking is renewed only
    // when the record has changed.
    uint32_t drawn = 0;
    b.refresh_all();
    for (;;) {
        bool stable = tk::dbstabilize(b);
        if (stable && w->recno() != drawn) {
            drawn = w->recno();
            b.force_stable();
            tk::hilite(b, 2, true);
        }
        const bool empty = stable && (w->eof() || !tk::key_has_prefix(prefix));
        // An empty list has no row to act on, so it goes straight to adding as if Ins had been
        // pressed. Emptiness is judged only once the browse is stable, since before that the
        // record may still be moving.
        int k = empty ? K_INS : wait_key();
        if (!empty && tk::ifdelfresh(b)) continue;
        if (tk::obs_obiekt(k, b)) continue;
        if (k == K_INS) {
            bool yes = true;
            if (p_query() > 1 || empty)
                yes = tk::decyzja(true, Value("Czy dodac` nowy mnox`nik ?"), 0, 0,
                                  empty ? Value("Rejestr mnox`niko`w jest pusty !") : Value());
            if (!yes) {
                // Leaving is needed here: with the list still empty, continue would raise the same
                // question again without end.
                if (empty) break;
                continue;
            }
            if (!suite::blokada_kom(3)) {
                // The form starts from a blank code as wide as the base code and a factor of 1.
                Value converted(std::string(code.size(), ' ')), factor(1.0);
                if (edytjmprzel(code, converted, factor, true)) {
                    db::areas().select_area(w->number());
                    if (db::_appe_blan()) {
                        db::put_field(*w, "jm", Value(code));
                        db::put_field(*w, "slownik", Value("P"));
                        db::put_field(*w, "jm1", converted);
                        db::put_field(*w, "mnoznik", factor);
                        db::_db_unlock(0);
                    } else {
                        tk::kom3(Value("Mnox`nik nie be`dzie wprowadzony !"), 0, 0, 3);
                    }
                }
                // Also reached when the form was left without saving. The area and order are set
                // again before the browse refreshes, and a list that is still empty then asks once
                // more.
                db::areas().select_area(w->number());
                w->set_order(2);
                tk::after(b);
            } else if (empty) {
                break;
            }
            continue;
        }
        if (k == K_ENTER || k == K_F4) {
            if (suite::blokada_kom(3) || empty) continue;
            // The semaphore is taken before the fields are read and held while the form is open.
            // The record lock is taken only for the write itself. Every path from here on must
            // reach semaf_f.
            if (!db::semaf_t(true)) continue;
            const uint32_t rec = w->recno();
            Value converted(db::field_text(*w, "jm1")), factor(db::field_num(*w, "mnoznik"));
            const std::string old_converted = converted.str();
            const double old_factor = factor.num();
            // Leaving the form with unchanged values writes nothing and needs no record lock.
            if (edytjmprzel(code, converted, factor, false) &&
                (converted.as_str() != old_converted || factor.as_num() != old_factor)) {
                db::areas().select_area(w->number());
                // The form and its look-ups move about in JM, so the edited record is set again
                // before it is locked and written.
                w->go_to(rec);
                if (db::_rec_lock()) {
                    db::put_field(*w, "jm", Value(code));
                    db::put_field(*w, "slownik", Value("P"));
                    db::put_field(*w, "jm1", converted);
                    db::put_field(*w, "mnoznik", factor);
                    db::_db_unlock(0);
                }
            }
            db::areas().select_area(w->number());
            w->go_to(rec);
            db::semaf_f();
            b.refresh_all();
            continue;
        }
        if (k == K_DEL) {
            if (suite::blokada_kom(3) || empty) continue;
            if (p_query() > 1 && !tk::decyzja(false, Value("Czy usuna`c` wybrany przelicznik?")))
                continue;
            if (!db::semaf_t(true)) continue;
            // When the lock is refused the converter stays, and the semaphore is still released
            // below.
            if (db::_rec_lock()) {
                w->delete_record();
                db::_db_unlock(0);
                if (p_query() > 2) tk::kom3(Value("Przelicznik zostal` usunie`ty!"), 0, 0, 3);
                tk::after(b);
            }
            db::semaf_f();
            continue;
        }
        if (k == K_RIGHT)
            tk::wprawo(b);
        else if (k == K_LEFT)
            tk::wlewo(b);
        else if (k == K_END)
            tk::dokonca(b);
        else if (k == K_HOME)
            tk::dopoczatku(b);
        else if (k == K_TAB || k == K_ESC || k == K_CTRL_W || tk::k_close(k))
            break;
    }
    tk::hilite(b, 3, true);
    // Taken while JM still stands on the last shown converter; on return the keep gives back the
    // caller's record. unmark_converters needs this number.
    if (left_on) *left_on = w->recno();
    // The limits were taken from order 2, so that order must be current when they are put back.
    w->set_order(2);
    db::cmx_set_scope(*w, 0, top);
    db::cmx_set_scope(*w, 1, bottom);
    return true;
}

// Takes off the mode 3 marking that shjm left on the row. left_on must be the record number shjm
// handed out.
void unmark_converters(tk::TBrowse& b, uint32_t left_on) {
    db::WorkArea* w = jm_area();
    if (!w) return;
    // The row's columns read the current JM record: it is drawn from the converter it shows,
    // not from the unit the upper window stands on.
    db::KeepArea kept(w);
    w->go_to(left_on);
    tk::hilite(b, 3, false);
}

// Makes the test available to expressions by name; an argument that is not text asks about the
// current JM record.
static const expr::Registrar reg_sa_przeliczniki("SA_PRZELICZNIKI", [](expr::Args& a) {
    return Value(sa_przeliczniki(a[0]));
});

}  // namespace goods
