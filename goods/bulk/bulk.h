// Bulk changes of goods cards through the selection generator: the VAT-rate change and the
// JPK_V7 delivery mark (GTU). The operator chooses card records of the current enterprise and
// branch by conditions, by marking them or all at once; after a yes the whole STAN_MAG table
// is locked and every chosen card is written in one record write (its prices and rate
// together), so a run stopped part-way leaves each card either changed or not, and running it
// again finishes the job. The lock is released on every path.
#pragma once

#include "platform/core/value.h"

namespace goods::bulk {

// ZM_STVAT(): the bulk VAT-rate change (operator level 5). Always true.
bool zm_stvat();
// GEN_TOW_GTU(): the bulk delivery-mark assignment. Always true.
bool gen_tow_gtu();

// The condition columns of the goods selection: PRZYGOTUJ(@wartosci, @typy, @naglowki) appends
// the value blocks, definition strings and captions (40, or 41 without price history).
bool przygotuj(platform::Value& wartosci, platform::Value& typy, platform::Value& naglowki);
// ZROB_DANE(): the derived values of the current card for the condition columns (_jm, _vat and
// the net, gross and marked-up sale prices). True.
bool zrob_dane();
// LISTA_VAT(): the rate picker of the rate condition; the chosen rate's description, "" after
// Esc.
std::string lista_vat();
// DAJSTVAT(): the F2 list of the column "Stawka podatku VAT" of the goods selection generators
// that take the standard goods columns; the chosen rate's description, 10 blanks after Esc.
std::string dajstvat();

// The callbacks of the two runs, over the current STAN_MAG record and the run's private
// variables (st_VAT_2 or _oz_tow_gtu, nIleZm).
bool przed_wyk();
bool zmien_stawke();
bool po_wyk();
bool przed_ozn(platform::Value& oz_tow_gtu);
bool przyp_ozn();
bool po_ozn();

}  // namespace goods::bulk
