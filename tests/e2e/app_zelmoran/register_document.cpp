// Adds one invoice with two items to the document tables of a data folder, through the
// program's own table layer (so every index follows), for the end-to-end run of the document
// register before the sales editor saves documents of its own.
// Usage: e2e_register_document <configuration folder> <enterprise> <branch>
#include <cstdio>
#include <string>

#include "platform/core/dates.h"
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

void append(const char* alias, std::initializer_list<std::pair<const char*, Value>> fields) {
    db::WorkArea& w = *db::areas().find(alias);
    db::AreaGuard g(w.number());
    if (!db::_appe_blan()) throw RuntimeError(alias, "append refused");
    for (const auto& [name, value] : fields) db::put_field(w, name, value);
    w.table().flush_record();
    db::_db_unlock(0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: e2e_register_document <folder> <enterprise> <branch>\n");
        return 2;
    }
    try {
        term::install_virtual();
        suite::_kat_ini(argv[1]);
        if (!suite::set_enterprise_and_branch(argv[2], argv[3])) return 1;
        if (!db::_open_set("NAGLOWEK|POZYCJE", "SS")) return 1;
        const Value przeds(suite::przeds()), zaklad(suite::zaklad()), odn("900001");
        append("naglowek", {{"przeds", przeds},
                            {"zaklad", zaklad},
                            {"odnosnik", odn},
                            {"dokument", Value("Fa ")},
                            {"nr_dowodu", Value("FV 1/E2E")},
                            {"data_dok", Value(today())},
                            {"skrot", Value("E2E-KLIENT")},
                            {"aktualny", Value(true)},
                            {"status", Value(0)},
                            {"wartosc", Value(100.0)},
                            {"kw_podatku", Value(23.0)}});
        int nr = 0;
        for (const char* material : {"E2E-TOWAR-1", "E2E-TOWAR-2"})
            append("pozycje", {{"przeds", przeds},
                               {"zaklad", zaklad},
                               {"odnosnik", odn},
                               {"nr_poz", Value(padl(std::to_string(++nr), 5))},
                               {"material", Value(material)},
                               {"magazyn", Value(1)},
                               {"ilosc", Value(1.0)},
                               {"cena", Value(50.0)},
                               {"cena_pobon", Value(50.0)}});
        db::areas().close_all();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "e2e_register_document: %s\n", e.what());
        return 1;
    }
    return 0;
}
