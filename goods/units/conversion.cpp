// The conversion look-ups of the units-of-measure register: the code of a named unit, the
// factor between two units and whether they convert at all. They show nothing and leave the
// caller's selected table, order and record as they found them. A converter entry (`slownik`
// "P", base `jm`, converted `jm1`, factor `mnoznik`) reads 1 base = mnoznik converted; the
// direct entry is preferred, the reverse one is divided out.
#include "goods/adddata/hide_deleted.h"
#include "goods/units/jm_table.h"
#include "goods/units/units_of_measure.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/text/polish.h"

using namespace platform;

namespace goods {

using units_detail::OpenScope;

namespace {

// The converter entry base -> converted in the code order; the table stands on it when found.
bool find_converter(db::WorkArea& w, const std::string& base, const std::string& converted) {
    return w.seek(Value("P" + base + converted));
}

}  // namespace

std::string unit_code_text(const Value& code) {
    db::WorkArea* w = db::areas().find("jm");
    const int width = w ? db::field_width(*w, "jm") : 6;
    if (code.is_num()) return str(code.num(), width);
    return padl(rtrim(code.as_str()), width);
}

std::string jm_nr(const Value& name) {
    HideDeleted hide;
    db::WorkArea* w = db::areas().find("jm");
    if (!w) return std::string(6, ' ');
    const int width = db::field_width(*w, "jm");
    db::KeepArea kept(w);
    db::areas().select_area(w->number());
    OpenScope open(*w, 1);
    if (w->seek(Value(" " + text::_pl(name.as_str())))) return db::field_text(*w, "jm");
    return std::string(width, ' ');
}

double daj_przelicznik(const Value& code1, const Value& code2) {
    HideDeleted hide;
    const std::string a = unit_code_text(code1), b = unit_code_text(code2);
    if (a == b) return 1;
    db::WorkArea* w = db::areas().find("jm");
    if (!w) return 0;
    db::KeepArea kept(w);
    db::areas().select_area(w->number());
    OpenScope open(*w, 2);
    if (find_converter(*w, a, b)) return db::field_num(*w, "mnoznik");
    // A reverse entry of factor 0 is never stored by the form; it converts to nothing.
    if (find_converter(*w, b, a)) {
        const double m = db::field_num(*w, "mnoznik");
        return m == 0 ? 0 : 1 / m;
    }
    return 0;
}

bool sa_przeljm(const Value& code1, const Value& code2) {
    HideDeleted hide;
    const std::string a = unit_code_text(code1), b = unit_code_text(code2);
    if (a == b) return true;
    db::WorkArea* w = db::areas().find("jm");
    if (!w) return false;
    db::KeepArea kept(w);
    db::areas().select_area(w->number());
    OpenScope open(*w, 2);
    return find_converter(*w, b, a) || find_converter(*w, a, b);
}

static const expr::Registrar reg_jm_nr("JM_NR", [](expr::Args& a) { return Value(jm_nr(a[0])); });
static const expr::Registrar reg_daj_przelicznik("DAJ_PRZELICZNIK", [](expr::Args& a) {
    return Value(daj_przelicznik(a[0], a[1]));
});
static const expr::Registrar reg_sa_przeljm("SA_PRZELJM", [](expr::Args& a) {
    return Value(sa_przeljm(a[0], a[1]));
});

}  // namespace goods
