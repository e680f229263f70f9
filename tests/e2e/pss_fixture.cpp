// The numbering template of a document kind, set through the program's own layers for the PSS
// Spolem end-to-end script: the administration module keeps the templates, and the program's
// screens offer no field for them.
//   e2e_pss_fixture <configuration folder> <enterprise> <branch> <kind> <template>
#include <cstdio>
#include <string>

#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/suite/current.h"
#include "tests/e2e/fixture_frame.h"

int main(int argc, char** argv) {
    using namespace platform;
    if (argc != 6) {
        std::fprintf(stderr,
                     "usage: e2e_pss_fixture <folder> <enterprise> <branch> <kind> <template>\n");
        return 2;
    }
    return zel_e2e::run_fixture("e2e_pss_fixture", argv, [&] {
        db::WorkArea* d = zel_e2e::open_document_kinds();
        if (!d) return 1;
        if (!d->seek(Value(suite::przeds() + suite::zaklad() + padr(argv[4], 3)))) return 1;
        if (!db::_rec_lock()) return 1;
        db::put_field(*d, "szablon", Value(std::string(argv[5])));
        d->table().flush_record();
        db::_db_unlock();
        return 0;
    });
}
