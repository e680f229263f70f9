// The goods data the Nestle export needs and the demo folder lacks, put in place through the
// program's own layers: three goods additional-data definitions (the Nestle code, the Nestle
// unit, the Nestle unit's weight in grams), a goods group "Lody Nestle" (number 7) holding the
// goods given, and each goods item's three values.
//   e2e_nestle_fixture <configuration folder> <enterprise> <branch> <goods code>...
#include <cstdio>
#include <filesystem>
#include <string>

#include "goods/adddata/definitions.h"
#include "goods/adddata/item_data.h"
#include "goods/groups/groups.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/folders.h"
#include "platform/suite/startup.h"
#include "platform/term/backend.h"
#include "platform/text/polish.h"
#include "tests/e2e/fixture_frame.h"

namespace {

using namespace platform;

bool definitions() {
    const std::string path =
        fs::map_path(goods::definition_file("MD", suite::przeds(), suite::zaklad()));
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    memvar::declare_public("md_ilosc") = Value(3);
    const struct {
        const char* name;
        int type, width;
    } defs[3] = {
        {"Kod EAN Nestle", 2, 15}, {"Jednostka Nestle", 2, 10}, {"Waga Nestle [g]", 1, 10}};
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        memvar::declare_public("md_n" + n) = Value(std::string(defs[i].name));
        memvar::declare_public("md_t" + n) = Value(defs[i].type);
        memvar::declare_public("md_s" + n) = Value(defs[i].width);
        memvar::declare_public("md_u" + n) = Value(0);
        memvar::declare_public("md_hash" + n) = Value(i + 1);
    }
    return save_memvars(path, "md_*");
}

bool group() {
    db::WorkArea& g = *db::areas().find("grupy");
    db::areas().select_area(g.number());
    if (!db::_appe_blan()) return false;
    db::put_field(g, "przeds", Value(suite::przeds()));
    db::put_field(g, "zaklad", Value(suite::zaklad()));
    db::put_field(g, "grupa", Value("    7"));
    db::put_field(g, "nazwa", Value("Lody Nestle"));
    db::_db_unlock(0);
    return true;
}

bool goods_item(const std::string& code) {
    const std::string material = padr(code, 13);
    if (!goods::append_membership("    7", material)) return false;
    db::WorkArea& s = *db::areas().find("stan_mag");
    s.set_order(2);
    if (!s.seek(Value(text::_pl(suite::przeds() + suite::zaklad() + "11" + material))))
        return false;
    const Value id(db::field_text(s, "id_mater"));
    return goods::zap_dodana(id, Value(1), Value("NST" + code), Value(2), Value(15), Value(0)) &&
           goods::zap_dodana(id, Value(2), Value("opak.     "), Value(2), Value(10), Value(0)) &&
           goods::zap_dodana(id, Value(3), Value(6000.0), Value(1), Value(10), Value(0));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: e2e_nestle_fixture <folder> <enterprise> <branch> <goods>...\n");
        return 2;
    }
    return zel_e2e::run_fixture("e2e_nestle_fixture", argv, [&] {
        if (!db::_open_set("GRUPY | MATGRUPY | STAN_MAG | MATERDOD", "SSSS")) return 1;
        bool ok = definitions() && group();
        for (int i = 4; ok && i < argc; ++i) ok = goods_item(argv[i]);
        return ok ? 0 : 1;
    });
}
