/*
 * Decides which country code a document carries for the one-stop shop. The document kind is
 * checked first, and only a kind of register "OS" leads on to the customer, whose NIP prefix is
 * compared with a fixed list. Whatever fails on the way gives two blanks, so callers test for a
 * blank result.
 */
#include "documents/vat_oss.h"

#include <algorithm>
#include <array>

#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"

using namespace platform;

namespace documents {
namespace {

// Codes are compared exactly, so lower case does not match. Greece stands under its VAT prefix EL,
// not GR.
constexpr std::array<const char*, 28> kOssCountries = {
    "  ", "AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI", "FR", "EL", "ES", "IE",
    "LT", "LU", "LV", "MT", "NL", "DE", "PT", "RO", "SK", "SI", "SE", "HU", "GB", "IT"};

std::string country_of(db::WorkArea& w) {
    // A NIP of digits only, such as 1234567890, gives "12", which is not listed and so becomes two
    // blanks.
    std::string c = nip_country(db::record_field(w, "nip").as_str());
    return oss_country_listed(c) ? c : "  ";
}

}  // namespace

std::string nip_country(const std::string& nip) {
    return padr(alltrim(nip), 2);
}

bool oss_country_listed(const std::string& code) {
    return std::any_of(kOssCountries.begin(), kOssCountries.end(),
                       [&](const char* k) { return code == k; });
}

std::string os_panstwo(const Value& kontr, const Value& dokument) {
    bool oss = false;
    if (dokument.is_char()) {
        db::SavedAreas saved;
        if (saved.save("dokument", 1)) {
            db::WorkArea* w = db::areas().find("dokument");
            if (w->seek(Value(suite::branch_key() + dokument.str())))
                oss = db::record_field(*w, "rodz_ewid").as_str() == "OS";
        }
    } else if (db::WorkArea* w = db::areas().find("dokument")) {
        oss = db::record_field(*w, "rodz_ewid").as_str() == "OS";
    }
    if (!oss) return "  ";
    if (kontr.is_char()) {
        db::SavedAreas saved;
        if (!saved.save("kontrahe", 1)) return "  ";
        db::WorkArea* w = db::areas().find("kontrahe");
        // Customers are keyed by enterprise alone, document kinds above by enterprise and branch.
        if (!w->seek(Value(suite::przeds() + kontr.str()))) return "  ";
        return country_of(*w);
    }
    db::WorkArea* w = db::areas().find("kontrahe");
    return w ? country_of(*w) : "  ";
}

namespace {

const expr::Registrar reg_os_panstwo("OS_PANSTWO", [](expr::Args& a) -> Value {
    return Value(os_panstwo(a[0], a[1]));
});

}  // namespace

}  // namespace documents
