// DAJ_PLIKIM: the brewery exchange's file picker (see file_picker.cpp).
#pragma once

#include <string>

#include "platform/core/value.h"

namespace exchange::brewery {

// DAJ_PLIKIM(sciezka, @cnazwa, cExt): a file of the folder (extension cExt, "*" when it is no
// text) chosen and confirmed: true with its name in cnazwa; false with cnazwa empty.
bool daj_plikim(const std::string& sciezka, std::string& cnazwa, const platform::Value& cExt = {});

}  // namespace exchange::brewery
