// The columns of an order's lines that the items window shows.
#pragma once

#include <string>

namespace orders {

// NAZWA_TOWARU(): the goods name of the stock card of the current POZYCJE line, for the screen;
// blank when the card is missing. STAN_MAG keeps its order and record.
std::string nazwa_towaru();
// DAJ_REZ_POZ(): the reserved quantity of the current POZYCJE line as text (ZAMOW in its
// current order); blanks of its width when ZAMOW is closed or the line holds no record.
std::string daj_rez_poz();

}  // namespace orders
