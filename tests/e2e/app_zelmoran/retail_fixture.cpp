// The data a retail chain's EDI invoice needs and the demo folder lacks, put in place through
// the program's own layers (every index tag updated): an ILN for every customer and for the
// branch, the branch's bank account, a barcode on every goods card that has none, and on every
// document of the branch a payment date 14 days after its date and its date as the sales date.
//   e2e_retail_fixture <configuration folder> <enterprise> <branch>
#include <cstdio>
#include <string>

#include <functional>

#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/folders.h"
#include "platform/suite/startup.h"
#include "platform/term/backend.h"

namespace {

using namespace platform;

// Every record of the table (in the branch, when branch_field is given, and of the enterprise,
// when enterprise_field is: a table of the data folder's root holds every enterprise's
// branches) changed by fill.
bool each(const char* table, const char* branch_field,
          const std::function<void(db::WorkArea&, int n)>& fill,
          const char* enterprise_field = nullptr) {
    if (!db::_open_set(table, "S")) return false;
    db::WorkArea& w = *db::areas().find(table);
    db::areas().select_area(w.number());
    int n = 0;
    for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
        w.go_to(r);
        if (w.table().deleted()) continue;
        if (branch_field && db::field_text(w, branch_field) != suite::zaklad()) continue;
        if (enterprise_field && db::field_text(w, enterprise_field) != suite::przeds()) continue;
        if (!db::_rec_lock()) return false;
        fill(w, ++n);
        w.table().flush_record();
        db::_db_unlock(1);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: e2e_retail_fixture <folder> <enterprise> <branch>\n");
        return 2;
    }
    try {
        term::install_virtual();
        suite::_kat_ini(argv[1]);
        if (!suite::set_enterprise_and_branch(argv[2], argv[3])) return 1;
        const bool ok = each("KONTRAHE", nullptr,
                             [](db::WorkArea& w, int n) {
                                 db::put_field(w, "iln", Value("59000000" + strzero(n, 5)));
                             }) &&
                        each(
                            "ZAKLAD", "zaklad",
                            [](db::WorkArea& w, int) {
                                db::put_field(w, "iln", Value("5909999999999"));
                                db::put_field(w, "konto", Value("12102012340000000000000001"));
                            },
                            "przeds") &&
                        each("STAN_MAG", "zaklad",
                             [](db::WorkArea& w, int n) {
                                 if (alltrim(db::field_text(w, "kodpaskowy")).empty())
                                     db::put_field(w, "kodpaskowy", Value("59011" + strzero(n, 8)));
                             }) &&
                        each("NAGLOWEK", "zaklad", [](db::WorkArea& w, int) {
                            const Value d = db::field_value(w, "data_dok");
                            if (!d.is_date()) return;
                            db::put_field(w, "data_plat", Value(Date{d.date().jd + 14}));
                            db::put_field(w, "data_wpl", d);
                        });
        db::areas().close_all();
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "e2e_retail_fixture: %s\n", e.what());
        return 1;
    }
}
