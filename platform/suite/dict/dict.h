// Pickers and dictionaries of the suite: warehouses, document kinds, VAT rates, payment forms,
// event descriptions, tax-obligation dates and periods, print formats, JPK markings and the
// names of finance-accounting operations.
//
// The pickers work on the shared tables of the enterprise and branch of the run (p_przds,
// p_zkld); a table they open for the call is closed again, one that was open keeps its order
// and record unless the routine says it leaves the table on the chosen record.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace platform::suite {

// ---- Warehouses (ID_MAGAZ) ------------------------------------------------------------------

// WYB_MAG("wybor"): the warehouses of the branch in a pick list; the chosen warehouse's number,
// -1 on Esc or when none is defined (with a message). WYB_MAG("edycja"): the same list with
// each warehouse's address, Enter editing the name and address of one; -1.
int wyb_mag(std::string_view mode = "wybor");
// WYB_MAG("oznacz"): the warehouses the operator marks in the dictionary (within the filter in
// force on ID_MAGAZ), each STR(n, 3) followed by "|"; "wszystkie" when none is marked or the
// marking is left with Esc (given_up, when given, tells the two apart). The warehouses that
// `marked` holds in that form stand marked when the dictionary opens.
std::string wyb_mag_oznacz(bool* given_up = nullptr, std::string_view marked = {});
// The branch's first warehouse in the dictionary's order; -1 when it has none or the dictionary
// cannot be opened.
int first_warehouse();
// SLOW_MAG(-1): the warehouse number chosen from the dictionary; the argument on Esc.
int slow_mag(int when_none = -1);
// OK_MAGAZYN(@n[, -1]): true when n names a warehouse of the branch; otherwise the operator is
// told so (unless quiet) and the result is false.
bool ok_magazyn(int n, bool quiet = false);
// DAJ_MAG_OP(): the warehouses the operator may work in, each as STR(n, 3) followed by "|";
// "" when the operator is not restricted.
std::string daj_mag_op();
// FILT_MEM(): the memory file (full name) of the goods list's saved filter settings, one per
// enterprise, branch and operator, in the enterprise's settings folder.
std::string filt_mem();

// ---- Document kinds (DOKUMENT) --------------------------------------------------------------

// DAJ_DOKUM(nRow, nCol, lFlag1, lFlag2, cSymbol, ..., lSeveral (9th)): the kinds of the
// current table (DOKUMENT or its work copy) that its filter lets through, in a pick list at
// row, col (-1: centred). One kind: the chosen symbol (the table left on it), "???" on Esc.
// Several: the kinds of cSymbol (4-character entries, a mark and the symbol) marked at the start,
// Space or Enter marks, Ctrl+W accepts; a text of 4-character entries, "|" followed by the
// symbol, "" when nothing was marked or on Esc.
// given_up, when given, tells Esc from a choice.
std::string daj_dokum(int row, int col, std::string_view current, bool several = false,
                      bool* given_up = nullptr);
// FILTR_TYP(cType, @bCond): a condition block on a DOKUMENT record that accepts the kinds of
// a two-letter type; false for a type that is not supported.
bool filtr_typ(std::string_view type, Value& condition);

// ---- VAT rates ------------------------------------------------------------------------------

// ASTAWKIBROWSE(cSymbol): the rate picker over the rates in force; the chosen symbol, " " on
// Esc.
std::string astawkibrowse(std::string_view current = {});
// DOBRY_VAT(@cSymbol, lEdit, lCheck[, lSecond]): with lCheck true or left out, the check of
// a rate field (true for a rate in force, otherwise a message); with lCheck false the picker,
// which puts the chosen symbol into symbol and is true when one was chosen. lEdit (a record
// being changed, not a new one) changes neither: a new goods card takes its rate the same way.
bool dobry_vat(Value& symbol, bool edit, const Value& check, bool second = false);
// The symbol of the rate in force whose symbol or description was typed into a rate field
// ("8%", "8 %", "T"); empty when none is.
std::string vat_symbol_of_text(std::string_view typed);

// ---- Payment forms --------------------------------------------------------------------------

// The payment forms the suite offers.
const std::vector<std::string>& payment_forms();
// Whether a document's payment form is cash: a form beginning "Gotówka" (in the program's
// backtick notation, in the data code page, or typed without the Polish letter), or no form at
// all, which the counter takes as cash.
bool cash_form(std::string_view forma);
// _FORMA_PL(...): the payment-form list for the field being edited: the chosen form goes into
// the active field (F8 of the payment-form fields); the chosen form, "" on Esc.
std::string _forma_pl();
// The payment-form list itself, on the form given: the chosen form in the Polish letters of the
// data code page (as it is stored and shown), nothing on Esc.
std::optional<std::string> pick_forma_pl(const std::string& current);

// ---- Event descriptions (OPIS) --------------------------------------------------------------

// JAKI_OPIS(cCurrent[, t, l, b, r]): the description picker over the OPIS table of the
// branch, with a last line for typing another one; the chosen description, the current one
// on Esc or when the dictionary holds none.
std::string jaki_opis(const std::string& current, int top = -1, int left = -1, int bottom = -1,
                      int right = -1);
// DAJ_SZCZ(): the detailed description of the osp_ settings (osp_szcz), trimmed.
std::string daj_szcz();
// F_TOOLS("ksiega"): the book's description dictionary; the chosen description goes into
// m_opis. False when nothing was chosen.
bool f_tools(std::string_view which);
// M_OPIS(): the check of a business-event description field (the field being read, or m_opis
// outside a read): it takes letters, digits and the other printable characters, the Polish
// letters in the data's standard (p_pol) among them, and refuses with a message a control
// character or a letter of another alphabet, which the exported files could not carry in their
// Polish standard.
bool m_opis();

// ---- Tax-obligation dates and periods -------------------------------------------------------

// DAJDATOBOW(cKind, p_obowiaz, aDates[, @cMessage]): the proposed tax-obligation date from
// three dates (delivery or issue date, delivery date or payment term, issue date):
//   rule 1 (default): the first date; 2: the earlier of the first and the third;
//   3: the second date; 4: the earlier of the second and the third; 5: the third date.
// An empty date in the chosen place gives way to the first date that is set; message receives
// a text for the operator when no date is set at all.
Date dajdatobow(std::string_view kind, int rule, const Value& dates, std::string* message);
// INPUTDATAO("s", oGet, aDates): the operator picks the obligation date among the dates;
// the chosen date goes into the edit field. True when one was chosen.
bool inputdatao(std::string_view kind, const Value& get, const Value& dates);
// CZY_MOZNA(nYear, nMonth[, lKom]): true while the VAT register month still takes entries
// (its SUMY_VAT record is not closed); with kom the refusal is shown.
bool czy_mozna(int year, int month, bool kom = true);
// WYB_OKRESU(row, col, @xMonth, NIL, NIL, lYearNotJan): the month picker; the chosen month
// goes into month as "YYYYMM" (as the first day of the month when month holds a date).
// True when a month was chosen.
bool wyb_okresu(int row, int col, Value& month, bool year_not_january = false);

// ---- Print formats, JPK markings ------------------------------------------------------------

// FORM_DOM(nWhich, cCode, NIL, NIL, .T.): the branch's print formats (POZ_FAKT) in a pick list,
// cCode preselected; true with poz_fakt left on the chosen format.
bool form_dom(int which, std::string_view code);
// JPK_OZ_VSP(@gtu, @procedures, @doc_marks, NIL, dObow, @ksef) / JPK_OZ_VZAK(@doc_marks,
// @procedures, NIL, dObow, @ksef): the window in which the operator marks a sales (purchase)
// document for the JPK register; the marks are texts of codes each followed by "|". False after
// Esc (the marks then as they were).
bool jpk_oz_vsp(Value& gtu, Value& procedures, Value& doc_marks, Value& ksef);
bool jpk_oz_vzak(Value& doc_marks, Value& procedures, Value& ksef);

// ---- Finance-accounting names ---------------------------------------------------------------

// NAZWAOPERACJI(cOp): "Sprzedaz`", "Zakup", "Wewne`trzne" for "s", "z", "w"; "" otherwise.
std::string nazwaoperacji(std::string_view op);
// DAJNKWOTY(cOp, nKind): the name of an amount kind of an operation; "" for an unknown one.
std::string dajnkwoty(std::string_view op, int kind);

}  // namespace platform::suite
