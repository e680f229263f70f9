// Maintenance of the monthly stock snapshots (tables ST<yyyymm> in the STAN2DZ folder of the
// enterprise's data folder).
#pragma once

#include <string_view>

namespace platform::suite {

// REIND_STDZ(lPack, .F., cFile, cFile): reorganises one snapshot table of the enterprise of
// the run: opened exclusively, with pack its deleted records are removed, and every order of
// its index is built again. False (with an event-log line) when the table cannot be opened
// exclusively or the name is not a plain file name.
bool reind_stdz(bool pack, std::string_view file);

}  // namespace platform::suite
