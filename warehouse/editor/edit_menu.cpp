// EDYC_WEW: the menu entry that reopens a saved warehouse document for editing. A small menu
// chooses the period, the document kind and the document (from a list or by its number); the
// chosen document is checked (a secondary issue, a document of a move) and opened in OBROTY
// with the editing code while its header (both headers of a move) is held by the header
// semaphore, which goes when the editor returns, whatever way it returns.
#include <string>
#include <vector>

#include "documents/dates_period.h"
#include "documents/doc_kinds.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/dict/dict.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/lock_dialog.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "print/print.h"
#include "tax/edit_guard.h"
#include "warehouse/editor/editor.h"
#include "warehouse/warehouse.h"

namespace warehouse {

using platform::alltrim;
using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace tk = platform::tk;
namespace term = platform::term;
using platform::text::_p;

namespace {

// What differs between the document kinds the menu can reopen. symbol is the document symbol
// proposed at the start, blank-padded to three characters. filter is expression text evaluated
// against baza_dok while the operator picks another symbol. picker is handed on as the sixth
// argument of spr_nr.
struct Kind {
    const char* title;
    const char* symbol;
    const char* filter;
    int picker;
};

// The number comes from the first two characters of the operation code, so "8 E" gives 8. Whatever
// has no case of its own, such as 3, or 0 from a code without digits, gets the internal receipt
// settings.
Kind kind_of(int co_ed) {
    switch (co_ed) {
        case 4:
            return {"Edycja zakupu", "Pz ",
                    "baza_dok->magazyn == '3' .and. baza_dok->oper_kier == 'z'", 0};
        case 1:
            return {"Edycja wydania wewne`trznego", "Ww ",
                    "empty(baza_dok->rodz_ewid) .and. baza_dok->oper_kier == 's' .and. "
                    "baza_dok->magazyn == '1'",
                    1};
        case 2:
            return {"Edycja zwrotu wewne`trznego", "Pw ",
                    "empty(baza_dok->rodz_ewid) .and. baza_dok->oper_kier == 'z' .and. "
                    "baza_dok->magazyn == '1'",
                    1};
        case 8:
            // The filter takes both directions, 's' and 'z', so a move can be chosen from either
            // of its two documents; edit_chosen then looks up the other one.
            return {"Edycja przesunie`cia wewne`trznego", "Ww ",
                    "empty(baza_dok->rodz_ewid) .and. baza_dok->magazyn == '1' .and. "
                    "(baza_dok->oper_kier == 's' .or. baza_dok->oper_kier == 'z')",
                    2};
        default:
            return {"Edycja przyje`cia wewne`trznego", "Pw ",
                    "empty(baza_dok->rodz_ewid) .and. baza_dok->oper_kier == 'z' .and. "
                    "baza_dok->magazyn == '1'",
                    1};
    }
}

// The labels are 19 characters long and the value is padded to 30, which gives the 49 characters
// of the other menu rows. A label of another length would break the alignment.
std::string row_text(const char* label, const std::string& value) {
    return label + platform::padr(value, 30);
}

// The header the area stands on held: else the operator is told that another station edits
// the document.
bool held_here(const db::SemaphoreHold& hold, db::WorkArea& n) {
    // The message reads the document's symbol and number from the current record, so n must still
    // stand on the header whose hold was tried.
    if (!hold)
        tk::document_edited_elsewhere(db::field_text(n, "dokument"),
                                      db::field_text(n, "nr_dowodu"));
    return static_cast<bool>(hold);
}

// The editor on a whole move: both headers held, their items compared, the issue made current.
void edit_move(db::WorkArea& n, uint32_t rek_n, uint32_t rek2, const std::string& codn2,
               const std::string& code) {
    db::areas().select_area(n.number());
    n.go_to(rek_n);
    // The hold is given no record number, so the area is selected and set on the header before
    // each hold is made. Both holds are locals of the function: they last through the editor run
    // and the repositioning after it, and go in reverse order, second before first.
    db::SemaphoreHold first(true);
    if (!held_here(first, n)) return;
    n.go_to(rek2);
    db::SemaphoreHold second(true);
    const bool both = held_here(second, n);
    // Back to the chosen header before the result is tested, so the area ends on rek_n also when
    // the second header is held elsewhere.
    n.go_to(rek_n);
    // The order of the tests matters: the items are compared only with both headers held, and
    // ustawww runs only after that comparison succeeded. If one of them fails, the editor is not
    // opened.
    if (both && sprpozwew(rek_n, rek2) && ustawww(rek2)) obroty(code, codn2);
    db::areas().select_area(n.number());
    n.go_to(rek_n);
}

// Reads the record n stands on, so callers go back to the chosen header first. The values land in
// the menu's private variables, where _dokument becomes the proposed symbol and part of the search
// key on the next choice of a number.
void remember(db::WorkArea& n) {
    mv::assign("_nr_dow", db::field_value(n, "numer"));
    mv::assign("_dokument", db::field_value(n, "dokument"));
}

void edit_chosen(int co_ed, const std::string& co) {
    db::WorkArea* np = db::areas().find("naglowek");
    if (!np) return;
    db::WorkArea& n = *np;
    // rek_num serves here just as the sign that a document was chosen. The record to edit is the
    // one the area stands on, which the menu set when the number was picked.
    if (mv::num("rek_num") == 0) {
        tk::kom3(Value("Nie wybrano dokumentu do edycji !"), 0, 0, 3);
        return;
    }
    db::areas().select_area(n.number());
    const uint32_t rek_n = n.recno();
    // The e-invoice guard checks the chosen document now and holds its queue row; only the
    // editor's save takes it out, an edit refused or left unsaved gives it back.
    tax::EditHold e_invoice;
    if (!e_invoice.take()) return;
    // The position is set again after the guard's check, because everything below reads the header
    // from the current record.
    n.go_to(rek_n);
    // Declared after e_invoice and therefore destroyed before it, so the pointer handed over does
    // not outlive the hold on any of the returns below.
    const tax::HandedHold handed(&e_invoice);
    std::string codn2;
    if (co_ed == 8) {
        // Gives the record number of the other document of the move, or 0 when there is none, and
        // fills codn2, which the editor receives as its second argument.
        const uint32_t rek2 = jestpwdoww(codn2);
        if (rek2 == 0) {
            tk::kom3(Value::array({Value("Brak drugiego dokumentu przesunie`cia"),
                                   Value("lub niepoprawne parametry drugiego dokumentu !")}),
                     0, 0, 3);
            return;
        }
        edit_move(n, rek_n, rek2, codn2, co);
        remember(n);
        return;
    }
    if (co_ed == 4) {
        {
            // The inner block ends the hold before remember runs. The editor call returns no
            // result, so a refused edit and a finished one are followed by the same steps.
            db::SemaphoreHold hold(true);
            if (!held_here(hold, n)) return;
            obroty("4 E", "");
            db::areas().select_area(n.number());
            n.go_to(rek_n);
        }
        remember(n);
        return;
    }
    // A secondary issue is not opened from here in either branch. Its description, once trimmed,
    // must be exactly 40 characters long to be shown as the reference to the primary document; any
    // other length is reported as a faulty entry.
    if (co_ed == 1 && db::field_num(n, "wtorny") == 1) {
        const std::string opis = alltrim(db::field_text(n, "opis"));
        if (opis.size() != 40)
            tk::kom3(Value("Bl`e`dny zapis dotycza`cy dokumentu pierwotnego!"), 0, 0, 3);
        else
            tk::kom3(Value::array({Value("Wybrany dokument jest dokumentem wto`rnym!"),
                                   Value("Zmiana jego zawartos`ci mox`liwa po wybraniu"),
                                   Value("do edycji dokumentu pierwotnego:"), Value(opis)}),
                     0, 0, 5);
        return;
    }
    // The internal kinds may also turn out to be half of a move. The search can leave the area on
    // another record, hence the return to rek_n right after it.
    const uint32_t rek2 = jestpwdoww(codn2);
    n.go_to(rek_n);
    if (rek2 != 0 && tk::decyzja(true, Value("Chcesz przeedytowac` obydwa dokumenty ?"), 0, 0,
                                 Value::array({Value("Wybrany dokument jest dokumentem skl`adowym"),
                                               Value("przesunie`cia mie`dzymagazynowego !")}))) {
        // The code changes to "8 E" whatever code the menu was opened with, because both documents
        // are now edited as one move. If the operator declines, the chosen document is edited
        // alone under its own code.
        edit_move(n, rek_n, rek2, codn2, "8 E");
        return;
    }
    {
        db::SemaphoreHold hold(true);
        if (held_here(hold, n)) {
            obroty(co, "");
            db::areas().select_area(n.number());
            n.go_to(rek_n);
        }
    }
    // Reached also when the hold was refused; the area has not left rek_n then, so the chosen
    // document is still the one remembered.
    remember(n);
}

}  // namespace

bool edyc_wew(const std::string& co_passed) {
    if (!documents::czy_sa_doki()) return true;
    const std::string co = co_passed.empty() ? "1 E" : co_passed;
    // Example: "4 E" gives "4 " and so 4. The full text goes on to the editor, which recognises an
    // edit by the 'E' in third place.
    const int co_ed = std::atoi(co.substr(0, 2).c_str());
    const Kind k = kind_of(co_ed);
    tk::WindowGuard ekran(tk::save_window(0, 0, term::maxrow(), term::maxcol()));
    tk::_rozwin(2, 0, 0, def_rows() - 3, def_cols() - 1, k.title, Value(32));
    tk::StatlineGuard help("\x1A\x18\x19\x1B-Wybo`r,Enter-Potwierdzenie,Esc-Powro`t");
    // Saved after the menu's own help line was set, so that this line, and not the caller's, can
    // be put back after each edit.
    const Value menu_help = tk::savestatline();
    // The menu's choices live in named private variables because the date, symbol and number
    // routines work on them by name. They end with this scope.
    mv::PrivateScope scope;
    scope.declare("tekst_1", Value("D"));
    scope.declare("_nr_dow", Value(""));
    scope.declare("_data_dok", Value(platform::Date()));
    if (db::WorkArea* n = db::areas().find("naglowek")) {
        db::KeepArea keep(n);
        db::areas().select_area(n->number());
        documents::dziendata(Value(false));
    }
    // Declared after dziendata has run, so both ends of the period start from the date that
    // _data_dok holds by then.
    scope.declare("_data_od", mv::value("_data_dok"));
    scope.declare("_data_do", mv::value("_data_dok"));
    scope.declare("okres", Value(""));
    scope.declare("_dokument", Value(k.symbol));
    scope.declare("rek_num", Value(0));
    scope.declare("_rodz", Value(0));
    // Choices count from 1 and rows from 0: choice 5 is shown in rows[4]. Rows 0, 2, 4 and 8 can
    // be selected; the others are blank spacers and the rule above the edit row.
    std::vector<std::string> rows(9, std::string(49, ' '));
    rows[0] = row_text("            Okres: ", platform::dtoc(mv::value("_data_dok").date()));
    rows[2] = row_text(" Symbol dokumentu: ", k.symbol);
    rows[4] = row_text("  Numer dokumentu: ", _p("Wybo`r numeru dokumentu"));
    rows[6] = std::string(49, '\xC4');
    rows[8] = platform::padc("EDYCJA", 49);
    int opcja = 1;
    for (;;) {
        tk::MenuOptions o;
        o.top = 5;
        o.left = 4;
        o.current = opcja;
        o.selectable = {true, false, true, false, true, false, false, false, true};
        o.title = "Wybo`r dokumentu";
        // The menu stays drawn while the pop-ups of its rows are open; the editing itself
        // starts on the screen without it.
        Value kept;
        o.keep = &kept;
        opcja = tk::menu(rows, o);
        // Takes the menu off the screen at the end of each pass, including those cut short by
        // continue. For the edit row it is closed early, before the editor draws.
        tk::WindowGuard shown_menu(kept);
        if (opcja == 0) break;
        if (opcja == 9) shown_menu.close();
        if (opcja == 1) {
            // daj_okres gets local copies, which are written back to the private variables
            // afterwards. ostat brings back the period text for the row.
            Value d = mv::value("_data_dok"), okres = mv::value("okres");
            Value od = mv::value("_data_od"), d_do = mv::value("_data_do");
            Value t = mv::value("tekst_1"), ostat(std::string(30, ' '));
            documents::daj_okres(6, 40, d, okres, od, d_do, t, &ostat);
            mv::assign("_data_dok", d);
            mv::assign("okres", okres);
            mv::assign("_data_od", od);
            mv::assign("_data_do", d_do);
            mv::assign("tekst_1", t);
            rows[0] = row_text("            Okres: ", ostat.as_str());
            opcja = 3;
        } else if (opcja == 3) {
            db::WorkArea* b = db::areas().find("baza_dok");
            if (b) {
                db::areas().select_area(b->number());
                // The filter applies to the selected area, so baza_dok is selected first. It is
                // set just for the choice of the symbol and removed right after it.
                db::cmfilter(std::string_view(k.filter));
                b->go_top();
                mv::assign("_dokument",
                           Value(platform::suite::daj_dokum(10, 30, mv::text("_dokument"))));
                db::cmfilter(std::nullopt);
            }
            // Choosing a symbol drops the document chosen earlier, even if the same symbol is
            // picked again. Going straight to the edit row then gives the message that nothing was
            // chosen.
            mv::assign("rek_num", Value(0));
            mv::assign("_nr_dow", Value("     0"));
            rows[2] = row_text(" Symbol dokumentu: ", mv::text("_dokument"));
            opcja = 5;
        } else if (opcja == 5) {
            tk::MenuOptions s;
            s.top = 11;
            s.left = 45;
            s.title = "Podaj numer dokumentu:";
            const int rodz =
                tk::menu({_p(" Wybo`r numeru dokumentu    "), " Wpisanie numeru dokumentu "}, s);
            mv::assign("_rodz", Value(rodz));
            db::WorkArea* n = db::areas().find("naglowek");
            // Each continue in this branch leaves opcja at 5, so the menu comes back on the number
            // row with the previous choice of document untouched.
            if (rodz == 0 || !n) continue;
            if (rodz == 1) {
                db::WorkArea* d = db::areas().find("dokument");
                if (d) {
                    db::KeepArea keep(d);
                    d->set_order(1);
                    // The key joins p_przds, p_zkld and the document symbol in that order, as
                    // index 1 expects. The symbol must keep its padding, for example "Ww ", to
                    // match.
                    if (!d->seek(Value(mv::text("p_przds") + mv::text("p_zkld") +
                                       mv::text("_dokument")))) {
                        keep.restore();
                        tk::kom3(Value("Brak dokumentu \"" + mv::text("_dokument") +
                                       "\" w bazie dokumento`w !"),
                                 0, 0, 3);
                        continue;
                    }
                }
                // The arguments go by position: the empty values hold the places before the sixth,
                // which carries the kind's picker, 0 for purchases, 1 for single internal
                // documents and 2 for moves.
                platform::expr::Args a;
                for (const Value& v :
                     {Value(false), Value(true), Value(), Value(), Value(), Value(k.picker)})
                    a.push(v);
                if (!print::spr_nr(a)) continue;
            } else if (!print::wpis_nr(14, 39, mv::value("_data_dok"), mv::value("okres"),
                                       mv::value("_data_od"), mv::value("tekst_1"))) {
                continue;
            }
            // Either way of choosing leaves naglowek on the document found, and its record number
            // is taken from there.
            mv::assign("rek_num", Value(static_cast<double>(n->recno())));
            n->go_to(static_cast<uint32_t>(mv::num("rek_num")));
            rows[4] = row_text("  Numer dokumentu: ", db::field_text(*n, "nr_dowodu"));
            opcja = 9;
        } else if (opcja == 9) {
            edit_chosen(co_ed, co);
            // The driver leaves the key help of its item browse: the menu's own comes back.
            tk::reststatline(menu_help);
            // The menu stays on the edit row and rek_num is kept, so pressing Enter again reopens
            // the same document.
            opcja = 9;
        }
    }
    return true;
}

namespace {
const platform::expr::Registrar reg_edyc_wew("EDYC_WEW", [](platform::expr::Args& a) {
    // An argument that is not text counts as "1 E"; an empty text gets the same default inside
    // edyc_wew.
    return Value(edyc_wew(a[0].is_char() ? a[0].str() : "1 E"));
});
}  // namespace

}  // namespace warehouse
