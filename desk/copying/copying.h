// Copying into the document under edit from stored documents (the choice of the source is
// documents::switch_): the lines of an offer or order, of deliveries, of a purchase document and
// the goods below their stock levels for a supplier order.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace documents {

// WPISZ_OFERTE(cOdn, cDok, cNr, nStatus) copies the lines of the chosen offer (1) or order (2)
// into TYMCZAS, priced, checked and valued for the edited document, or those of a purchase order
// (4) as they stand.
// DOKI2DOST(cList) the lines of the chosen documents ("!" + reference each) one after the other
// onto a delivery (DOK2DOST one document: priced and checked like an offer, without order links
// or additional data); false, told, when nothing was copied.
void wpisz_oferte(const platform::Value& odnosnik, const platform::Value& dokument,
                  const platform::Value& nr_dowodu, int status);
bool doki2dost(const std::string& list);
bool dok2dost(const std::string& odnosnik, const std::string& dokument,
              const std::string& nr_dowodu);
// TOW_KONTR1(cKontr, nMinMax): a line in TYMCZAS for every goods card of the supplier cKontr
// whose stock is below its minimum (1) or maximum (otherwise) level, ordered up to the maximum
// at DAJ_CEN_ZAK() (the card's price without price history, else its last lot's); the totals
// redrawn. True.
bool tow_kontr1(const std::string& kontrahent, int min_max);
double daj_cen_zak();

// WPISZ_PZTKE(m_odn, m_dok, m_nr, @czy_jest_rec, _status): the items of the chosen purchase
// document (or internal receipt, _status 5) copied into TYMCZAS with their stock checks;
// czy_jest_rec set when a copied item is a recipe product realised on internal issue. Each item
// is checked against its purchase price's lot (cut to what is there under stock control) and
// taken off stock; an item that cannot be had is left out. True when the document was read.
bool wpisz_pztke(const platform::Value& odnosnik, const platform::Value& dokument,
                 const platform::Value& nr_dowodu, bool& czy_jest_rec,
                 const platform::Value& status = {});

}  // namespace documents
