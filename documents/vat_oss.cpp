#include "documents/vat_oss.h"

#include <algorithm>
#include <array>

#include "documents/kinds_common.h"
#include "platform/core/strings.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"

using namespace platform;

namespace documents {
namespace {

constexpr std::array<const char*, 28> kOssCountries = {
    "  ", "AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI", "FR", "EL", "ES", "IE",
    "LT", "LU", "LV", "MT", "NL", "DE", "PT", "RO", "SK", "SI", "SE", "HU", "GB", "IT"};

std::string field_text(db::WorkArea& w, const char* name) {
    int i = w.field_index(name);
    if (i < 0 || w.eof()) return {};
    Value v = w.get(i);
    return v.is_char() ? v.str() : std::string();
}

std::string country_of(db::WorkArea& w) {
    std::string c = padr(alltrim(field_text(w, "nip")), 2);
    bool listed = std::any_of(kOssCountries.begin(), kOssCountries.end(),
                              [&](const char* k) { return c == k; });
    return listed ? c : "  ";
}

}  // namespace

std::string os_panstwo(const Value& kontr, const Value& dokument) {
    bool oss = false;
    if (dokument.is_char()) {
        SavedAreas saved;
        if (saved.save("dokument", 1)) {
            db::WorkArea* w = area_of("dokument");
            if (w->seek(Value(branch_key() + dokument.str())))
                oss = field_text(*w, "rodz_ewid") == "OS";
        }
    } else if (db::WorkArea* w = area_of("dokument")) {
        oss = field_text(*w, "rodz_ewid") == "OS";
    }
    if (!oss) return "  ";
    if (kontr.is_char()) {
        SavedAreas saved;
        if (!saved.save("kontrahe", 1)) return "  ";
        db::WorkArea* w = area_of("kontrahe");
        if (!w->seek(Value(var_text("p_przds") + kontr.str()))) return "  ";
        return country_of(*w);
    }
    db::WorkArea* w = area_of("kontrahe");
    return w ? country_of(*w) : "  ";
}

namespace {

const expr::Registrar reg_os_panstwo("OS_PANSTWO", [](expr::Args& a) -> Value {
    return Value(os_panstwo(a[0], a[1]));
});

}  // namespace

}  // namespace documents
