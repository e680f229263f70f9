// The page of a parameter screen with its own layout: labels anywhere on the page, option,
// yes/no, edit, marking and display-only fields, hot keys bound to a field while it is edited,
// an action after each field, a number of fields that may change while the page is open, and
// free texts (headings, first lines of two-line labels). The screens of the second half of
// the parameter menu describe themselves with it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/value.h"

namespace app::params {

struct PageState;

struct PageField {
    enum class Kind {
        options,  // WYBOR_OP with the option texts
        toggle,   // WYBOR_OP without texts: a logical shown as Tak/Nie
        edit,     // READ_PAR with a picture and a check
        marks,    // ZAZN_OP over the symbols and lines; passed over when there is no symbol
        display,  // the text in `texts` in the highlight colour, no editor
    };
    std::string label;  // backtick form, as stored
    Kind kind = Kind::options;
    platform::Value* value = nullptr;       // the working copy
    platform::Value texts;                  // option texts, marking lines, or the text shown
    platform::Value symbols;                // marking symbols
    std::string picture;                    // edit
    std::function<bool()> check;            // edit: keeps the cursor in the field while false
    int line = 0;                           // screen line; 0: the page's wiersz + field number
    int label_col = -1;                     // -1: the page's label column
    int value_gap = 0;                      // columns between the label's end and the value
    std::function<platform::Value()> f2;    // bound to F2 while the field is edited
    std::function<void(PageState&)> after;  // runs after the field's editor returned
};

// Working copies of parameters by name, and their commit: each copy assigned back to its
// parameter in order, then the whole sp_* set saved.
void load_params(const char* const* names, platform::Value* copies, int n);
void commit_params(const char* const* names, const platform::Value* copies, int n);

// The fields by kind.
PageField choice(std::string label, platform::Value* value, platform::Value texts);
PageField yes_no(std::string label, platform::Value* value);
PageField edit(std::string label, platform::Value* value, std::string picture,
               std::function<bool()> check = {});
PageField marks(std::string label, platform::Value* value, platform::Value texts,
                platform::Value symbols);

// A free text written when the page opens (plain colours of the window).
struct PageText {
    int line = 0, col = 0;
    std::string text;  // backtick form
};

struct Page {
    std::string title;
    int top = 2, left = 3, bottom = -1, right = 77;  // bottom -1: wiersz + fields + 1
    int wiersz = 3;
    int label_col = 5;
    std::vector<PageText> texts;
    std::vector<PageField> fields;
    int il_opcji = -1;  // fields that take part in editing, counted from the first; -1: all
    std::function<void(PageState&)> opened;  // runs once the labels are written
};

// What a field's action may read and change while the page runs.
struct PageState {
    Page* page = nullptr;
    int opcja = 1;
    int il_opcji = 0;
    // The field the loop goes on at once the current one is done (and a display pass it
    // started is over), whatever key ended it; 0: the field the key leads to.
    int next = 0;
    int line_of(int n) const;
    int value_col(int n) const;
    // Writes a text at field n's value column in the highlight colour of set 38.
    void show_value(int n, const std::string& text) const;
    platform::Value were;
};

// Opens the page's window (style -2, colour set 38), writes the texts and the labels, shows
// the key-help line of the parameter screens and runs the field loop from field 1 with a first
// display pass, until INC_OPCJE reports that the operator left. The key-help line and the
// screen beneath come back before it returns; LASTKEY is the key that left. True unless Esc.
bool run_page(Page& page);

// The variables of a memory file by canonical name, read without leaving anything behind:
// publics of the same names keep their values and no new variable stays. Empty when the file
// does not exist or cannot be read.
std::map<std::string, platform::Value> read_memory_file(const std::string& native_path);

// Fields of the current record of the work area under alias, as texts ("" when the area or
// the field is missing).
std::string area_field(const char* alias, const char* field);

// A numeric working copy kept within 1..n (anything else becomes 1).
platform::Value option_in_range(const platform::Value& v, int n);

// Texts through _P, for option lists whose texts hold Polish letters.
platform::Value screen_texts(std::initializer_list<const char*> texts);
platform::Value plain_texts(std::initializer_list<const char*> texts);

}  // namespace app::params
