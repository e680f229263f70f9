// The services of the document register that other browses of documents use: the navigation
// over NAGLOWEK that steps over documents failing the record condition, the items window and the
// unpaid documents of a customer. The register itself is desk/register/register.h.
#pragma once

#include <string>
#include <vector>

#include "platform/core/hook.h"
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

// ---- What the document register (desk/register/register.h) lends the browses below it ------
namespace above {
// POK_DUPLIKAT(cOdn) of the register: the duplicate-print information of a document; false when
// a given reference is not found. Installed by the register.
extern platform::Hook<bool(const platform::Value& cOdn)> pok_duplikat;
// JM_ILOSCI(cOdn) of orders/orders.h for the items window of an order: the quantities of the
// document's lines in their units. Installed by orders.
extern platform::Hook<bool(const std::string& cOdn)> jm_ilosci;
}  // namespace above

// ---- Unpaid documents ------------------------------------------------------------------------
// DOKI_ZADL(numer_kontr): the unpaid sale documents of a customer with their items.
bool doki_zadl(const std::string& numer_kontr);
// KOL_NIEZAPL(): {4, 2} for an overdue unpaid settlement (coloured), {5, 2} otherwise.
platform::Value kol_niezapl();

}  // namespace documents
