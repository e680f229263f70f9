// ZUX_UKRYTY: resolves a hidden short code through the additional codes of the goods items.
// It only reads KODYKRES (order 1: branch, code, goods code, warehouse) and leaves its work
// area as it found it.
#include "platform/suite/hidden_codes.h"

#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"

namespace platform::suite {

namespace {
constexpr int kOrderCode = 1;  // _pl(przeds + zaklad + kodpaskowy + material + magazyn)
}

std::string zux_ukryty(const std::string& code, bool /*flag*/) {
    db::WorkArea* k = db::areas().find("kodykres");
    if (!k || code.empty()) return code;
    db::KeepArea keep(k, db::KeepArea::kOrderRecord);
    k->set_order(kOrderCode);
    const int width = db::field_width(*k, "kodpaskowy");
    if (static_cast<int>(code.size()) > width) return code;
    if (!k->seek(Value(text::_pl(przeds() + zaklad() + padr(code, width))))) return code;
    return db::field_text(*k, "material");
}

namespace {
const expr::Registrar reg_zux_ukryty("ZUX_UKRYTY", [](expr::Args& a) {
    return Value(zux_ukryty(a[0].is_char() ? a[0].str() : std::string(), a[1].as_log(false)));
});
}  // namespace

}  // namespace platform::suite
