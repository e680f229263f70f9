/*
 * Edits a table's column layout in a window and turns it back into the stored list. A ColumnScreen
 * describes one window; run_column_screen unpacks the list into one work value per column, lets
 * read_par edit these in a loop and packs them again on leaving. width_of and caption_of do the
 * unpacking, so they must stay in step with the packing there. F3 reaches the same work values
 * through pointers given to reset_columns. The packaging windows, their resets and their default
 * lists are also registered by name as routines.
 */
#include "stock/column_screens.h"

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace packaging {
namespace {

constexpr int kWiersz = 5;

bool blank(const std::string& s) {
    return rtrim(s).empty();
}

// f3_help is joined on as it stands, so each screen's text has to bring its own closing comma.
std::string statline_text(const ColumnScreen& s) {
    return "F2-Lista," + tk::unichr(24) + tk::unichr(25) + "-Wybo`r pozycji," + s.f3_help +
           "Enter-Zatwierdzenie pozycji,Ctrl_W-Zapis parametro`w/Esc-Wyjs`cie";
}

// A width window counts the three-character groups of its defaults: 27 characters give 9 columns.
// It then needs at least as many labels, since the label loop in run_column_screen indexes them by
// this count; a caption window counts the labels themselves.
int column_count(const ColumnScreen& s) {
    return s.captions ? static_cast<int>(s.labels.size()) : static_cast<int>(s.defaults.size() / 3);
}

Value work_value(const ColumnScreen& s, const std::string& list, int k) {
    return s.captions ? caption_of(list, k) : width_of(list, k);
}

}  // namespace

Value width_of(const std::string& list, int k) {
    // Column 3 of " 5_ 0_40_" starts at offset 6 and yields "40"; the third character of a group,
    // the underscore, is never read. The size test comes before substr, which throws when the
    // offset lies past the end.
    size_t at = static_cast<size_t>(3 * k - 3);
    std::string group = at < list.size() ? list.substr(at, 2) : std::string();
    return Value(e_int(val(group)), 2, 0);
}

Value caption_of(const std::string& list, int k) {
    // The position between the bars names the column, so a default list keeps adjacent bars where
    // a column has no caption.
    std::string c = text::_p(token(list, "|", k, true));
    return Value(padr(c, 40));
}

bool reset_columns(const ColumnScreen& screen, int opcja, int wiersz, int kolumna,
                   const Value& were, const std::vector<Value*>& values) {
    // Without p_query, or with it at 1 or less, the reset goes ahead unasked. A refusal also
    // returns true, so the result does not tell whether anything changed.
    const Value* q = memvar::find("p_query");
    if (q && q->as_num() > 1 && !tk::decyzja(true, Value(screen.question))) return true;
    for (size_t k = 1; k <= values.size(); ++k)
        *values[k - 1] = work_value(screen, screen.defaults, static_cast<int>(k));
    // Redrawing needs the offsets in were: if it is no array the values are still reset but
    // nothing is drawn, and columns beyond the shorter of the two lists are skipped.
    int shown = were.is_array() ? static_cast<int>(were.arr().size()) : 0;
    for (int k = 1; k <= shown && k <= static_cast<int>(values.size()); ++k) {
        const Value& v = *values[k - 1];
        // Captions are cut to 20 characters, the same width as the "@S20" field in
        // run_column_screen, though the value itself holds 40.
        std::string text = screen.captions ? padr(v.as_str(), 20) : str(v.as_num(), 2);
        term::devpos(wiersz + k, kolumna + static_cast<int>(were.at(k).as_num()));
        // The column being edited gets another colour index than the rest, so the current field
        // stays marked after the redraw.
        term::devout(text, term::k_set_kolor(0, Value(38), k == opcja ? 3 : 5));
    }
    tk::kom3(Value(screen.done), 0, 0, 3);
    return true;
}

bool run_column_screen(const ColumnScreen& screen, Value& list) {
    const int il_opcji = column_count(screen);
    std::vector<Value> par(il_opcji);
    // Defaults go in first and stay when the list is blank or not text. A list that is merely too
    // short replaces them all the same: its missing widths become 0, not the default.
    for (int k = 1; k <= il_opcji; ++k) par[k - 1] = work_value(screen, screen.defaults, k);
    Value kolor = term::k_set_zestaw(Value(38));
    bool edycja = tk::pikedycja();
    tk::pikedycja(true);
    if (list.is_char() && !blank(list.str()))
        for (int k = 1; k <= il_opcji; ++k) par[k - 1] = work_value(screen, list.str(), k);

    Value were = Value::array(il_opcji);
    // With 9 columns the fields take rows 6 to 14 and the computed bottom is row 15.
    int bottom = screen.bottom >= 0 ? screen.bottom : kWiersz + il_opcji + 1;
    Value okno =
        tk::_rozwin(-2, screen.top, screen.left, bottom, screen.right, screen.title, Value(38));
    for (int k = 1; k <= il_opcji; ++k) {
        term::devpos(kWiersz + k, screen.label_col);
        // _len receives were along with the column number, and the offsets read from were below
        // place both the fields and the F3 redraw, so the labels must be drawn before the loop.
        term::devout(tk::_len(screen.labels[k - 1], k, were));
    }
    tk::statline(statline_text(screen));

    // These pointers lead into par, so par must not grow or be reassigned from here on.
    std::vector<Value*> refs;
    for (Value& v : par) refs.push_back(&v);
    int opcja = 1;
    for (;;) {
        // The block captures locals by reference: F3 sees the current opcja and writes straight
        // into the work values. It must therefore be unbound before this function returns.
        Value f3 = term::make_block([&](std::span<Value>) {
            return Value(reset_columns(screen, opcja, kWiersz, screen.label_col, were, refs));
        });
        Value kept = term::setkey(term::K_F3, f3);
        int col = screen.label_col + static_cast<int>(were.at(opcja).as_num());
        Value& v = par[opcja - 1];
        if (screen.captions) {
            tk::read_par(kWiersz + opcja, col, v, Value("@S20"));
        } else {
            // Together with the two-digit picture this keeps a width within 0 to 99, which fits
            // the two characters it has in the list.
            Value check =
                term::make_block([&v](std::span<Value>) { return Value(v.as_num() >= 0); });
            tk::read_par(kWiersz + opcja, col, v, Value("99"), check);
        }
        // The former binding returns after every field, so the next pass again saves the caller's
        // F3 and not this window's own block.
        term::setkey(term::K_F3, kept);
        if (tk::inc_opcje(opcja, il_opcji, 3)) break;
    }

    bool zwrot = false;
    // The key that ended the loop decides here, so nothing that reads the keyboard may come
    // between the loop and this test.
    if (term::lastkey() != term::K_ESC) {
        zwrot = true;
        std::string out;
        for (int k = 1; k <= il_opcji; ++k) {
            if (screen.captions) {
                if (k > 1) out += "|";
                out += alltrim(par[k - 1].as_str());
            } else {
                // str pads to two characters, so 5 becomes " 5_" and each group keeps the three
                // characters by which width_of finds its column.
                out += str(par[k - 1].as_num(), 2) + "_";
            }
        }
        list = Value(out);
    }
    // Kept across the clean-up and set again as the last step, so the caller can still ask lastkey
    // how the window was left.
    int key = term::lastkey();
    tk::statline(-1);
    tk::zwin(okno);
    term::k_set_zestaw(kolor);
    tk::pikedycja(edycja);
    term::clear_keyboard();
    term::set_lastkey(key);
    return zwrot;
}

std::string daj_dom_1() {
    return " 5_ 0_40_ 3_ 8_ 8_ 0_10_ 0_";
}
std::string daj_dom_2() {
    return "L.p.||Opakowanie|Mag|Cena|Ilos`c`||Wartos`c`|";
}
std::string daj_dom_3() {
    return " 3_13_40_ 0_ 0_10_10_10_18_";
}
std::string daj_dom_4() {
    return "L.p.|Skro`t|Opakowanie|||Saldo il.|J.m.|Saldo wart.|Uwagi";
}

namespace {

const std::vector<std::string> op_labels = {"L.p.:",
                                            "Skro`t opakowania:",
                                            "Nazwa opakowania:",
                                            "Magazyn:",
                                            "Cena:",
                                            "Ilos`c`:",
                                            "J.m.:",
                                            "Wartos`c`",
                                            "Uwagi:"};
const std::vector<std::string> ko_labels = {"L.p.:",
                                            "Skro`t opakowania:",
                                            "Nazwa opakowania:",
                                            "Magazyn:",
                                            "Cena:",
                                            "Saldo ilos`ci:",
                                            "J.m.:",
                                            "Saldo wartos`ci",
                                            "Uwagi:"};

// top and bottom stay at the struct's defaults, so the window's height follows from the number of
// columns.
ColumnScreen widths(std::string title, int left, int right, const std::vector<std::string>& labels,
                    std::string defaults) {
    ColumnScreen s;
    s.title = std::move(title);
    s.left = left;
    s.right = right;
    s.label_col = 28;
    s.labels = labels;
    s.defaults = std::move(defaults);
    s.f3_help = "F3-Szerokos`ci domys`lne,";
    s.question = "Chcesz wprowadzic` domys`lne szerokos`ci kolumn ?";
    s.done = "Ustawiono domys`lne szerokos`ci kolumn!";
    return s;
}

ColumnScreen captions(std::string title, const std::vector<std::string>& labels,
                      std::string defaults) {
    ColumnScreen s;
    s.title = std::move(title);
    s.left = 20;
    s.right = 63;
    s.label_col = 23;
    s.labels = labels;
    s.captions = true;
    s.defaults = std::move(defaults);
    s.f3_help = "F3-Nazwy domys`lne,";
    s.question = "Chcesz wprowadzic` domys`lne nazwy kolumn ?";
    s.done = "Ustawiono domys`lne nazwy kolumn!";
    return s;
}

// Built on the first call and shared afterwards; being const, one screen can serve both its window
// and its reset routine.
const ColumnScreen& op_szer() {
    static const ColumnScreen s =
        widths("Szerokos`ci kolumn tabeli opakowan`", 23, 57, op_labels, daj_dom_1());
    return s;
}
const ColumnScreen& op_nazwy() {
    static const ColumnScreen s = captions("Nazwy kolumn tabeli opakowan`", op_labels, daj_dom_2());
    return s;
}
const ColumnScreen& ko_szer() {
    static const ColumnScreen s =
        widths("Szerokos`ci kolumn tabeli salda opakowan`", 20, 60, ko_labels, daj_dom_3());
    return s;
}
const ColumnScreen& ko_nazwy() {
    static const ColumnScreen s =
        captions("Nazwy kolumn tabeli sald opakowan`", ko_labels, daj_dom_4());
    return s;
}

// KOL_DOM_n(opcja, wiersz, kolumna, were, @kol1 .. @kol9) as a routine by name.
expr::Routine reset_routine(const ColumnScreen& (*screen)()) {
    // Holds the function and not the screen, so registering at start-up builds no screen.
    // Arguments from the fifth on are the work values, as many as the call passes: 13 arguments
    // reset 9 columns.
    return [screen](expr::Args& a) {
        std::vector<Value*> refs;
        for (size_t i = 4; i < a.size(); ++i) refs.push_back(&a[i]);
        return Value(reset_columns(screen(), static_cast<int>(a[0].as_num()),
                                   static_cast<int>(a[1].as_num()), static_cast<int>(a[2].as_num()),
                                   a[3], refs));
    };
}

expr::Routine screen_routine(bool (*fn)(Value&)) {
    // The first argument is handed on by reference, so the rebuilt list is written into that
    // argument's slot.
    return [fn](expr::Args& a) { return Value(fn(a[0])); };
}

const expr::Registrar reg_kol_op_szer("KOL_OP_SZER", screen_routine(kol_op_szer));
const expr::Registrar reg_kol_op_nazwy("KOL_OP_NAZWY", screen_routine(kol_op_nazwy));
const expr::Registrar reg_kol_ko_szer("KOL_KO_SZER", screen_routine(kol_ko_szer));
const expr::Registrar reg_kol_ko_nazwy("KOL_KO_NAZWY", screen_routine(kol_ko_nazwy));
const expr::Registrar reg_kol_dom_1("KOL_DOM_1", reset_routine(op_szer));
const expr::Registrar reg_kol_dom_2("KOL_DOM_2", reset_routine(op_nazwy));
const expr::Registrar reg_kol_dom_3("KOL_DOM_3", reset_routine(ko_szer));
const expr::Registrar reg_kol_dom_4("KOL_DOM_4", reset_routine(ko_nazwy));
const expr::Registrar reg_daj_dom_1("DAJ_DOM_1", [](expr::Args&) { return Value(daj_dom_1()); });
const expr::Registrar reg_daj_dom_2("DAJ_DOM_2", [](expr::Args&) { return Value(daj_dom_2()); });
const expr::Registrar reg_daj_dom_3("DAJ_DOM_3", [](expr::Args&) { return Value(daj_dom_3()); });
const expr::Registrar reg_daj_dom_4("DAJ_DOM_4", [](expr::Args&) { return Value(daj_dom_4()); });

}  // namespace

bool kol_op_szer(Value& szer_kol) {
    return run_column_screen(op_szer(), szer_kol);
}
bool kol_op_nazwy(Value& nazwy_kol) {
    return run_column_screen(op_nazwy(), nazwy_kol);
}
bool kol_ko_szer(Value& szer_kol) {
    return run_column_screen(ko_szer(), szer_kol);
}
bool kol_ko_nazwy(Value& nazwy_kol) {
    return run_column_screen(ko_nazwy(), nazwy_kol);
}

}  // namespace packaging
