/*
 * Turns column definitions written as short texts into ColumnDef records, and uses those to format
 * cells, to test values against conditions and to drive the screen where the operator sets the
 * conditions, the order and the printed columns. What the operator set travels in a GenSettings:
 * load_settings reads it from a memory file, run_gen_screen changes it in place, save_settings
 * writes it back. Both file routines pass the values through public variables named GS_*, which
 * they release before returning. The caller's own variables share the same file through
 * restore_kept and store_kept. Columns, conditions and positions are counted from 1, the vectors
 * holding them from 0.
 */
#include "platform/toolkit/gen_coldef.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <utility>

#include "platform/core/dates.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/expr/expr.h"
#include "platform/fs/paths.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/gen_input.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/tbrowse.h"
#include "platform/toolkit/windows.h"

namespace platform::tk {

namespace {

using namespace platform::term;

// Reads the digits at the start of the trimmed text and stops at the first other character: " 12a"
// gives 12, a text without leading digits 0. There is no overflow check; the callers pass at most
// three characters.
int leading_int(std::string_view s) {
    std::string t = alltrim(s);
    int n = 0;
    size_t i = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
        n = n * 10 + (t[i++] - '0');
    return n;
}

// Both sides of a text comparison go through here, so the blanks that pad a field do not make it
// differ from what was typed.
std::string key_of(const std::string& s) {
    return text::_pl(rtrim(s));
}

// -1, 0, 1 of a column value against a typed value, by the column's type.
int compare_typed(const ColumnDef& def, const Value& v, const std::string& typed) {
    // A value that is not of the column's type counts as 0, an empty date or false, so the
    // comparison gives an answer for Nil too.
    switch (def.type) {
        case 'n': {
            double a = v.is_num() ? v.num() : 0, b = val(typed);
            return a < b ? -1 : (a > b ? 1 : 0);
        }
        case 'd': {
            Date a = v.is_date() ? v.date() : Date{}, b = ctod(typed);
            return a < b ? -1 : (a > b ? 1 : 0);
        }
        case 'l': {
            bool a = v.is_log() && v.log();
            std::string t = text::_upper(alltrim(typed));
            // A typed text starting with T or Y (in either case) means true, any other false;
            // false orders before true.
            bool b = !t.empty() && (t[0] == 'T' || t[0] == 'Y');
            return a == b ? 0 : (a ? 1 : -1);
        }
        default: {
            std::string a = key_of(v.is_char() ? v.str() : to_display(v));
            std::string b = key_of(typed);
            return a < b ? -1 : (a > b ? 1 : 0);
        }
    }
}

}  // namespace

// The text is a visibility digit, a type letter, the sizes, a picture and, after the first ';', a
// picker expression with an optional closing flag. "1n102@E 999" gives a visible number of width
// 10 with 2 decimals and the picture "@E 999"; "1c030@!" a text of width 30 with the picture "@!".
// Since the first ';' ends the head, a picture cannot contain one.
ColumnDef parse_column_def(std::string_view s) {
    ColumnDef d;
    if (s.size() < 2) {
        d.width = 10;
        return d;
    }
    d.visible = s[0] != '0';
    d.type = static_cast<char>(std::tolower(static_cast<unsigned char>(s[1])));
    // An unknown type letter falls back to text, so later code meets only these five types.
    if (std::string_view("cndls").find(d.type) == std::string_view::npos) d.type = 'c';
    std::string_view rest = s.substr(2);
    size_t semi = rest.find(';');
    std::string_view head = rest.substr(0, semi);
    // Numbers use two digits for the width and the third for the decimals; the other types use all
    // three digits together, as the width or, for 's', as the number of the option list.
    if (d.type == 'n') {
        d.width = leading_int(head.substr(0, 2));
        if (head.size() > 2 && std::isdigit(static_cast<unsigned char>(head[2])))
            d.decimals = head[2] - '0';
        if (head.size() > 3) d.picture = alltrim(head.substr(3));
    } else if (d.type == 's') {
        d.list = leading_int(head.substr(0, 3));
        d.width = 1;
        if (head.size() > 3) d.picture = alltrim(head.substr(3));
    } else {
        d.width = leading_int(head.substr(0, 3));
        if (head.size() > 3) d.picture = alltrim(head.substr(3));
    }
    // A quoted picture loses its quotes; a call is the expression of the value shown.
    if (d.picture.size() >= 2 && d.picture.front() == '"' && d.picture.back() == '"') {
        // The quotes are tested before the '(' so that a quoted picture containing a parenthesis
        // stays a picture and is not evaluated as a call.
        d.picture = d.picture.substr(1, d.picture.size() - 2);
    } else if (d.picture.find('(') != std::string::npos) {
        d.shown = d.picture;
        d.picture.clear();
    }
    if (d.type == 'd' && d.width == 0) d.width = 10;
    if (d.type == 'l' && d.width == 0) d.width = 1;
    // Last of the defaults: a width still missing becomes 10, after dates and logicals have
    // received their own.
    if (d.width <= 0) d.width = 10;
    if (semi != std::string_view::npos) {
        std::string tail = alltrim(rest.substr(semi + 1));
        // The flag is cut off before the picker is stored, because the picker is later evaluated
        // as an expression: "PICK()$" gives the flag '$' and the picker "PICK()".
        if (!tail.empty() && (tail.back() == '$' || tail.back() == '@')) {
            d.flag = tail.back();
            tail.pop_back();
        }
        d.picker = alltrim(tail);
    }
    return d;
}

// The relations "$", "@" and the text form of "=" have rules of their own and are settled first;
// the rest rely on the sign of compare_typed. A relation not known here holds, so it filters
// nothing out.
bool condition_holds(const ColumnDef& def, const Value& v, const Condition& c) {
    const std::string& op = c.op;
    // Contains, without regard to case, on the displayed form of a value that is not text. An
    // empty condition value is found in every text.
    if (op == "$") {
        std::string a = text::_upper(v.is_char() ? v.str() : to_display(v));
        return a.find(text::_upper(alltrim(c.value))) != std::string::npos;
    }
    if (op == "@") {
        for (int i = 1;; ++i) {
            std::string part = token(c.value, ",", i, true);
            // An empty part alone does not end the search, since the list may have an empty place
            // between commas; only an index beyond the number of parts does.
            if (part.empty() && i > numtoken(c.value, ",", true)) return false;
            if (compare_typed(def, v, alltrim(part)) == 0) return true;
        }
    }
    // For texts "=" matches a beginning: "War" accepts "Warszawa", and an empty value accepts
    // everything. The other relations, and each part of an "@" list, compare the whole text.
    if (op == "=" && (def.type == 'c' || def.type == 's')) {
        std::string a = key_of(v.is_char() ? v.str() : to_display(v));
        std::string b = key_of(alltrim(c.value));
        return a.compare(0, b.size(), b) == 0;
    }
    int r = compare_typed(def, v, c.value);
    if (op == "=") return r == 0;
    if (op == "<>") return r != 0;
    if (op == "<") return r < 0;
    if (op == "<=") return r <= 0;
    if (op == ">") return r > 0;
    if (op == ">=") return r >= 0;
    return true;
}

std::string condition_text(const Condition& c) {
    if (c.op.empty()) return "";
    std::string op = c.op == "$" ? "zawiera" : (c.op == "@" ? "jeden z" : c.op);
    return op + " " + c.value;
}

// T_Glob is a public array of option lists and n picks one, from 1. A missing variable, a number
// out of range or an element that is no array gives an empty list; elements that are not texts are
// skipped.
std::vector<std::string> glob_list(int n) {
    std::vector<std::string> out;
    const Value* g = memvar::find("T_Glob");
    if (!g || !g->is_array() || n < 1 || n > static_cast<int>(g->arr().size())) return out;
    const Value& l = g->arr()[n - 1];
    if (!l.is_array()) return out;
    for (const Value& e : l.arr())
        if (e.is_char()) out.push_back(e.str());
    return out;
}

namespace {

// The picture's functions ("R" of "@R 99-999") and its template ("99-999").
std::pair<std::string_view, std::string_view> picture_parts(std::string_view picture) {
    if (picture.empty() || picture[0] != '@') return {{}, picture};
    const size_t blank = picture.find(' ');
    if (blank == std::string_view::npos) return {picture.substr(1), {}};
    return {picture.substr(1, blank - 1), picture.substr(blank + 1)};
}

}  // namespace

// Only the template counts, not the functions: "@R 99-999" gives 6, "@!" gives 0.
int picture_width(std::string_view picture) {
    return static_cast<int>(picture_parts(picture).second.size());
}

// The text comes from the first source that applies: the shown expression, the picture, then the
// type's default form. Only a number in its default form is aligned right; a text made by a
// picture is padded on the right like any other.
std::string format_cell(const ColumnDef& def, const Value& v, int width) {
    std::string s;
    bool right = false;
    // The expression in the picture's place gives either a picture for the value (a text of
    // picture characters only) or the text shown in place of the value.
    const Value shown = def.shown.empty() ? Value() : expr::eval_text(def.shown);
    // A result made up wholly of these characters is taken as a picture: "999.99" formats v, while
    // "Brak" is shown as it stands. For a Nil value such a picture is not applied and the type's
    // default form is used.
    const bool shown_picture =
        shown.is_char() && !shown.str().empty() &&
        shown.str().find_first_not_of("9#ANXLY!$*.,-/ ()@R") == std::string::npos;
    if (!def.shown.empty() && !shown_picture) {
        s = shown.is_char() ? shown.str() : to_display(shown);
    } else if (shown_picture && !v.is_nil()) {
        s = transform(v, shown.str());
    } else if (!def.picture.empty() && !v.is_nil()) {
        s = transform(v, def.picture);
    } else {
        switch (def.type) {
            case 'n':
                s = v.is_num() ? str(v.num(), width, def.decimals) : std::string();
                right = true;
                break;
            case 'd':
                s = v.is_date() ? dtoc(v.date()) : std::string();
                break;
            case 'l':
                s = v.is_log() ? (v.log() ? "T" : "N") : std::string();
                break;
            case 's': {
                std::string code = v.is_char() ? v.str() : std::string();
                s = code;
                // The first character of an option is its code and the rest its caption: with
                // "1Tak" in the list the code "1" shows as "Tak". A code not in the list shows as
                // itself; if two options share a code, the later one wins.
                for (const auto& e : glob_list(def.list))
                    // The option's caption as the screens show it, its Polish letters converted.
                    if (!e.empty() && !code.empty() && e[0] == code[0])
                        s = rtrim(text::_p(e.substr(1)));
                break;
            }
            default:
                s = v.is_char() ? v.str() : (v.is_nil() ? std::string() : to_display(v));
        }
    }
    return right ? padl(s, width) : padr(s, width);
}

// The extension has to be a dot and one to three letters, digits or underscores, which keeps
// separators and further dots out of the file name. An empty result means there is no file, and
// the routines below then do nothing.
std::string settings_path(std::string_view generator, std::string_view extension) {
    std::string ext = alltrim(extension);
    if (ext.size() < 2 || ext.size() > 4 || ext[0] != '.') return {};
    for (size_t i = 1; i < ext.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(ext[i])) && ext[i] != '_') return {};
    auto p = fs::safe_join(report_folder(), std::string(generator) + ext);
    return p ? *p : std::string();
}

// Starts from default settings and overwrites only what the file holds with the expected type, so
// a missing or partial file still gives usable settings. Restoring turns the file's variables into
// program variables; the GS_* ones are released again here, the others are left for restore_kept.
GenSettings load_settings(std::string_view generator, std::string_view extension) {
    GenSettings s;
    std::string path = settings_path(generator, extension);
    if (path.empty()) return s;
    MemRestoreResult r = restore_memvars(path, false);
    for (const auto& name : r.restored) {
        const Value* v = memvar::find(name);
        if (!v) continue;
        if (name == "GS_ORD" && v->is_num()) s.order = static_cast<int>(v->num());
        if (name == "GS_KOL" && v->is_char()) s.columns = v->str();
        if (name.rfind("GS_W", 0) == 0 && v->is_char()) {
            // column | relation | value
            std::string t = v->str();
            Condition c;
            c.column = static_cast<int>(val(token(t, "|", 1, true)));
            c.op = token(t, "|", 2, true);
            // The value is everything after the second bar, not the third token, so it may contain
            // bars itself: "3|=|a|b" gives column 3, the relation "=" and the value "a|b".
            size_t second = t.find('|', t.find('|') + 1);
            c.value = second == std::string::npos ? std::string() : t.substr(second + 1);
            if (c.column > 0 && !c.op.empty()) s.conditions.push_back(c);
        }
    }
    memvar::release_publics("GS_*");
    std::sort(s.conditions.begin(), s.conditions.end(),
              [](const Condition& a, const Condition& b) { return a.column < b.column; });
    return s;
}

// The file is written from public variables chosen by the mask GS_*. They are released beforehand,
// because a leftover GS_W variable from elsewhere would be saved as a condition, and afterwards,
// so that none stays in the program.
bool save_settings(std::string_view generator, std::string_view extension, const GenSettings& s) {
    std::string path = settings_path(generator, extension);
    if (path.empty()) return false;
    memvar::release_publics("GS_*");
    memvar::declare_public("GS_ORD") = Value(s.order);
    memvar::declare_public("GS_KOL") = Value(s.columns);
    int n = 0;
    for (const auto& c : s.conditions) {
        // Conditions without a relation take no number. The limit keeps the numbers at three
        // digits, GS_W001 to GS_W999; conditions beyond it are not saved.
        if (c.op.empty() || ++n > 999) continue;
        std::string name = "GS_W" + padl(std::to_string(n), 3, '0');
        memvar::declare_public(name) = Value(std::to_string(c.column) + "|" + c.op + "|" + c.value);
    }
    bool ok = save_memvars(path, "GS_*");
    memvar::release_publics("GS_*");
    return ok;
}

namespace {

// A variable's name as a memory file keeps it: its first ten letters count.
bool same_kept_name(const std::string& a, const std::string& b) {
    return text::_upper(left(a, 10)) == text::_upper(left(b, 10));
}

}  // namespace

// Names without an existing variable are dropped here, so the list given to restore_kept and
// store_kept holds only variables the caller really has.
std::vector<std::string> kept_names_of(const Value& names) {
    std::vector<std::string> out;
    if (names.is_array())
        for (const Value& n : names.arr())
            if (n.is_char() && memvar::find(n.str())) out.push_back(n.str());
    return out;
}

// Belongs after load_settings: that call leaves the file's other variables behind as publics, and
// the closing loop here releases those with the given names. The values are read from the file
// again and assigned first.
void restore_kept(std::string_view generator, std::string_view extension,
                  const std::vector<std::string>& names) {
    const std::string path = settings_path(generator, extension);
    if (names.empty() || path.empty()) return;
    for (const auto& [name, value] : read_memvars(path))
        for (const std::string& n : names)
            if (same_kept_name(n, name)) memvar::assign(n, value);
    // The settings' restore made them public too; the caller's own variables hold them.
    for (const std::string& n : names) memvar::release_publics(n);
}

// Changes the file's variables in place, leaving those it is not asked about, the GS_* settings
// included. A listed variable that no longer exists is skipped and its old entry stays.
void store_kept(std::string_view generator, std::string_view extension,
                const std::vector<std::string>& names) {
    const std::string path = settings_path(generator, extension);
    if (names.empty() || path.empty()) return;
    update_memfile(path, [&](MemVars& vars) {
        for (const std::string& n : names) {
            const Value* v = memvar::find(n);
            if (!v) continue;
            bool there = false;
            for (auto& [name, value] : vars)
                if (same_kept_name(name, n)) {
                    value = *v;
                    there = true;
                }
            // A new entry gets the name as the file keeps it: "ReportFilter1" becomes
            // "REPORTFILT". Names kept in one file must therefore differ within their first ten
            // letters.
            if (!there) vars.emplace_back(text::_upper(left(n, 10)), *v);
        }
    });
}

std::vector<ColumnDef> defs_of(const Value& defs) {
    std::vector<ColumnDef> out;
    if (defs.is_array())
        for (const Value& d : defs.arr()) out.push_back(parse_column_def(d.as_str()));
    return out;
}

// An element that is not text becomes an empty string instead of being left out, so the result
// stays parallel to the columns.
std::vector<std::string> texts_of(const Value& texts) {
    std::vector<std::string> out;
    if (texts.is_array())
        for (const Value& t : texts.arr()) out.push_back(t.is_char() ? t.str() : std::string());
    return out;
}

// Here i counts from 0, though the block receives the number from 1. An index past the end, or
// blocks that are no array, gives Nil.
Value eval_element(const Value& blocks, size_t i) {
    if (!blocks.is_array() || i >= blocks.arr().size()) return Value();
    // A column's block is given a variable for its value and the column's number (from 1), so
    // that one routine can serve many columns (the goods additional data).
    Value args[2] = {Value(), Value(static_cast<double>(i + 1))};
    return expr::eval_block(blocks.arr()[i], args);
}

namespace {

// The pointer leads into s.conditions and is valid only until a condition is added or erased; null
// means the column has none.
Condition* find_condition(GenSettings& s, int column) {
    for (auto& c : s.conditions)
        if (c.column == column) return &c;
    return nullptr;
}

// Asks for the condition of one column; false when the operator gave it up.
bool edit_condition(const GenScreen& g, int column, GenSettings& s) {
    const ColumnDef& d = g.defs[column - 1];
    Condition c;
    c.column = column;
    // All work is done on a copy, so Esc in any of the dialogs leaves the settings unchanged.
    if (Condition* old = find_condition(s, column)) c = *old;
    if (d.type == 's' || d.type == 'l') {
        std::vector<std::string> rows, codes;
        if (d.type == 'l') {
            rows = {"Tak", "Nie"};
            codes = {"T", "N"};
        } else {
            for (const auto& e : glob_list(d.list)) {
                // The option "1Tak" gives the row "Tak" and the code "1"; an option of one
                // character serves as both.
                rows.push_back(e.size() > 1 ? e.substr(1) : e);
                codes.push_back(e.substr(0, 1));
            }
        }
        if (rows.empty()) return false;
        MenuOptions o;
        o.title = g.captions[column - 1];
        int k = menu(rows, o);
        if (k == 0) return false;
        // A pick from a list offers no relation: the condition is always equality with the chosen
        // code.
        c.op = "=";
        c.value = codes[k - 1];
    } else {
        std::vector<std::string> ops = {"=", "<>", "<", "<=", ">", ">="};
        std::vector<std::string> rows = {"= ro`wne",   "<> ro`x`ne",
                                         "< mniejsze", "<= mniejsze lub ro`wne",
                                         "> wie`ksze", ">= wie`ksze lub ro`wne"};
        // ops and rows must grow together, since the menu's row k is read back as ops[k - 1].
        // "Contains" is offered for text columns only and is inserted before the list relation in
        // both.
        if (d.type == 'c') {
            ops.push_back("$");
            rows.push_back("zawiera");
        }
        ops.push_back("@");
        rows.push_back("jeden z (lista po przecinkach)");
        MenuOptions o;
        o.title = "Relacja";
        int k = menu(rows, o);
        if (k == 0) return false;
        c.op = ops[k - 1];
        LineInputOptions io;
        io.title = g.captions[column - 1];
        io.label = "Wartos`c`:";
        // Room for the column's width and two more, within 10 to 60: a width of 3 gives 10, a
        // width of 20 gives 22, a width of 80 gives 60. A list of values always gets 40.
        io.width = std::clamp(c.op == "@" ? 40 : d.width + 2, 10, 60);
        if (!d.picker.empty()) {
            std::string picker = d.picker;
            // The picker's result is turned into the text the operator could have typed; a result
            // of any other type, Nil included, counts as nothing picked.
            io.picker = [picker]() -> std::optional<std::string> {
                Value v = expr::eval_text(picker);
                if (v.is_char()) return v.str();
                if (v.is_num()) return alltrim(str(v));
                if (v.is_date()) return dtoc(v.date());
                return std::nullopt;
            };
        }
        auto t = gen_input(c.value, io);
        if (!t) return false;
        c.value = *t;
    }
    // Replacing the old entry keeps one condition per column, which find_condition relies on, as
    // it returns the first match.
    if (Condition* old = find_condition(s, column))
        *old = c;
    else
        s.conditions.push_back(c);
    return true;
}

// Closes the gaps while keeping the order: {0, 5, 2} becomes {0, 2, 1}. Zero means not printed and
// stays; equal positions are ordered by column.
void renumber(std::vector<int>& pos) {
    std::vector<std::pair<int, size_t>> shown;
    for (size_t i = 0; i < pos.size(); ++i)
        if (pos[i] > 0) shown.push_back({pos[i], i});
    std::sort(shown.begin(), shown.end());
    for (size_t k = 0; k < shown.size(); ++k) pos[shown[k].second] = static_cast<int>(k) + 1;
}

}  // namespace

// True on F10 or Ctrl+W, false on Esc or when there are no columns. Changes go straight into s and
// *g.positions, so after Esc they are still there and it is for the caller to drop them.
// g.captions needs an entry for each definition, and with g.report set g.positions must point to a
// list just as long, because the browse reads both without checking.
bool run_gen_screen(const GenScreen& g, GenSettings& s) {
    int n = static_cast<int>(g.defs.size());
    if (n == 0) return false;
    std::string help = "Enter-Warunek,Del-Usun` warunek,F5-Porza`dek";
    if (g.range_key) help += ",F4-Zakres";
    if (g.list_key) help += ",F6-Lista i zaznaczanie";
    if (g.report) help += ",Spacja-Kolumna w wydruku";
    for (size_t i = 0; i < g.extra_captions.size() && i < 2; ++i)
        help += ",F" + std::to_string(7 + i) + "-" + g.extra_captions[i];
    help += ",F10-Wykonanie,Esc-Wyjs`cie";
    StatlineGuard line(help);
    // The caller's window around the screen may show the same title on the row above: the
    // title bar is not drawn twice.
    std::string top_row;
    // The top row has to be read before the window is opened, while it still shows what the caller
    // drew.
    for (int c = 0; c <= maxcol(); ++c) top_row += static_cast<char>(cell_at(0, c).ch);
    const std::string title = screen_form(g.title);
    const bool titled_above = !alltrim(title).empty() && contains(alltrim(title), top_row);
    WindowGuard win(
        _rozwin(-2, 1, 0, maxrow() - 2, maxcol(), titled_above ? "" : g.title, Value(32)));
    // The number of the current row, from 1, shared by the browse that moves it and the column
    // blocks that read it. The array itself only supplies the number of rows; their texts come
    // from the blocks.
    auto index = std::make_shared<int>(1);
    Array rows(n);
    auto b = array_browse(3, 2, maxrow() - 4, maxcol() - 2, Value::array(rows), index);
    b->head_sep = "\xC4\xC2\xC4";
    b->col_sep = " \xB3 ";
    b->colour_spec = term::k_set_kolor(0, Value(32), 1) + "," + term::k_set_kolor(0, Value(32), 3);
    if (g.report) {
        b->add_column(tbcolumn("Poz.", [&g, index]() -> Value {
            int p = (*g.positions)[*index - 1];
            return Value(p > 0 ? padl(std::to_string(p), 4) : std::string("    "));
        }));
    }
    auto cap = tbcolumn("Kolumna", [&g, index]() -> Value {
        return Value(padr(screen_form(g.captions[*index - 1]), 40));
    });
    b->add_column(cap);
    // The condition is looked up at each drawing, so after a change redrawing the row is enough.
    b->add_column(tbcolumn("Warunek", [&s, index]() -> Value {
        Condition* c = find_condition(s, *index);
        return Value(padr(c ? condition_text(*c) : std::string(), 30));
    }));
    auto show_order = [&] {
        std::string name = s.order >= 1 && s.order <= static_cast<int>(g.order_names.size())
                               ? g.order_names[s.order - 1]
                               : std::string();
        daj_wzorzec(Value(), Value("Porza`dek: " + name));
    };
    for (;;) {
        dbstabilize(*b);
        show_order();
        int k = wait_key();
        // Movement keys are used up here; for the others the index already names the column to act
        // on.
        if (list_move(k, *b)) continue;
        int col = *index;
        switch (k) {
            case K_ESC:
                daj_wzorzec(Value(), Value(""));
                return false;
            case K_CTRL_W:
            case -9:  // F10
                daj_wzorzec(Value(), Value(""));
                return true;
            case K_ENTER:
                edit_condition(g, col, s);
                b->refresh_current();
                break;
            case K_DEL:
                s.conditions.erase(
                    std::remove_if(s.conditions.begin(), s.conditions.end(),
                                   [col](const Condition& c) { return c.column == col; }),
                    s.conditions.end());
                b->refresh_current();
                break;
            case -4: {  // F5
                // Besides there being nothing to choose, an empty list would give the clamp below
                // an upper bound under its lower one.
                if (g.order_names.empty()) break;
                MenuOptions o;
                o.title = "Porza`dek";
                // A stored order may not fit the present list: with three orders 0 starts on the
                // first and 9 on the third. Esc keeps the stored number.
                o.current = std::clamp(s.order, 1, static_cast<int>(g.order_names.size()));
                int c = menu(g.order_names, o);
                if (c > 0) s.order = c;
                break;
            }
            case -3:  // F4
                if (g.range_key) g.range_key();
                break;
            case -5:  // F6
                if (g.list_key) {
                    g.list_key();
                    b->refresh_all();
                }
                break;
            case -6:  // F7
            case -7:  // F8
            {
                size_t i = k == -6 ? 0 : 1;
                // The blocks are a list separate from the captions, so the key is checked against
                // the blocks' own length.
                if (i < g.extra_blocks.size()) expr::eval_block(g.extra_blocks[i]);
                break;
            }
            case ' ':
                if (g.report && g.positions) {
                    auto& pos = *g.positions;
                    if (pos[col - 1] > 0) {
                        pos[col - 1] = 0;
                    } else {
                        // A column switched on goes last: {1, 0, 2} becomes {1, 3, 2}. Switching
                        // one off can shift the numbers of others, hence the renumbering and the
                        // redraw of all rows.
                        pos[col - 1] = *std::max_element(pos.begin(), pos.end()) + 1;
                    }
                    renumber(pos);
                    b->refresh_all();
                }
                break;
            default:
                break;
        }
    }
}

}  // namespace platform::tk
