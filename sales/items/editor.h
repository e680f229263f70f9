// The state of one run of the item editor's key loop, shared by the files that hold its key
// cases (one file per group of keys), and the small helpers they all use. Internal to
// sales/items.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/seam.h"
#include "platform/core/value.h"
#include "platform/db/workarea.h"
#include "platform/toolkit/tbrowse.h"

namespace sales::items {

using platform::Value;

struct Editor {
    platform::tk::TBrowsePtr przeglad;
    int key = 0;
    int ten_klawisz = 9999;
    bool wejscie = false;
    bool nowa_poz = false;
    bool lPrzesuwaj = false;
    bool co_poczac = true;
    bool we_zal_1 = false;
    int kol_paliwa = 11, kol_dost = 11;
    Value co_wz2fakt;
    Value ost_ddost;
    bool lFiltKontr = false;
    Value m_odnosnik, m_dokument, m_nr_dowodu;
    bool leave = false;  // the loop ends after this pass
    // The navigation found no line below the last one: the browse stands past the end.
    bool past_end = false;
    bool restart = false;  // the pass starts again without a key
};

// What a key case did.
enum class Case { NotMine, Loop };

// The editor state by name (the driver's and the editor's memory variables).
bool flag(std::string_view name);
double num(std::string_view name);
std::string text(std::string_view name);
void set(std::string_view name, Value v);
// A mirror document: the caller handed an array aLustrzane.
bool mirror();
// The document's kind _faktura.
int kind();
// MOJ_EOF(): the number of lines.
int lines();
// The lines that carry goods (a blank line waiting for its goods is not one).
int goods_lines();
// The lines of the order chosen in the editor (e.m_odnosnik ...) copied onto the document, the
// order already added to the document's sources: when none of its lines came over the sources
// are put back as they were (the save links every listed order, its reservations and its
// realisation).
void copy_order_lines(Editor& e, const std::string& sources);
// The work table of the document and its current line.
platform::db::WorkArea& tymczas();
void select_tymczas();
// The current line's goods code is not empty.
bool has_goods();
// zn_Mat, zn_Mag, nCena := NIL.
void forget_goods();
// The current line's values into tab_fast before it is valued again.
void record_line();
// OS_PANSTWO is a non-empty text: the document follows the OSS procedure.
bool oss();
// The kind of totals of the document: "sp_kor", "sp_sn" or "sp".
std::string totals_kind();
// The operator's right (SPR_UPRAW with the operation's name); a refusal names the operation.
bool right_granted(const char* code, const char* operation);
// Moves the browse cursor to column 2 (goods), remembering the column in num_pol.
void to_goods_column(platform::tk::TBrowse& b);
// The line editor's Down or PgDn carried into the next pass; else GDZIE_ when asked.
void after_line_edit(Editor& e);

// The key cases, by the groups of keys they serve.
Case line_keys(Editor& e);      // Ctrl+Z, panning, new line, Enter, Alt+W
Case header_keys_1(Editor& e);  // Ctrl+F2, Shift+F7, F2 related documents, F3 register
Case value_keys_1(Editor& e);   // F2 OSS rate, F2 tax waiver
Case header_key_f4(Editor& e);  // F4
Case value_keys_2(Editor& e);   // F7, F8
Case header_keys_2(Editor& e);  // F3 ledger column, F6, F10
Case copy_keys(Editor& e);      // F9, Ctrl+F9, Shift+F9, Alt+F11, Alt+F9
Case header_key_ctrl_t(Editor& e);
Case document_keys(Editor& e);     // Alt+F7, Ctrl+F8, Alt+F8, Ctrl+F5, Alt+F5, Alt+F4
Case typed_and_del(Editor& e);     // a digit or letter, Del
Case order_keys_1(Editor& e);      // Ctrl+F3, Ctrl+F4
Case line_data_keys_1(Editor& e);  // Ctrl+N, Ctrl+Y, Ctrl+F7
Case ins_key(Editor& e);           // Ins
Case line_data_keys_2(Editor& e);  // Tab, Backspace, Alt+H
Case ctrl_p(Editor& e);            // Ctrl+P: correction line or alphabetical order
Case correction_line(Editor& e);   // Ctrl+P on a quantity correction
Case line_data_keys_3(Editor& e);  // Ctrl+Q, Alt+T, Ctrl+F6
Case end_keys(Editor& e);          // Esc, Ctrl+W, window closing
void no_case(Editor& e);           // end-of-table and empty-table handling

// The steps before each key: scanner first pass and order question (before the key read), the
// scanned code and the header re-edit (after the navigation).
bool start_steps(Editor& e);
bool scan_and_header(Editor& e);
// F6 and the header re-edit on request: the header editor of the document's kind.
void header_again(Editor& e);

// The driver's save, reached through a seam so that tests can watch what it is given.
extern platform::Seam<bool(const std::string&, bool, const Value&)> save_document;

// The module's memory of copied delivery-note lines and whether repeated lines are summed.
Value& tab_tymczas();
bool& czy_sum();

}  // namespace sales::items
