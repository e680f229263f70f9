// The parties of an imported suite-XML document (buyer, payer, seller) made contractors of the
// enterprise in KONTRAHE: matched to an existing contractor by the import's matching setting, or
// added with the next free code, filled from the party's node.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace exchange {

// FIMP_KONTR(cKontrWezel, @okkontr, @opisbledu, @cNr, @cSkrot, @gr_kontr, lWymagany): the
// contractor of the party node cKontrWezel below the current node. True when the tree was read
// and the reader is back on the current node (or an optional node is absent); okkontr false
// when a new contractor could not be written, or the customer table could not be locked.
bool fimp_kontr(const std::string& cKontrWezel, bool& okkontr, std::string& opisbledu,
                std::string& cNr, std::string& cSkrot, platform::Value& gr_kontr,
                bool lWymagany = true);
// KOJARZ_KONTR(nSposob, cKontrahent, cSkrot, cNazwa, cNIP): an existing contractor of the
// enterprise matched by code and tax number (1), short name and tax number (2) or tax number
// alone (3); nil takes the setting vxml_kojar. KONTRAHE stands on the contractor found; its
// order is the one it had.
bool kojarz_kontr(const platform::Value& nSposob, const std::string& cKontrahent,
                  const std::string& cSkrot, const std::string& cNazwa, const std::string& cNIP);

}  // namespace exchange
