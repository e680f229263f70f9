// The bodies of the posting services not built yet (declared in posting/posting.h).
#include <string>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/not_built.h"
#include "platform/core/strings.h"
#include "platform/db/workarea.h"
#include "platform/toolkit/messages.h"
#include "posting/posting.h"

using namespace platform;

namespace posting {

Value jaki_opis(const Value& current) {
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

Value daj_szcz() {
    const Value* s = memvar::find("osp_szcz");
    return s && s->is_char() ? *s : Value("");
}

bool przygktow(const std::string&, Value&) {
    not_built("PRZYGKTOW");
}

}  // namespace posting
