// Column layouts of printed tables: a window of one field per column, either the column widths
// (two digits each, stored as " 5_40_ 0_..." three characters a column) or the column captions
// (stored joined with "|"), with F3 putting the table's defaults back. The packaging tables use
// four of them (the document's packaging table and the counterparty balance table, widths and
// captions); the stocktaking differences report uses a width window of its own.
#pragma once

#include <string>
#include <vector>

#include "platform/core/value.h"

namespace packaging {

struct ColumnScreen {
    std::string title;
    int top = 4, left = 23, bottom = -1, right = 57;  // bottom -1: row 5 + columns + 1
    int label_col = 28;
    std::vector<std::string> labels;  // one per column, backtick form
    bool captions = false;            // false: widths
    std::string defaults;             // the default list of the table
    std::string f3_help;              // the F3 entry of the key-help line
    std::string question;             // asked before F3 resets when p_query > 1
    std::string done;                 // said after an F3 reset
};

// Runs the window over the list (by reference). Left with any key but Esc the list is
// rebuilt from the fields (even unchanged) and the result is true; with Esc the list stays
// and the result is false. The key-help line, the colour set, the display-pass state and the
// F3 binding in force before come back, and the keyboard buffer is emptied.
bool run_column_screen(const ColumnScreen& screen, platform::Value& list);

// The F3 reset of a window: after the question (when p_query > 1) every work value takes its
// default and all are drawn again at row wiersz + k, column kolumna + were[k]; then the report.
bool reset_columns(const ColumnScreen& screen, int opcja, int wiersz, int kolumna,
                   const platform::Value& were, const std::vector<platform::Value*>& values);

// The work value of column k (1-based) of a list: a width as a number (0 when the list is too
// short or holds no number there), or a caption in screen form padded to 40 characters.
platform::Value width_of(const std::string& list, int k);
platform::Value caption_of(const std::string& list, int k);

// DAJ_DOM_1 .. DAJ_DOM_4: the default lists of the document packaging table (widths,
// captions) and of the counterparty balance table (widths, captions).
std::string daj_dom_1();
std::string daj_dom_2();
std::string daj_dom_3();
std::string daj_dom_4();

// KOL_OP_SZER, KOL_OP_NAZWY, KOL_KO_SZER, KOL_KO_NAZWY: the four windows.
bool kol_op_szer(platform::Value& szer_kol);
bool kol_op_nazwy(platform::Value& nazwy_kol);
bool kol_ko_szer(platform::Value& szer_kol);
bool kol_ko_nazwy(platform::Value& nazwy_kol);

}  // namespace packaging
