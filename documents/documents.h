// The document services other areas use (document kinds, returns, lump-sum rates of goods).
// Services not built yet are declared at the end, with their bodies in documents/not_built.cpp.
#pragma once

#include "documents/choose_returns.h"
#include "documents/currency.h"
#include "documents/deletion_options.h"
#include "documents/doc_kinds.h"
#include "documents/kinds_choice.h"
#include "documents/numbering.h"
#include "documents/prices_conversions.h"
#include "documents/register/register.h"
#include "documents/vat_oss.h"
#include "platform/core/hook.h"
#include "platform/core/value.h"

namespace documents {

// DAJ_DOK_OBCEGO(_dok_obcego, _dok_bazowy) / DAJ_NR_OBCEGO(_nr_obcego, _dok_bazowy): the
// symbol and number of the foreign (supplier) document of the current document (NAGLOWEK on
// it): given for a purchase kind of stock effect "3", "4" or "5", those of the mirrored
// purchase for a mirror sale (OBCYLUSTSP("sym"/"nr")), blanks otherwise.
std::string daj_dok_obcego(const std::string& dok_obcego, const std::string& dok_bazowy);
std::string daj_nr_obcego(const std::string& nr_obcego, const std::string& dok_bazowy);
std::string obcylustsp(const std::string& co);
// DAJ_PLATNIK(nCo): the payer's short name (1) or name of the current document, the customer's
// (KONTRAHE standing on it) when it has none. TEXTTOASCII(text): three digits per character.
std::string daj_platnik(double nCo);
std::string texttoascii(const std::string& text);
// Copying into the document under edit. SWITCH(cKontr, @cOdn, @cDok, @cNr, nStatus, s_doki):
// one stored document chosen to copy from: 1 offers, 2 sales orders, 3 purchases, 4 purchase
// orders, 5 internal receipts (s_doki: "?" + reference of each document already copied, refused
// in modes 2 and 4); false, the three blank, when none was chosen. The copying itself is the
// desk's (desk/copying/copying.h), reached through the hooks below.
// TOWWTYM(cMat, nMag, nCena): TYMCZAS holds a line of those goods and warehouse (and price, when
// nCena is a number); found, the work table is left on it.
// TOW2TYMCZ(cMat, nMag, nCenaSp, @cGtu): one unit of the goods on the current TYMCZAS line (a
// blank line filled from the goods card first); the card's GTU mark joins the document's list.
// False, with a message and the line untouched, when the goods have no card in the warehouse.
bool switch_(const platform::Value& kontrahent, platform::Value& odnosnik,
             platform::Value& dokument, platform::Value& nr_dowodu, int status,
             const std::string& s_doki = {});
// POK_ZAM_D(cOdn): the window of the document's items taken from orders, each with its order
// (F2 of the chooser); read only, true.
bool pok_zam_d(const std::string& odnosnik);
bool towwtym(const platform::Value& mat, const platform::Value& mag,
             const platform::Value& cena = {});

// The copying of desk/copying/copying.h as the editors below the desk call it, installed by the
// desk: WPISZ_OFERTE, DOKI2DOST, WPISZ_PZTKE and TOW_KONTR1.
namespace above {
extern platform::Hook<void(const platform::Value& odnosnik, const platform::Value& dokument,
                           const platform::Value& nr_dowodu, int status)>
    wpisz_oferte;
extern platform::Hook<bool(const std::string& list)> doki2dost;
extern platform::Hook<bool(const platform::Value& odnosnik, const platform::Value& dokument,
                           const platform::Value& nr_dowodu, bool& czy_jest_rec,
                           const platform::Value& status)>
    wpisz_pztke;
extern platform::Hook<bool(const std::string& kontrahent, int min_max)> tow_kontr1;
}  // namespace above

}  // namespace documents
