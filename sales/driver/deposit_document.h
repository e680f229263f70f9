// The deposit document linked to a sales document, as its printout describes it.
#pragma once

#include <string>

namespace sales {

// DAJDKAUC(): the description of the deposit document linked to the printed one ("" none).
std::string dajdkauc();

}  // namespace sales
