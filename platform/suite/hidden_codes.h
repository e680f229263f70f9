// Hidden short codes of goods: a code that begins with "XXX", kept among a goods item's
// additional codes (KODYKRES) and never printed; the goods list finds the goods item by it.
#pragma once

#include <string>

namespace platform::suite {

// ZUX_UKRYTY(cCode, lFlag): the goods code of the branch that carries the hidden short code
// (the first in code order when several do); cCode itself when none does, so that whatever is
// shown or sought names what was typed. lFlag is accepted and not used.
std::string zux_ukryty(const std::string& code, bool flag);

}  // namespace platform::suite
