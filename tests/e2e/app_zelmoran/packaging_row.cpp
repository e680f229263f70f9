// Adds a packaging balance row of a customer to KNT_OPAK of a data folder through the table
// layer (every index tag updated), for the end-to-end scripts: the demo data hold none.
// Usage: e2e_packaging_row <configuration folder> <enterprise> <branch> <customer> <packaging
// code> <warehouse> <quantity> <purchase price> <sale price>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/folders.h"
#include "platform/suite/startup.h"
#include "platform/term/backend.h"

int main(int argc, char** argv) {
    using namespace platform;
    if (argc != 10) {
        std::fprintf(stderr,
                     "usage: e2e_packaging_row <folder> <enterprise> <branch> <customer> <code> "
                     "<warehouse> <quantity> <price> <sale price>\n");
        return 2;
    }
    try {
        term::install_virtual();
        suite::_kat_ini(argv[1]);
        if (!suite::set_enterprise_and_branch(argv[2], argv[3])) return 1;
        if (!db::_open_set("KNT_OPAK", "S")) return 1;
        db::WorkArea& w = *db::areas().find("knt_opak");
        db::areas().select_area(w.number());
        if (!db::_appe_blan()) return 1;
        db::put_field(w, "zaklad", Value(std::string(argv[3])));
        db::put_field(w, "kontrahent", Value(padl(argv[4], 6)));
        db::put_field(w, "opakowanie", Value(std::string(argv[5])));
        db::put_field(w, "magazyn", Value(std::atof(argv[6])));
        db::put_field(w, "ilosc", Value(std::atof(argv[7])));
        db::put_field(w, "cena", Value(std::atof(argv[8])));
        db::put_field(w, "cena_sp", Value(std::atof(argv[9])));
        db::_db_unlock(0);
        db::areas().close_all();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "e2e_packaging_row: %s\n", e.what());
        return 1;
    }
    return 0;
}
