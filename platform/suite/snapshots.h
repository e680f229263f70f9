// Maintenance of the monthly stock snapshots (tables ST<yyyymm> in the STAN2DZ folder of the
// enterprise's data folder).
#pragma once

#include <string_view>

#include "platform/core/dates.h"

namespace platform::suite {

// REIND_STDZ(lPack, .F., cFile, cFile): reorganises one snapshot table of the enterprise of
// the run: opened exclusively, with pack its deleted records are removed, and every order of
// its index is built again. False (with an event-log line) when the table cannot be opened
// exclusively or the name is not a plain file name.
bool reind_stdz(bool pack, std::string_view file);

// A snapshot dated data_st (the stock at the end of the day before it) of every card and lot of
// the enterprise's stock register as the open STAN_MAG holds it now, written as the month's
// new table ST<yyyymm> of STAN2DZ. For a folder whose stock was put on the cards without
// documents (the demo), so that the stock on a later date is known. False, with nothing
// written, when STAN_MAG is not open or the month's table exists already.
bool write_stock_snapshot(Date data_st);

}  // namespace platform::suite
