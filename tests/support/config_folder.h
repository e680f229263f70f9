// The suite's configuration folder for the tests' data folder templates: the configuration
// tables, enterprises and branches made by the suite's creation routines.
#pragma once

#include <stdint.h>

#include <string>

#include "platform/db/workarea.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/demo.h"
#include "platform/suite/folders.h"

namespace zel_test {

// Makes `d` the configuration folder and creates its tables.
inline void new_config_folder(const std::string& d) {
    platform::suite::_kat_ini(d);
    platform::suite::create_config_folder();
}

// Adds an enterprise with a valid demonstration NIP made from `nip_seed`.
inline void add_enterprise(const std::string& code, const std::string& name,
                           const std::string& skrot, uint32_t nip_seed, bool vat_payer = true) {
    platform::suite::NewEnterprise e;
    e.code = code;
    e.name = name;
    e.skrot = skrot;
    e.nip = platform::suite::demo_nip(nip_seed);
    e.vat_payer = vat_payer;
    platform::suite::add_enterprise(e);
}

inline void add_branch(const std::string& enterprise, const std::string& code,
                       const std::string& name, const std::string& skrot) {
    platform::suite::NewBranch b;
    b.enterprise = enterprise;
    b.code = code;
    b.name = name;
    b.skrot = skrot;
    platform::suite::add_branch(b);
}

// A configuration folder in `d` with the enterprise 0001 ("Firma 0001") and its branch "1"
// ("Zaklad 1"); the tables are left closed.
inline void build_one_branch_folder(const std::string& d) {
    new_config_folder(d);
    add_enterprise("0001", "Firma 0001", "F0001", 7);
    add_branch("0001", "1", "Zaklad 1", "Z1");
}

}  // namespace zel_test
