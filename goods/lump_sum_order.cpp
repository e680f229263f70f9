// The columns of the lump-sum register from 2021 on: one per rate in force, in the order the
// register gives its columns (the highest rate first, as p_st_rycz holds them). A rate's code
// is its percentage.
#include <vector>

#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/expr/registry.h"
#include "platform/suite/startup.h"

using namespace platform;

namespace goods {
namespace {

std::vector<double>& columns() {
    static std::vector<double> c;
    return c;
}

}  // namespace

void ini_rykol() {
    const Value* t = memvar::find("p_st_rycz");
    if (!t || !t->is_array()) {
        suite::ini_st_rycz();
        t = memvar::find("p_st_rycz");
    }
    std::vector<double>& c = columns();
    c.clear();
    if (!t || !t->is_array()) return;
    for (const Value& v : t->arr())
        if (v.as_num() != 0) c.push_back(v.as_num());
}

int len_kolej() {
    return static_cast<int>(columns().size());
}

double ry_kolej(int n) {
    if (n < 1 || n > len_kolej()) return 0;
    return columns()[static_cast<size_t>(n - 1)];
}

namespace {

const expr::Registrar reg_ini_rykol("INI_RYKOL", [](expr::Args&) {
    ini_rykol();
    return Value();
});
const expr::Registrar reg_len_kolej("LEN_KOLEJ", [](expr::Args&) {
    return Value(static_cast<double>(len_kolej()));
});
const expr::Registrar reg_ry_kolej("RY_KOLEJ", [](expr::Args& a) {
    return Value(ry_kolej(static_cast<int>(a[0].as_num())), 5, 1);
});

}  // namespace
}  // namespace goods
