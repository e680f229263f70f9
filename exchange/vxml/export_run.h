// The suite-XML export run over a selection of documents and its selection table.
#pragma once

#include "platform/core/value.h"

namespace exchange {

// VXML_EXP(): the operator's selection of the branch's exportable documents written into one
// suite-XML file. True when it reached the generator or found no documents.
bool vxml_exp();

// PRZYG_TAB(@wartosci, @typy, @naglowki): the three lists filled with the selection table's
// columns over the current NAGLOWEK header and KONTRAHE customer: 37 fixed ones and, after the
// twelfth, one per additional header field of the document formats (fx_ilosc visible to the
// call). Always true.
bool przyg_tab_vxml(platform::Value& wartosci, platform::Value& typy, platform::Value& naglowki);

}  // namespace exchange
