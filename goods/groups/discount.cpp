// The group discount of a sales line's goods and the check of a group's discount.
//
// A goods item may belong to several groups: sp_upust 4 takes the first (the group of highest
// priority) without asking, sp_upust 2 lets the operator pick among them; no other setting
// gives a group discount. MATGRUPY and GRUPY come back on their record and order.
#include <string>
#include <vector>

#include "goods/groups/groups.h"
#include "goods/groups/groups_internal.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace goods {

using namespace groups_detail;

namespace {
constexpr size_t kMaxGroups = 200;
}  // namespace

double upust_grupy() {
    db::WorkArea* t = db::areas().find("tymczas");
    db::WorkArea* m = db::areas().find("matgrupy");
    db::WorkArea* g = db::areas().find("grupy");
    if (!t || !m || !g) return 0;
    const double sp_upust = memvar::num("sp_upust");
    const std::string material = db::field_text(t, "material");
    double result = 0;
    db::SavedAreas saved;
    saved.save("MATGRUPY", 2);
    saved.save("GRUPY", 2);
    if (sp_upust == 4) {
        for_each_membership(*m, material, [&] {
            if (seek_group(*g, db::field_text(m, "grupa")))
                result = db::field_value(g, "upust").as_num();
            return false;
        });
    } else if (sp_upust == 2) {
        std::vector<std::string> lines;
        std::vector<double> upusty;
        const int wn = db::field_width(*g, "nazwa");
        for_each_membership(*m, material, [&] {
            if (lines.size() >= kMaxGroups) return false;
            if (seek_group(*g, db::field_text(m, "grupa"))) {
                const double u = db::field_value(g, "upust").as_num();
                lines.push_back(" " + padr(text::_p(db::field_text(g, "nazwa")), wn) + " | " +
                                padl(str(u, 6, 2), 6) + "% ");
                upusty.push_back(u);
            }
            return true;
        });
        int choice = 1;
        if (lines.size() > 1) {
            tk::MenuOptions o;
            o.top = 4;
            o.left = 0;
            o.current = 1;
            o.title = "Wybierz grupe`";
            choice = tk::menu(lines, o);
        }
        if (choice > 0 && static_cast<size_t>(choice) <= upusty.size()) result = upusty[choice - 1];
    }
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
