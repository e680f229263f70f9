// What the selection generator (GEN) and the report generator (GENERUJ) share: column
// definitions read from their strings, the operator's conditions over the columns, the screen on
// which the operator sets them, and the settings kept per generator in a memory file.
//
// A column definition, read left to right: a visibility digit ("1" shown, "0" offered hidden),
// a type letter (c character, n numeric, d date, l logical, s a one-letter code explained by
// list N of the private `T_Glob`), the width (for n two characters of width and one of
// decimals, a blank for none; for s the list number; otherwise the width in up to three
// characters), an optional picture (bare or in double quotes) or a call (told by its
// parenthesis, evaluated at each row) that gives the picture (a text of picture characters) or
// else the text shown in place of the value, ";", the picker call the operator may open on the
// column (evaluated by name), and an optional closing flag "$" or "@". Examples: "1c13
// ;daj_view_mat(
// "", 1 )", "1n132;$", "1n3  ;wyb_mag ("wybor")$", "1s1", "1l1".
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace platform::tk {

struct ColumnDef {
    bool visible = true;
    char type = 'c';
    int width = 0;
    int decimals = 0;
    int list = 0;         // type s: the T_Glob list
    std::string picture;  // may be empty; written in double quotes or bare
    std::string shown;    // a call giving the picture, or the text shown in place of the value
    std::string picker;   // expression run for F2 on a condition value; empty: none
    char flag = 0;        // '$', '@' or 0
};

// Reads a definition string; anything unreadable gives a character column of width 10.
ColumnDef parse_column_def(std::string_view def);

// A condition over one column. Relations: "=" (texts: begins with), "<>", "<", "<=", ">", ">=",
// "$" (contains, letter case ignored), "@" (one of the values listed with commas).
struct Condition {
    int column = 0;  // 1-based index into the catalogue
    std::string op;
    std::string value;  // as typed (a code letter for s columns, T or N for logicals)
};

// Whether the value of a column satisfies the condition.
bool condition_holds(const ColumnDef& def, const Value& v, const Condition& c);
// The text of the condition as the screen shows it ("= KOWAL").
std::string condition_text(const Condition& c);

// Entries of list n of the private T_Glob (code letter first, then the label); empty when none.
std::vector<std::string> glob_list(int n);
// A column's value as the report prints it, fitted to width. Under a picture that inserts its
// literals ("@R 99-999") a text that already holds them in their places ("31-000" beside the
// "31000" the picture is for) is printed as it stands, not given them a second time.
std::string format_cell(const ColumnDef& def, const Value& v, int width);
// The width a column's picture prints: its template, without the functions before it ("@R ").
int picture_width(std::string_view picture);

// Settings of a generator kept between runs in a memory file named after the generator and the
// caller's `extension` (".ZMV" ...) in report_folder(): the conditions, the chosen order and, for
// reports, the column-order string. An extension that is not a dot and up to three letters or
// digits is refused (nothing is read or written).
struct GenSettings {
    std::vector<Condition> conditions;
    int order = 1;
    std::string columns;  // report column-order string; empty: the caller's
};
std::string settings_path(std::string_view generator, std::string_view extension);
GenSettings load_settings(std::string_view generator, std::string_view extension);
bool save_settings(std::string_view generator, std::string_view extension, const GenSettings& s);
// The caller's variables kept with a generator's settings: of the names given (a list of texts)
// those the caller has declared. restore_kept puts the values kept beside the settings back into
// them; store_kept keeps their values there again (after save_settings, which rewrites the file).
std::vector<std::string> kept_names_of(const Value& names);
void restore_kept(std::string_view generator, std::string_view extension,
                  const std::vector<std::string>& names);
void store_kept(std::string_view generator, std::string_view extension,
                const std::vector<std::string>& names);

// The generators' screen: one row per catalogue column with its caption, condition and (for
// reports) its position. Keys: Enter sets a condition (relation, then the value: F2 opens the
// column's picker; code and logical columns choose from a list), Del removes it, F5 chooses the
// order, F6 runs `list_key` (the selection generator's list of records), Space switches a
// column in or out of the report (reports only), F4 runs `range_key` (the selection generator's
// range), F7/F8 the extra buttons, F10 or Ctrl+W runs,
// Esc leaves. Returns true for a run.
struct GenScreen {
    std::string title;
    std::vector<ColumnDef> defs;
    std::vector<std::string> captions;
    std::vector<std::string> order_names;
    bool report = false;
    std::vector<int>* positions = nullptr;  // reports: per column 0 or its position
    std::function<void()> list_key;
    std::function<void()> range_key;  // F4: the range of the run (selection generator)
    std::vector<std::string> extra_captions;
    std::vector<Value> extra_blocks;
};
bool run_gen_screen(const GenScreen& screen, GenSettings& settings);

// Catalogue arrays handed by the callers.
std::vector<ColumnDef> defs_of(const Value& defs);
std::vector<std::string> texts_of(const Value& texts);
// Evaluates element i (0-based) of an array of blocks (nil when there is none), with a value
// variable and the column number i + 1 as its two arguments.
Value eval_element(const Value& blocks, size_t i);

}  // namespace platform::tk
