#include "goods/warehouses.h"

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"

using namespace platform;

namespace goods {

std::string warehouse_element(double magazyn) {
    return padl(str(magazyn, 3, 0) + " ", 11);
}

std::vector<std::string> tab_mag_sz(const Value& nWarehouse, int& nPosition) {
    std::vector<std::string> list{" Wszystkie "};
    const bool opened = !db::_test_open("ID_MAGAZ") && db::_open_set("ID_MAGAZ", "S");
    db::WorkArea* w = db::areas().find("id_magaz");
    if (w) {
        const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
        // The area's state comes back afterwards: order, scopes and record.
        int old_order = w->order_number();
        uint32_t old_rec = w->recno();
        w->set_order(1);
        db::Order* o = w->order();
        Value old_top, old_bottom;
        if (o) {
            old_top = o->scope(0);
            old_bottom = o->scope(1);
            o->set_scope(0, Value(przeds + zaklad));
            o->set_scope(1, Value(przeds + zaklad));
        }
        int fp = w->field_index("przeds"), fz = w->field_index("zaklad"),
            fm = w->field_index("magazyn");
        w->go_top();
        while (!w->eof() && w->get(fz).as_str() == zaklad && w->get(fp).as_str() == przeds) {
            list.push_back(warehouse_element(w->get(fm).as_num()));
            w->skip(1);
        }
        if (o) {
            o->set_scope(0, old_top);
            o->set_scope(1, old_bottom);
        }
        w->set_order(old_order);
        w->go_to(old_rec);
    }
    if (opened) db::_close_set("ID_MAGAZ");
    nPosition = 1;
    if (nWarehouse.is_num()) {
        std::string want = warehouse_element(nWarehouse.num());
        for (size_t i = 1; i < list.size(); ++i)
            if (list[i] == want) {
                nPosition = static_cast<int>(i + 1);
                break;
            }
    }
    return list;
}

static const expr::Registrar reg_tab_mag_sz("TAB_MAG_SZ", [](expr::Args& a) {
    int pos = 1;
    std::vector<std::string> list = tab_mag_sz(a[0], pos);
    a[1] = Value(pos);
    Array out;
    for (auto& s : list) out.emplace_back(s);
    return Value::array(std::move(out));
});

}  // namespace goods
