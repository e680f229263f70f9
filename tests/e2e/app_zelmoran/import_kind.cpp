// A document kind of an import the demo folder lacks, put in place through the program's layers
// (every index tag updated) as the suite's administration program adds a kind: "Fi " (Faktura
// importowa), a supplier's document of a purchase like the demo's "Fo " (copied from it) in the
// VAT register of imports ("IM"). With "currency" after the branch, also two currency kinds
// ("dewizy" 1, EUR at the average rate): "Pe " (Przyjęcie walutowe), a purchase like the demo's
// "Pz ", "Fe " (Faktura obca walutowa), a supplier's document like "Fo ", "Fj " (Faktura
// importowa walutowa), an import like "Fi ", and "Ze " (Zwrot do dostawcy walutowy), a return
// like "Zd " (each copied from the kind it is like).
//   e2e_import_kind <configuration folder> <enterprise> <branch> [currency]
#include <cstdio>
#include <string>

#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "tests/e2e/fixture_frame.h"

int main(int argc, char** argv) {
    using namespace platform;
    if (argc != 4 && !(argc == 5 && std::string(argv[4]) == "currency")) {
        std::fprintf(stderr, "usage: e2e_import_kind <folder> <enterprise> <branch> [currency]\n");
        return 2;
    }
    const bool currency = argc == 5;
    return zel_e2e::run_fixture("e2e_import_kind", argv, [currency] {
        db::WorkArea* w = zel_e2e::open_document_kinds();
        if (!w) return 1;
        const std::string branch = suite::przeds() + suite::zaklad();
        if (!w->seek(Value(branch + "Fo "))) {
            std::fprintf(stderr, "e2e_import_kind: no kind Fo\n");
            return 1;
        }
        const std::string image(w->table().image());
        if (!w->seek(Value(branch + "Fi "))) {
            if (!db::_appe_blan()) return 1;
            w->table().put_image(image);
            db::put_field(*w, "dokument", Value("Fi "));
            db::put_field(*w, "nazwa_dok", Value(text::_p("Faktura importowa")));
            db::put_field(*w, "rodz_ewid", Value("IM"));
            w->table().flush_record();
            db::_db_unlock(1);
        }
        if (!currency) return 0;
        // A kind copied from `from` under `to`, in euro at the average rate.
        auto euro_kind = [&](const char* from, const char* to, const char* name,
                             const char* szablon) {
            if (w->seek(Value(branch + to))) return true;  // there already
            if (!w->seek(Value(branch + from))) {
                std::fprintf(stderr, "e2e_import_kind: no kind %s\n", from);
                return false;
            }
            const std::string copied(w->table().image());
            if (!db::_appe_blan()) return false;
            w->table().put_image(copied);
            db::put_field(*w, "dokument", Value(to));
            db::put_field(*w, "nazwa_dok", Value(text::_p(name)));
            if (szablon) db::put_field(*w, "szablon", Value(szablon));
            db::put_field(*w, "waluta", Value("EUR"));
            db::put_field(*w, "kurs_walut", Value(3));
            db::put_field(*w, "dewizy", Value("1"));
            w->table().flush_record();
            db::_db_unlock(1);
            return true;
        };
        return euro_kind("Pz ", "Pe ", "Przyje`cie walutowe", "PE ****/@@/!!!!") &&
                       euro_kind("Fo ", "Fe ", "Faktura obca walutowa", nullptr) &&
                       euro_kind("Fi ", "Fj ", "Faktura importowa walutowa", nullptr) &&
                       euro_kind("Zd ", "Ze ", "Zwrot do dostawcy walutowy", "ZE ****/@@/!!!!")
                   ? 0
                   : 1;
    });
}
