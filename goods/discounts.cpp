#include "goods/discounts.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace goods {
namespace {

constexpr size_t kMaxLists = 200;

int width(db::WorkArea* w, const char* name) {
    int i = w ? w->field_index(name) : -1;
    return i < 0 ? 0 : w->table().fields()[i].length;
}

std::string percent(double v) {
    return padl(str(v, 6, 2), 6);
}

// A pick list at row 4, column 0 with the first line preselected; 0 on Esc.
int pick(const std::vector<std::string>& lines, const char* title) {
    tk::MenuOptions o;
    o.top = 4;
    o.left = 0;
    o.current = 1;
    o.title = title;
    return tk::menu(lines, o);
}

// Puts the area selected on entry back on every exit.
struct AreaBack {
    int area = db::areas().current_area();
    ~AreaBack() { db::areas().select_area(area); }
};

}  // namespace

double upust_grupy() {
    AreaBack back;
    db::WorkArea* t = db::areas().find("tymczas");
    db::WorkArea* m = db::areas().find("matgrupy");
    db::WorkArea* g = db::areas().find("grupy");
    if (!t || !m || !g) return 0;
    double result = 0;
    Value saved;
    db::zap_obszar(saved, "MATGRUPY", 2);
    db::zap_obszar(saved, "GRUPY", 2);
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    const std::string material = db::field_text(t, "material");
    const double sp_upust = memvar::num("sp_upust");
    if (m->seek(Value(przeds + zaklad + text::_pl(material)))) {
        if (sp_upust == 4) {
            if (g->seek(Value(przeds + zaklad + db::field_text(m, "grupa"))))
                result = db::field_value(g, "upust").num();
        } else if (sp_upust == 2) {
            std::vector<std::string> lines;
            std::vector<double> upusty;
            const int wn = width(g, "nazwa");
            while (!m->eof() && db::field_text(m, "material") == material &&
                   db::field_text(m, "zaklad") == zaklad && db::field_text(m, "przeds") == przeds &&
                   lines.size() < kMaxLists) {
                if (g->seek(Value(przeds + zaklad + db::field_text(m, "grupa")))) {
                    const double u = db::field_value(g, "upust").as_num();
                    lines.push_back(" " + padr(text::_p(db::field_text(g, "nazwa")), wn) + " | " +
                                    percent(u) + "% ");
                    upusty.push_back(u);
                }
                m->skip(1);
            }
            int choice = 1;
            if (lines.size() > 1) choice = pick(lines, "Wybierz grupe`");
            if (choice > 0 && static_cast<size_t>(choice) <= upusty.size())
                result = upusty[choice - 1];
        }
    }
    db::odtw_obszar(saved);
    return result;
}

bool ok_upust(double upust) {
    if (upust < 0) {
        tk::kom3(Value("Upust nie mox`e byc` mniejszy nix` ZERO !"), 0, 0, 3);
        return false;
    }
    if (upust >= 100) {
        tk::kom3(Value("Upust musi byc` mniejszy nix` 100% !"), 0, 0, 3);
        return false;
    }
    return true;
}

namespace {

const expr::Registrar reg_upust_grupy("UPUST_GRUPY",
                                      [](expr::Args&) { return Value(upust_grupy(), 6, 2); });
const expr::Registrar reg_ok_upust("OK_UPUST",
                                   [](expr::Args& a) { return Value(ok_upust(a[0].as_num())); });

}  // namespace
}  // namespace goods
