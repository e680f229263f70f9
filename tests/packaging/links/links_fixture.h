// The links of goods to their packaging and linked goods (OPAKOW) put in for the tests of the
// links, through the fixture's own record writer.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/value.h"

namespace links_testing {

// A link of branch 1 as the links window writes it: `ilosc` of `opakowanie` (kept in warehouse
// mag_opak) to one of the goods `material` (in warehouse mag_mat), of type `typ` (" " returnable
// packaging, "T" carton, "F" foil, "P" linked goods), under the link number nr_pow. Its other
// fields (prices, whole units, the updates) are left blank.
struct Link {
    const char* material;
    const char* typ;
    const char* opakowanie;
    double ilosc;
    std::string nr_pow = "  1";
    int mag_mat = 1;
    int mag_opak = 1;
};

// Base: a fixture with add(alias, fields); the link is put in through it, so that whatever the
// fixture notes of records put by hand it notes of the link too.
template <class Base>
class LinksOn : public Base {
  protected:
    // The link written; its record.
    uint32_t link_record(const Link& l) {
        using platform::Value;
        return this->add("opakow", {{"zaklad", Value("1")},
                                    {"material", Value(l.material)},
                                    {"mag_mat", Value(l.mag_mat)},
                                    {"typ", Value(l.typ)},
                                    {"opakowanie", Value(l.opakowanie)},
                                    {"mag_opak", Value(l.mag_opak)},
                                    {"ilosc", Value(l.ilosc)},
                                    {"nr_pow", Value(l.nr_pow)}});
    }
};

}  // namespace links_testing
