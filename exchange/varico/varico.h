// The Varico-Poznan` export: one document (or each document of a selection run) built as a tree
// in the toolkit's XML tree engine and written through a definition file as the partner's
// fixed-width text file: the ledger variant (book of revenue and expenses, and the VAT register
// of variant 5) and the commercial-books variant.
//
// Variant codes: 3 KPiR, 4 commercial books, 5 commercial books and VAT (two passes, g_przebieg
// 1 and 2). Correction kind nTypDok: 0 ordinary, 1 a return (stock effect "4"), 2 a value
// correction of a listed register kind with vat "1".
//
// Every writer keeps one running result: each record is written only while it is true, and the
// first failure leaves its message in opis. Values are handed to the tree exactly as the writers
// prepare them: dates DDMMYYYY, amounts as numbers of width 12, texts padded to their widths.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace exchange::varico {

// The tree writers of the Varico file: no letters converted, nothing cut or escaped.
bool va_addnode(const std::string& nazwa, std::string& opis);
bool va_addelem(const std::string& nazwa, const platform::Value& wartosc, int dlugosc,
                std::string& opis);
bool va_parentnode(std::string& opis);
// Where the writers stand in the tree, and what a document begun there and left half-built
// is taken back to: the nodes it left open are left and the node it added is removed, so that
// the next document of a run is placed beside the ones written whole.
struct TreeMark {
    int depth = 0;
    size_t items = 0;
};
TreeMark va_mark();
void va_take_back(const TreeMark& mark);
// The documents written into the run's blocks, counted from the level that holds the blocks
// (where the writers stand once they have left the block); the writers' place is kept. 0 when
// every document of the run failed or none was chosen.
size_t va_documents();

// A date as DDMMYYYY (8 blanks for the empty date).
std::string date_text(platform::Date d);
// A VAT rate as the file writes it: "ZWOL" for "B", else the percentage to one decimal with a
// comma, right-aligned in 4 (" 8,0", "23,0").
std::string rate_text(const std::string& symbol);
// A text in the file's letters (var_stpol), trimmed.
std::string converted(const std::string& text);
// A contractor's address: postal code, town, street, house and flat number.
std::string address(const char* alias);
// The contractor's tax number: the domestic form, else the EU form.
std::string tax_number(const char* alias);

// DAJ_PLAT_Z(@kw_plat, @d_plat, @nr_plat): the payment of the current purchase document.
bool daj_plat_z(double& kw_plat, platform::Date& d_plat, std::string& nr_plat);

// The VAT structure (TAX_VAR, with its rates' nodes), the deduction elements (VAR_STRODL) and
// the third line of the ledger (VAR_LIN_3). A return's sums, and its deduction elements, take
// the sign of the header's totals (the document's amount as stored), however its lines are
// stored.
bool tax_var(std::string& opis, int nTypDok, const platform::Value& lNETTO = {});
bool var_strodl(std::string& opis, int nTypDok);
bool var_lin_3(std::string& opis, int nTypDok);

// The operator's windows: the corrected document's number (NR_KORYG), the business event
// (DAJ_ZDGOSP, its window ZD_GOSP and the run's assignments aZdGosp), the customs charges of an
// import (DAJ_IMPORT) and its computation step (OBL_CLO).
bool nr_koryg(std::string& cNrKoryg, int nTypDok);
bool daj_zdgosp(int nTypDok, bool lGenerator);
bool daj_import(double& clo, double& podatek_imp, double& akcyza, double& koszt_manip);
bool obl_clo(double stawka, double podstawa, double& wynik, const std::string& znak, bool nowy);

// The import test and the purchase parts of the ledger's second line.
bool czy_import(std::string& opis);
bool var_l2_zs(const std::string& OperC, std::string& opis, int nTypDok,
               const std::string& NrDokKor);
bool var_l2_i(std::string& opis, int nTypDok);

// The builders of one "Dokument" node: the ledger (NAGL2VAR) and the commercial books
// (NAGL2VARFK, dok_ok telling whether writing the node itself failed).
bool nagl2var(std::string& opis, bool lGenerator, int fmt);
bool nagl2varfk(std::string& opis, bool lGenerator, bool& dok_ok);
// A blank posting group of the commercial books: a "Towary" node of the two accounts (20
// blanks each) and their two amounts (12 blanks each); no document writer calls it.
bool var_przeks(std::string& opis);

// The document's kind: the correction kind of the builders.
bool kind_is_return();
bool kind_is_sales_correction();
bool kind_is_purchase_correction();

}  // namespace exchange::varico
