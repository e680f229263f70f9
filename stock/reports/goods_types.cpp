// The goods types the stock reports' generators offer in their type column.
#include "stock/reports/goods_types.h"

namespace stock::reports {

using platform::Value;

Value goods_types() {
    return Value::array({Value("mMaterial`"), Value("tTowar h."), Value("uUsl`uga  "),
                         Value("wWyro`b g."), Value("oOpakow. ")});
}

}  // namespace stock::reports
