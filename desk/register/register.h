// The document register: the browse of every current document of the enterprise and branch
// over NAGLOWEK with the items of the highlighted document below it (the items window and the
// navigation of documents/register/register.h), new documents of every kind, editing and
// printing.
#pragma once

#include <string>
#include <vector>

#include "documents/register/register.h"
#include "platform/core/value.h"

namespace tax {
class EditHold;
}  // namespace tax

namespace documents {

// ---- The register ----------------------------------------------------------------------------
// WOREKDOK(): the register; false when the customer table cannot be opened.
bool worekdok();
// ROW_COLOR(): {row colour position, 2} of the current NAGLOWEK record.
platform::Value row_color();
// DAJ_PLATNIKA(): the payer's short name (the header's own short name when the payer is missing).
std::string daj_platnika();
// POK_DUPLIKAT(cOdn): the duplicate-print information of a document; false when a given
// reference is not found.
bool pok_duplikat(const platform::Value& cOdn = {});

// NOWY_DOK(): the menu of new documents of every kind and the chosen editor.
bool nowy_dok();
// DAJ_TAB_DOST(): which of the 24 lines of that menu may be chosen for the highlighted document.
std::vector<bool> daj_tab_dost();
// MOZNA_NOWY(oper): whether the chosen line may be started for the highlighted document.
bool mozna_nowy(int oper);

// EDYC_DOK(): edits the highlighted document in the editor of its kind; false when closed.
// The e-invoice guard's hold, when given, is opened (the document taken back from the e-invoice
// queue and sender) only once every question and check here has let the editor open; the editor
// does not open when it refuses.
bool edyc_dok(tax::EditHold* e_invoice = nullptr);
// SposobEdycji(@cOdn2): the way the highlighted document is edited (-1, 0, 1 ... 8).
// why (when given) receives, for 0, the reason the document cannot be edited, as the operator
// is told it: another station only when its semaphore refused one of the headers; empty when
// there is no reason of its own (the plain "Brak mox`liwos`ci edycji dokumentu.").
int sposobedycji(std::string& cOdn2, std::string* why = nullptr);

// _DR_DOK(@wylot): prints the highlighted document; wylot true when the customer table could
// not be opened again (the register then ends).
bool _dr_dok(bool& wylot);

}  // namespace documents
