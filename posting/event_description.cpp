#include "posting/event_description.h"

#include <string>
#include <vector>

#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/folders.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace posting {
namespace {

// Stand-in for the suite's description picker while no layer registers JAKI_OPIS: a pick list
// of the descriptions of the table `opis`, starting on the current one; Esc keeps it.
Value jaki_opis_local(const Value& current) {
    db::WorkArea* w = db::areas().find("opis");
    if (!w) return current;
    db::AreaGuard g(w->number());
    const int fi = w->field_index("opis");
    if (fi < 0) return current;
    std::vector<std::string> rows;
    std::vector<std::string> texts;
    tk::MenuOptions o;
    for (w->go_top(); !w->eof() && rows.size() < 500; w->skip(1)) {
        std::string t = w->get(fi).as_str();
        if (rtrim(t) == rtrim(current.as_str())) o.current = static_cast<int>(rows.size()) + 1;
        texts.push_back(t);
        rows.push_back(" " + left(rtrim(t), 60) + " ");
    }
    if (rows.empty()) return current;
    o.title = "Opis zdarzenia gospodarczego";
    int c = tk::menu(rows, o);
    return c > 0 ? Value(texts[static_cast<size_t>(c - 1)]) : current;
}

}  // namespace

bool daj_zd_gosp(Value& jaki_opis, Value& opis_szcz, const Value& czy_info) {
    (void)czy_info;  // the document window is the register's (not shown from here)
    Value& osp_opis = memvar::declare_public("osp_opis");
    if (!osp_opis.is_char()) osp_opis = Value("");
    {
        db::WorkArea* w = db::areas().find("opis");
        const int order = w ? w->order_number() : 0;
        Value chosen;
        if (expr::find_routine("JAKI_OPIS")) {
            expr::Args a;
            a.push_ref(osp_opis);
            chosen = expr::call("JAKI_OPIS", a);
        } else {
            chosen = jaki_opis_local(osp_opis);
        }
        memvar::declare_public("osp_opis") = chosen.is_char() ? chosen : Value("");
        if (w) w->set_order(order);
    }
    const std::string file = suite::przeds_path() + suite::_kat_mem() + "\\sp" +
                             suite::code_for_file(suite::przeds()) + suite::zaklad() + ".mmm";
    save_memvars(fs::map_path(file), "osp_*");
    jaki_opis = memvar::get("osp_opis");
    if (expr::find_routine("DAJ_SZCZ")) {
        opis_szcz = expr::call("DAJ_SZCZ");
    } else {
        const Value* s = memvar::find("osp_szcz");
        opis_szcz = s && s->is_char() ? *s : Value("");
    }
    return true;
}

namespace {

const expr::Registrar reg_daj_zd_gosp("DAJ_ZD_GOSP", [](expr::Args& a) -> Value {
    return Value(daj_zd_gosp(a[0], a[1], a[2]));
});

}  // namespace

}  // namespace posting
