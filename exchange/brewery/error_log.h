// The brewery exchange's entries in the suite's exchange error log, and the closing step of the
// exchange's order runs.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace exchange::brewery {

// The text and detail of an error number of the brewery exchange ("" for a number it does
// not know).
std::string kp_error_text(int nErr, std::string& detail);
// KP_ZAPERR(nErr, cBladOpis): one line of the error in the exchange error log: the error's
// text and cBladOpis, or the error's own detail when cBladOpis is no text. False when the log
// cannot be written.
bool kp_zaperr(int nErr, const platform::Value& cBladOpis = {});
// KP_ST_ZAMK(): true; nothing else.
bool kp_st_zamk();

}  // namespace exchange::brewery
