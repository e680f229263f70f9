// The numbering template of a document kind, set through the program's own layers for the PSS
// Spolem end-to-end script: the administration module keeps the templates, and the program's
// screens offer no field for them.
//   e2e_pss_fixture <configuration folder> <enterprise> <branch> <kind> <template>
#include <cstdio>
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
    if (argc != 6) {
        std::fprintf(stderr,
                     "usage: e2e_pss_fixture <folder> <enterprise> <branch> <kind> <template>\n");
        return 2;
    }
    try {
        term::install_virtual();
        suite::_kat_ini(argv[1]);
        if (!suite::set_enterprise_and_branch(argv[2], argv[3])) return 1;
        if (!db::_open_set("DOKUMENT", "S")) return 1;
        db::WorkArea& d = *db::areas().find("dokument");
        db::areas().select_area(d.number());
        d.set_order(1);
        if (!d.seek(Value(suite::przeds() + suite::zaklad() + padr(argv[4], 3)))) return 1;
        if (!db::_rec_lock()) return 1;
        db::put_field(d, "szablon", Value(std::string(argv[5])));
        d.table().flush_record();
        db::_db_unlock();
        db::areas().close_all();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "e2e_pss_fixture: %s\n", e.what());
        return 1;
    }
}
