// The open tables the route routines work on (the route browser keeps them open).
#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/dictionaries.h"

namespace exchange::pepsi::routes_detail {

inline platform::db::WorkArea& area(const char* alias) {
    platform::db::WorkArea* a = platform::db::areas().find(alias);
    if (!a) throw std::runtime_error(std::string("table not open: ") + alias);
    return *a;
}

// The header of a key in the controlling order of NAGLOWEK, sought past the route browser's view
// of the headers (its period and kind filter, the selection scope of the order): the route file
// and the transport list find a document wherever it lies, as long as it is current.
inline bool seek_header(platform::db::WorkArea& n, const std::string& key) {
    struct FilterAside {
        platform::db::WorkArea& n;
        std::string text = n.filter_text();
        explicit FilterAside(platform::db::WorkArea& w) : n(w) {
            if (!text.empty()) n.set_filter("");
        }
        ~FilterAside() {
            if (!text.empty()) n.set_filter(text);
        }
    } aside(n);
    platform::db::ScopeOn unscoped(n, platform::Value());
    return n.seek(platform::Value(key)) &&
           platform::db::field_value(n, "aktualny").as_log(true);
}

// The street of a customer record followed by its house and flat number ("12/3"), padded or cut
// to width. The street is taken without its trailing blanks: the street field is as wide as the
// address column, so the number would never be shown after it.
inline std::string street_with_number(platform::db::WorkArea& k, int width) {
    std::string number = platform::alltrim(platform::db::field_text(k, "nr_d"));
    if (!number.empty()) {
        const std::string flat = platform::alltrim(platform::db::field_text(k, "nr_m"));
        if (!flat.empty()) number += "/" + flat;
    }
    std::string street = platform::rtrim(platform::db::field_text(k, "ulica"));
    if (!number.empty()) street += " " + number;
    return platform::padr(street.substr(0, std::min(street.size(), static_cast<size_t>(width))),
                          width);
}

// A postal code shown through the picture "@R 99-999" (with a trailing blank when asked):
// five digits get their dash; a code stored with its dash already is shown as stored.
inline std::string postal_code(const platform::Value& kod, bool trailing_blank) {
    const std::string code = kod.is_char() ? platform::alltrim(kod.str()) : std::string();
    if (code.find('-') != std::string::npos)
        return platform::padr(code, 6) + (trailing_blank ? " " : "");
    return platform::transform(kod, trailing_blank ? "@R 99-999 " : "@R 99-999");
}

// The name of a unit of measure, or its code when the unit table does not name it.
inline std::string unit_name(const platform::Value& jm) {
    const std::string name = platform::suite::jm_nazwa(jm);
    return name.empty() && jm.is_char() ? platform::alltrim(jm.str()) : name;
}

}  // namespace exchange::pepsi::routes_detail
