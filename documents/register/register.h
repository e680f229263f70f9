// The document register: the browse of every current document of the enterprise and branch
// over NAGLOWEK with the items of the highlighted document below it, its navigation that steps
// over documents failing the record condition, the items window (also used by other browses of
// documents), new documents of every kind, editing, printing and the unpaid documents of a
// customer.
#pragma once

#include <string>
#include <vector>

#include "platform/core/value.h"

namespace documents {

// ---- Navigation over NAGLOWEK ----------------------------------------------------------------
// The record condition of the register (warunki): a block without arguments giving a logical,
// evaluated on the current record; nil until the register first runs. Every navigation routine
// below evaluates it.
void set_warunki(const platform::Value& block);
const platform::Value& warunki();
// FBLOK(st_war): the current document is current (aktualny) with status 0 and, when st_war is a
// non-empty text, its key part under the current order begins with st_war.
bool fblok(const platform::Value& st_war);
// O_DBGOTOP / O_DBGOBOTTOM: the first / last record passing the condition, or end of file.
void o_dbgotop();
void o_dbgobottom();
// O_DBSKIP(k, czy_browse): moves over k records passing the condition (signed); returns the
// number moved. With czy_browse a walk that ran off the end comes back to the last match.
long o_dbskip(const platform::Value& k = {}, const platform::Value& czy_browse = {});
// O_DBSEEK(klucz, soft): seek of a key prefix in the current order, passing over records that
// fail the condition.
bool o_dbseek(const platform::Value& klucz, const platform::Value& soft = {});
// SCPY_ZALOZ / SCPY_ZDEJM: lay / remove the enterprise-and-branch scopes on every order of
// NAGLOWEK (the work area's state is kept).
bool scpy_zaloz();
bool scpy_zdejm();

// ---- Items window ----------------------------------------------------------------------------
// INISHPOZ(cOdn, lZamow, lWaluta, nWiersz): the browse of the items of document cOdn in a frame
// nWiersz rows high at the bottom of the screen (10 by default); returns the browse object.
platform::Value inishpoz(const std::string& cOdn, const platform::Value& lZamow = {},
                         const platform::Value& lWaluta = {}, const platform::Value& nWiersz = {});
// FRESHSHPOZ(przeglad, cOdn): shows the document's first items; POZYCJE keeps its position.
bool freshshpoz(const platform::Value& przeglad, const std::string& cOdn);
// What SHPOZ hands back in choose mode (zwrot true on entry).
struct ItemChoice {
    platform::Value zwrot, cMat, nMag, nCena, nCenaZak, IdStOss;
    bool lWaluta = false;
};
// SHPOZ(przeglad, cOdn[, choice]): gives the keyboard to the window until the operator leaves.
bool shpoz(const platform::Value& przeglad, const std::string& cOdn, ItemChoice* choice = nullptr);
// CLOSESHPOZ(przeglad): closes the frame.
bool closeshpoz(const platform::Value& przeglad);
// CENA_POZ / WART_POZ: the price shown for the current item and its value (quantity x price).
double cena_poz(bool lWaluta = false);
double wart_poz(bool lWaluta = false);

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
bool edyc_dok();
// SposobEdycji(@cOdn2): the way the highlighted document is edited (-1, 0, 1 ... 8).
// why (when given) receives, for 0, the reason the document cannot be edited, as the operator
// is told it.
int sposobedycji(std::string& cOdn2, std::string* why = nullptr);

// _DR_DOK(@wylot): prints the highlighted document; wylot true when the customer table could
// not be opened again (the register then ends).
bool _dr_dok(bool& wylot);

// DOKI_ZADL(numer_kontr): the unpaid sale documents of a customer with their items.
bool doki_zadl(const std::string& numer_kontr);
// KOL_NIEZAPL(): {4, 2} for an overdue unpaid settlement (coloured), {5, 2} otherwise.
platform::Value kol_niezapl();

}  // namespace documents
