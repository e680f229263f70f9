#include "stock/stocktaking_columns.h"

#include "stock/column_screens.h"
#include "platform/core/memvar.h"
#include "platform/expr/registry.h"

using namespace platform;

namespace stock {
namespace {

const packaging::ColumnScreen& window() {
    static const packaging::ColumnScreen s = [] {
        packaging::ColumnScreen c;
        c.title = "Kolumny zestawienia";
        c.top = 4;
        c.left = 25;
        c.bottom = 18;
        c.right = 55;
        c.label_col = 28;
        c.labels = {
            "Magazyn:",      "Skro`t towaru:",  "Nazwa towaru:",      "Kod kreskowy:",
            "PLU:",          "Cena:",           "Ilos`c`:",           "Wartos`c`",
            "Ilos`c`/stan:", "Wartos`c`/stan:", "Ro`x`nica ilos`ci:", "Ro`x`nica wartos`ci:"};
        c.defaults = kRozInwDefault;
        c.f3_help = "F3-Szerokos`ci domys`lne,";
        c.question = "Chcesz wprowadzic` domys`lne szerokos`ci kolumn?";
        c.done = "Ustawiono domys`lne szerokos`ci kolumn!";
        return c;
    }();
    return s;
}

}  // namespace

bool roz_def_kol(Value& kol_roz_inw) {
    return packaging::run_column_screen(window(), kol_roz_inw);
}

bool a_len_kol(std::vector<int>& TabKol) {
    const Value* v = memvar::find("sp_roz_inw");
    std::string s = v ? v->as_str() : std::string();
    if (s.empty() || s.size() % 3 != 0) s = kRozInwDefault;
    TabKol.clear();
    bool any = false;
    for (size_t k = 1; k <= s.size() / 3; ++k) {
        int w = static_cast<int>(packaging::width_of(s, static_cast<int>(k)).num());
        TabKol.push_back(w);
        any = any || w > 0;
    }
    return any;
}

static const expr::Registrar reg_roz_def_kol("ROZ_DEF_KOL", [](expr::Args& a) {
    return Value(roz_def_kol(a[0]));
});
static const expr::Registrar reg_set_kol_dom("SET_KOL_DOM", [](expr::Args& a) {
    std::vector<Value*> refs;
    for (size_t i = 4; i < a.size(); ++i) refs.push_back(&a[i]);
    return Value(packaging::reset_columns(window(), static_cast<int>(a[0].as_num()),
                                          static_cast<int>(a[1].as_num()),
                                          static_cast<int>(a[2].as_num()), a[3], refs));
});
static const expr::Registrar reg_a_len_kol("A_LEN_KOL", [](expr::Args& a) {
    std::vector<int> widths;
    bool any = a_len_kol(widths);
    Value t = Value::array();
    for (int w : widths) t.arr().push_back(Value(w));
    a[0] = t;
    return Value(any);
});

}  // namespace stock
