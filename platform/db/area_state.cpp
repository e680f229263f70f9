// Saving and restoring work-area state around visits to other tables.
//
// A saved state is an array: its first item is the area that was current at the first save;
// every further item is one table's state {alias, area, order, record, at end of file, filter
// text, top scope, bottom scope}.
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"

namespace platform::db {

namespace {

enum Item { kAlias, kArea, kOrder, kRecno, kEof, kFilter, kScopeTop, kScopeBottom, kItems };

}  // namespace

bool zap_obszar(Value& saved, std::string_view alias, int order) {
    if (!saved.is_array() || saved.arr().empty())
        saved = Value::array(Array{Value(areas().current_area())});
    WorkArea* w = areas().find(alias);
    if (!w) return false;
    Array entry(kItems);
    entry[kAlias] = Value(w->alias());
    entry[kArea] = Value(w->number());
    entry[kOrder] = Value(w->order_number());
    entry[kRecno] = Value(static_cast<double>(w->recno()), 10, 0);
    entry[kEof] = Value(w->eof());
    entry[kFilter] = Value(w->filter_text());
    if (Order* o = w->order()) {
        entry[kScopeTop] = o->scope(0);
        entry[kScopeBottom] = o->scope(1);
    }
    saved.arr().push_back(Value::array(std::move(entry)));
    areas().select_area(w->number());
    if (order >= 0 && order <= w->order_count()) w->set_order(order);
    return true;
}

void odtw_obszar(const Value& saved) {
    if (!saved.is_array() || saved.arr().empty()) return;
    const Array& items = saved.arr();
    for (size_t i = items.size(); i-- > 1;) {
        const Value& e = items[i];
        if (!e.is_array() || e.arr().size() < kItems) continue;
        const Array& s = e.arr();
        WorkArea* w = areas().area(static_cast<int>(s[kArea].as_num()));
        if (!w || w->alias() != s[kAlias].as_str()) continue;  // closed meanwhile
        w->set_order(static_cast<int>(s[kOrder].as_num()));
        if (w->filter_text() != s[kFilter].as_str()) w->set_filter(s[kFilter].as_str());
        if (Order* o = w->order()) {
            o->set_scope(0, s[kScopeTop]);
            o->set_scope(1, s[kScopeBottom]);
        }
        if (s[kEof].as_log())
            w->go_to(0);
        else
            w->go_to(static_cast<uint32_t>(s[kRecno].as_num()));
    }
    areas().select_area(static_cast<int>(items[0].as_num()));
}

namespace {

const expr::Registrar reg_zap_obszar("ZAP_OBSZAR", [](expr::Args& a) -> Value {
    Value& saved = a[0];
    int order = a.missing(2) || !a[2].is_num() ? -1 : static_cast<int>(a[2].num());
    return Value(zap_obszar(saved, a[1].as_str(), order));
});
const expr::Registrar reg_odtw_obszar("ODTW_OBSZAR", [](expr::Args& a) -> Value {
    odtw_obszar(a[0]);
    return Value();
});

}  // namespace

}  // namespace platform::db
