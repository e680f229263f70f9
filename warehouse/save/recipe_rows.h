// Keys shared by the routines of the recipe work table TYM_REC of a warehouse document.
#pragma once

#include <cstdint>
#include <string>

namespace warehouse::recipe_rows {

// The key of an item of TYMCZAS in TYM_REC: its record number right-aligned in five.
std::string item_key(uint32_t recno);
// The STAN_MAG order 4 key of the goods card of material in warehouse magazyn.
std::string card_key(const std::string& material, double magazyn);

}  // namespace warehouse::recipe_rows
