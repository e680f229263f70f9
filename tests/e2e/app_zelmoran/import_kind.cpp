// A document kind of an import the demo folder lacks, put in place through the program's layers
// (every index tag updated) as the suite's administration program adds a kind: "Fi " (Faktura
// importowa), a supplier's document of a purchase like the demo's "Fo " (copied from it) in the
// VAT register of imports ("IM").
//   e2e_import_kind <configuration folder> <enterprise> <branch>
#include <cstdio>
#include <string>

#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "tests/e2e/fixture_frame.h"

int main(int argc, char** argv) {
    using namespace platform;
    if (argc != 4) {
        std::fprintf(stderr, "usage: e2e_import_kind <folder> <enterprise> <branch>\n");
        return 2;
    }
    return zel_e2e::run_fixture("e2e_import_kind", argv, [] {
        db::WorkArea* w = zel_e2e::open_document_kinds();
        if (!w) return 1;
        const std::string branch = suite::przeds() + suite::zaklad();
        if (!w->seek(Value(branch + "Fo "))) {
            std::fprintf(stderr, "e2e_import_kind: no kind Fo\n");
            return 1;
        }
        const std::string image(w->table().image());
        if (w->seek(Value(branch + "Fi "))) return 0;  // there already
        if (!db::_appe_blan()) return 1;
        w->table().put_image(image);
        db::put_field(*w, "dokument", Value("Fi "));
        db::put_field(*w, "nazwa_dok", Value(text::_p("Faktura importowa")));
        db::put_field(*w, "rodz_ewid", Value("IM"));
        w->table().flush_record();
        db::_db_unlock(1);
        return 0;
    });
}
