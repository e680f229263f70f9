// The columns of the stocktaking differences report: their widths, kept in sp_roz_inw as twelve
// groups of three characters (" 7_13_ 0_..."), edited in the window "Kolumny zestawienia".
#pragma once

#include <vector>

#include "platform/core/value.h"

namespace stock {

// The default widths of the twelve columns.
inline constexpr const char* kRozInwDefault = " 7_13_ 0_ 0_ 0_13_13_13_13_13_13_13_";

// ROZ_DEF_KOL(@kol_roz_inw): the window; true and the new 36-character setting when left with
// any key but Esc, false and the setting unchanged after Esc.
bool roz_def_kol(platform::Value& kol_roz_inw);

// A_LEN_KOL(@TabKol): the widths of sp_roz_inw (the default setting when it is empty or its
// length is not a multiple of 3); true when at least one column is printed.
bool a_len_kol(std::vector<int>& TabKol);

}  // namespace stock
