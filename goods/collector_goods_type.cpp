// The goods type of a goods item that a data collector brought in and the register does not
// hold yet: the code and barcode are shown while the operator picks the type.
#include "goods/collector_goods_type.h"
#include "goods/goods.h"
#include "platform/core/value.h"
#include "platform/expr/registry.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace exchange {

std::string kl_grupa(const std::string& cTowar, const std::string& cKod, const std::string& _gr) {
    tk::ColourSetGuard colours{Value(38)};
    tk::WindowGuard okno(tk::_rozwin(-2, 5, 29, 17, 52, "Nowy towar", Value(38)));
    term::devpos(7, 31);
    term::devout("Towar:");
    term::devpos(7, 38);
    term::devout(cTowar, term::k_bold());
    term::devpos(8, 31);
    term::devout("  Kod:");
    term::devpos(8, 38);
    term::devout(cKod, term::k_bold());
    return goods::wyb_grupe(_gr, true, 10, 30, 2);
}

namespace {
const expr::Registrar reg_kl_grupa("KL_GRUPA", [](expr::Args& a) {
    return Value(kl_grupa(a[0].as_str(), a[1].as_str(), a[2].is_char() ? a[2].str() : "m"));
});
}  // namespace

}  // namespace exchange
