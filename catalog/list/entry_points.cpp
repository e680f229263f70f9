// The two thin openers of the goods list for callers that are not document editors: the goods
// register of the main menu (REK_MAT), which reads the lump-sum rates of the working year and
// opens the tables the list's windows and keys read, and the picker behind the goods-code and
// goods-name columns of report parameters (DAJ_VIEW_MAT). The register starts the next goods
// list of any caller in order 2, whatever order it was left in.
#include <algorithm>

#include "catalog/catalog.h"
#include "catalog/list/list_internal.h"
#include "goods/goods.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/posting/posting.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/table_messages.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"

using namespace platform;

namespace goods {

void rek_mat() {
    const int area = db::areas().current_area();
    tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
    int y = 0, m = 0, d = 0;
    const Value pik = memvar::value("pik_data");
    if (pik.is_date()) split_date(pik.date(), y, m, d);
    suite::czytaj_rycz_do_zmiennych(str(y, 4));
    const bool fk = memvar::log("p_fk") && memvar::log("_wrk_fk");
    const bool history = !memvar::log("sp_ceny");
    std::string names = "ZAMIEN | WALUTY | KONTRAHE";
    if (history) names += " | SKLADNIK";
    names +=
        fk ? " | GRUPY | GRKONTA | MATGRUPY | MATKONTA | CENNIK | CEN_TOW" : " | GRUPY | MATGRUPY";
    const size_t count = static_cast<size_t>(std::count(names.begin(), names.end(), '|')) + 1;
    if (db::_open_set(names, std::string(count, 'S'))) {
        note.close();
        detail::indeks_() = 2;
        ViewMaterArgs a;
        a.czy_fk = fk;
        a.czy_opak = true;
        a.czy_zamien = memvar::num("sp_zamien") == 2;
        try {
            view_mater("edycja", a);
        } catch (...) {
            detail::indeks_() = 2;
            db::_close_set("ZAMIEN");
            db::areas().select_area(area);
            throw;
        }
        detail::indeks_() = 2;
        db::_close_set("ZAMIEN");
    } else {
        // A table that cannot be opened is said, not passed over in silence.
        note.close();
        Value lines = Value::array();
        lines.arr().push_back(Value("Nie mox`na otworzyc` baz rejestru przedmioto`w obrotu:"));
        lines.arr().push_back(Value(tk::table_failure_text(db::last_table_error())));
        tk::kom3(lines, 0, 0, 3);
    }
    db::areas().select_area(area);
}

std::string daj_view_mat(std::string_view _mater, int co, bool czy_zamien) {
    ViewMaterArgs a;
    a.wybr_m = std::string(_mater);
    a.czy_zamien = czy_zamien;
    const char* field = co == 1 ? "material" : "nazwa_mat";
    db::WorkArea& w = stock::stan_mag();
    if (view_mater("wybor", a)) return db::field_text(w, field);
    return std::string(static_cast<size_t>(db::field_width(w, field)), ' ');
}

namespace {
const expr::Registrar reg_rek_mat("REK_MAT", [](expr::Args&) {
    rek_mat();
    return Value();
});
const expr::Registrar reg_daj_view_mat("DAJ_VIEW_MAT", [](expr::Args& a) {
    return Value(daj_view_mat(a[0].as_str(), a[1].is_num() ? static_cast<int>(a[1].num()) : 0,
                              a[2].as_log(false)));
});
}  // namespace

}  // namespace goods
