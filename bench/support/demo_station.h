// The station a benchmark measures with on a data folder it built: enterprise 0001, branch 1 of
// the demo, as the program starts on it.
#pragma once

#include <string>

#include "platform/suite/folders.h"
#include "platform/suite/operators.h"
#include "platform/suite/params.h"
#include "platform/suite/startup.h"
#include "platform/suite/vat_rates.h"

namespace zel_bench {

// The configuration folder read, enterprise 0001 and branch 1 made current with their program
// parameters, no operator control, the standard VAT rates.
inline void start_demo_station(const std::string& folder) {
    namespace suite = platform::suite;
    suite::_kat_ini(folder);
    suite::set_enterprise_and_branch("0001", "1");
    suite::ini_sp("0001", "1");
    suite::set_no_operator_control();
    suite::load_vat_rates(suite::standard_vat_rates(), 1, "");
}

}  // namespace zel_bench
