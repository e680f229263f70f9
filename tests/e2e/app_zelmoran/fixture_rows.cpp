// Data the demo folder does not hold, put in place for the end-to-end scripts through the
// program's own layers (tables with every index tag updated, memory files in their format):
//   e2e_fixture_rows <configuration folder> <enterprise> <branch> packaging <customer>
//       <packaging code> <warehouse> <quantity> <purchase price> <sale price>
//     adds a packaging balance row of a customer to KNT_OPAK;
//   e2e_fixture_rows <configuration folder> <enterprise> <branch> definition <name> <width>
//     writes the goods additional-data definition file with one text definition;
//   e2e_fixture_rows <configuration folder> <enterprise> <branch> unit <name>
//     writes it with one definition of a unit of measure (a dictionary over the units table);
//   e2e_fixture_rows <configuration folder> <enterprise> <branch> receipt <kind> <number>
//       <yyyymmdd> <payment form> <net> <vat>
//     adds the header of a receipt made at the shop's till to NAGLOWEK;
//   e2e_fixture_rows <configuration folder> <enterprise> <branch> param <memory file> <name>
//       <value>
//     sets one parameter in a parameter memory file (.T., .F. or a number);
//   e2e_fixture_rows <configuration folder> <enterprise> <branch> substitute <goods>
//       <warehouse> <substitute> <warehouse> <type mark>
//     adds a substitute of a goods item to ZAMIEN (purchase prices 0: the register with price
//     history);
//   e2e_fixture_rows <configuration folder> <enterprise> <branch> vat <reference>
//     adds an entry of the document to the VAT register (the document was passed to it).
//   e2e_fixture_rows <configuration folder> <enterprise> <branch> settlement <customer> <kind>
//       <number> <amount>
//     adds a sale settlement of a customer to ROZRACH, the amount still owed.
//   e2e_fixture_rows <configuration folder> <enterprise> <branch> scale
//     adds a scale of every station (kind "  3  1") to the branch's devices in FISK_URZ.
//   e2e_fixture_rows <configuration folder> <enterprise> <branch> task <name> <reference>
//       <yyyymmdd term or -> <state>
//     adds a serial task of the branch to FAKT_SER: a monthly cycle on the 1st from its term,
//     its base and last document the reference, its state (blank, "0", "1" or "2") as given.
//   e2e_fixture_rows <configuration folder> <enterprise> <branch> warehouses <operator> <list>
//     gives the operator the warehouses he may work in (OPERATOR's magazyny, e.g. "1" or "1,2").
//   e2e_fixture_rows index <folder> <table>
//     checks the table's index in that folder (a copy taken while the program runs): every
//     order holds each record its condition admits exactly once, in the order of the keys the
//     records give; the faults go to the error output (exit code 1).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "goods/adddata/definitions.h"
#include "platform/core/dates.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/order_hooks.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/folders.h"
#include "platform/suite/startup.h"
#include "platform/term/backend.h"

namespace {

using namespace platform;

int packaging_row(char** a) {
    if (!db::_open_set("KNT_OPAK", "S")) return 1;
    db::WorkArea& w = *db::areas().find("knt_opak");
    db::areas().select_area(w.number());
    if (!db::_appe_blan()) return 1;
    db::put_field(w, "zaklad", Value(suite::zaklad()));
    db::put_field(w, "kontrahent", Value(padl(a[0], 6)));
    db::put_field(w, "opakowanie", Value(std::string(a[1])));
    db::put_field(w, "magazyn", Value(std::atof(a[2])));
    db::put_field(w, "ilosc", Value(std::atof(a[3])));
    db::put_field(w, "cena", Value(std::atof(a[4])));
    db::put_field(w, "cena_sp", Value(std::atof(a[5])));
    db::_db_unlock(0);
    return 0;
}

int definition(char** a) {
    const std::string path =
        fs::map_path(goods::definition_file("MD", suite::przeds(), suite::zaklad()));
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    memvar::declare_public("md_ilosc") = Value(1);
    memvar::declare_public("md_n1") = Value(std::string(a[0]));
    memvar::declare_public("md_t1") = Value(2);  // text
    memvar::declare_public("md_s1") = Value(std::atof(a[1]));
    memvar::declare_public("md_u1") = Value(0);
    memvar::declare_public("md_hash1") = Value(1);
    return save_memvars(path, "md_*") ? 0 : 1;
}

int unit_definition(char** a) {
    const std::string path =
        fs::map_path(goods::definition_file("MD", suite::przeds(), suite::zaklad()));
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    memvar::declare_public("md_ilosc") = Value(1);
    memvar::declare_public("md_n1") = Value(std::string(a[0]));
    memvar::declare_public("md_t1") = Value(5);  // a dictionary table
    memvar::declare_public("md_b1") = Value("jm");
    memvar::declare_public("md_s1") = Value(3);
    memvar::declare_public("md_u1") = Value(0);
    memvar::declare_public("md_hash1") = Value(1);
    return save_memvars(path, "md_*") ? 0 : 1;
}

int receipt(char** a) {
    if (!db::_open_set("NAGLOWEK", "S")) return 1;
    db::WorkArea& w = *db::areas().find("naglowek");
    db::areas().select_area(w.number());
    if (!db::_appe_blan()) return 1;
    db::put_field(w, "przeds", Value(suite::przeds()));
    db::put_field(w, "zaklad", Value(suite::zaklad()));
    db::put_field(w, "dokument", Value(std::string(a[0])));
    db::put_field(w, "nr_dowodu", Value(std::string(a[1])));
    db::put_field(w, "data_dok", Value(stod(a[2])));
    db::put_field(w, "forma_plat", Value(std::string(a[3])));
    db::put_field(w, "wartosc", Value(std::atof(a[4])));
    db::put_field(w, "kw_podatku", Value(std::atof(a[5])));
    db::put_field(w, "operator", Value("Kasjer"));
    db::put_field(w, "aktualny", Value(true));
    db::_db_unlock(0);
    return 0;
}

int param(char** a) {
    const std::string name = a[1], value = a[2];
    const Value v = value == ".T."   ? Value(true)
                    : value == ".F." ? Value(false)
                                     : Value(std::atof(a[2]));
    return update_memfile(a[0],
                          [&](MemVars& vars) {
                              for (auto& [n, old] : vars)
                                  if (n == memvar::canonical(name)) {
                                      old = v;
                                      return;
                                  }
                              vars.emplace_back(memvar::canonical(name), v);
                          })
               ? 0
               : 1;
}

int substitute(char** a) {
    if (!db::_open_set("ZAMIEN", "S")) return 1;
    db::WorkArea& w = *db::areas().find("zamien");
    db::areas().select_area(w.number());
    if (!db::_appe_blan()) return 1;
    db::put_field(w, "zaklad", Value(suite::zaklad()));
    db::put_field(w, "material", Value(std::string(a[0])));
    db::put_field(w, "cena", Value(0.0, 13, 2));
    db::put_field(w, "magazyn", Value(std::atof(a[1])));
    db::put_field(w, "zamiennik", Value(std::string(a[2])));
    db::put_field(w, "cen_zam", Value(0.0, 13, 2));
    db::put_field(w, "mag_zam", Value(std::atof(a[3])));
    db::put_field(w, "typ_zam", Value(std::atof(a[4])));
    db::_db_unlock(0);
    return 0;
}

}  // namespace

int vat_entry(char** a) {
    if (!db::_open_set("VAT", "S")) return 1;
    db::WorkArea& w = *db::areas().find("vat");
    db::areas().select_area(w.number());
    if (!db::_appe_blan()) return 1;
    db::put_field(w, "przeds", Value(suite::przeds()));
    db::put_field(w, "zaklad", Value(suite::zaklad()));
    db::put_field(w, "odnosnik", Value(padl(a[0], 6)));
    db::put_field(w, "rodz_ewid", Value("FV"));
    db::put_field(w, "nr_ewid", Value("  1"));
    db::_db_unlock(0);
    return 0;
}

int settlement(char** a) {
    if (!db::_open_set("ROZRACH", "S")) return 1;
    db::WorkArea& w = *db::areas().find("rozrach");
    db::areas().select_area(w.number());
    if (!db::_appe_blan()) return 1;
    const double amount = platform::val(a[3]);
    db::put_field(w, "przeds", Value(suite::przeds()));
    db::put_field(w, "zaklad", Value(suite::zaklad()));
    db::put_field(w, "oper_kier", Value("s"));
    db::put_field(w, "kontrahent", Value(padl(a[0], 6)));
    db::put_field(w, "dokument", Value(padr(a[1], 3)));
    db::put_field(w, "nr_dowodu", Value(std::string(a[2])));
    db::put_field(w, "wartosc", Value(amount));
    db::put_field(w, "do_zaplaty", Value(amount));
    db::_db_unlock(0);
    return 0;
}

int serial_task(char** a) {
    if (!db::_open_set("FAKT_SER", "S")) return 1;
    db::WorkArea& w = *db::areas().find("fakt_ser");
    db::areas().select_area(w.number());
    if (!db::_appe_blan()) return 1;
    const std::string term = a[2];
    const Date d = term == "-" ? Date{} : platform::stod(term);
    db::put_field(w, "zaklad", Value(suite::zaklad()));
    db::put_field(w, "zadanie", Value(std::string(a[0])));
    db::put_field(w, "odn_baz", Value(padl(a[1], 6)));
    db::put_field(w, "odn_biez", Value(padl(a[1], 6)));
    db::put_field(w, "okres", Value("M  101WN"));
    db::put_field(w, "d_pocz", Value(d));
    db::put_field(w, "d_plan", Value(d));
    db::put_field(w, "d_term", Value(d));
    db::put_field(w, "zazn", Value(std::string(a[3])));
    db::_db_unlock(0);
    return 0;
}

int scale_device() {
    if (!db::_open_set("FISK_URZ", "S")) return 1;
    db::WorkArea& w = *db::areas().find("fisk_urz");
    db::areas().select_area(w.number());
    if (!db::_appe_blan()) return 1;
    db::put_field(w, "przeds", Value(suite::przeds()));
    db::put_field(w, "zaklad", Value(suite::zaklad()));
    db::put_field(w, "kodurz", Value("W1 "));
    db::put_field(w, "kodslo", Value("  3  1"));
    db::put_field(w, "opis", Value("Waga"));
    db::_db_unlock(0);
    return 0;
}

// Every order of the table against its records (deleted ones included, as the index holds them).
int operator_warehouses(char** a) {
    const std::string path = suite::table_file(suite::config_folder_native(), "OPERATOR");
    const int n = db::areas().open(path, "operator", {}, 0, false);
    db::WorkArea& w = *db::areas().area(n);
    db::areas().select_area(n);
    for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
        w.go_to(r);
        if (w.table().deleted() || db::field_num(w, "numer") != std::atof(a[0])) continue;
        if (!db::_rec_lock()) return 1;
        db::put_field(w, "magazyny", Value(std::string(a[1])));
        w.table().flush(true);
        db::_db_unlock(0);
        return 0;
    }
    return 1;
}

int check_index(const char* folder, const char* table) {
    if (!db::_open_local(folder, table, "checked", "S")) {
        std::fprintf(stderr, "cannot open %s in %s: %s\n", table, folder,
                     db::last_table_error().c_str());
        return 1;
    }
    db::WorkArea& w = *db::areas().find("checked");
    db::areas().select_area(w.number());
    db::set_deleted(false);
    int faults = 0;
    const uint32_t count = w.table().record_count();
    for (int n = 1; n <= w.order_count(); ++n) {
        w.set_order(n);
        db::Order* o = w.order();
        const std::string key_text = o->key_expression(), for_text = o->for_expression();
        std::vector<int> seen(count + 1, 0);
        std::string previous;
        bool first = true;
        for (uint32_t r = o->first(); r != 0; r = o->next(r)) {
            if (r > count) {
                std::fprintf(stderr, "%s: a key of record %u past the end\n", o->name().c_str(), r);
                ++faults;
                break;
            }
            ++seen[r];
            w.go_to(r);
            const std::string key = expr::eval_text(key_text).as_str();
            if (!first && (o->descending() ? key > previous : key < previous)) {
                std::fprintf(stderr, "%s: record %u (key \"%s\") out of order after \"%s\"\n",
                             o->name().c_str(), r, key.c_str(), previous.c_str());
                ++faults;
            }
            previous = key;
            first = false;
        }
        for (uint32_t r = 1; r <= count; ++r) {
            w.go_to(r);
            const bool admitted = for_text.empty() || expr::eval_text(for_text).as_log(false);
            const int want = admitted ? 1 : 0;
            if (seen[r] != want && !(o->unique() && seen[r] == 0)) {
                std::fprintf(stderr, "%s: record %u has %d keys, %d expected\n", o->name().c_str(),
                             r, seen[r], want);
                ++faults;
            }
        }
    }
    db::_close_local("checked");
    return faults == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "index") {
        try {
            term::install_virtual();
            return check_index(argv[2], argv[3]);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "e2e_fixture_rows: %s\n", e.what());
            return 1;
        }
    }
    const std::string what = argc > 4 ? argv[4] : "";
    if (!((what == "packaging" && argc == 11) || (what == "definition" && argc == 7) ||
          (what == "unit" && argc == 6) || (what == "receipt" && argc == 11) ||
          (what == "param" && argc == 8) || (what == "substitute" && argc == 10) ||
          (what == "vat" && argc == 6) || (what == "scale" && argc == 5) ||
          (what == "task" && argc == 9) || (what == "settlement" && argc == 9) ||
          (what == "warehouses" && argc == 7))) {
        std::fprintf(stderr,
                     "usage: e2e_fixture_rows <folder> <enterprise> <branch> packaging <customer> "
                     "<code> <warehouse> <quantity> <price> <sale price>\n"
                     "       e2e_fixture_rows <folder> <enterprise> <branch> definition <name> "
                     "<width>\n"
                     "       e2e_fixture_rows <folder> <enterprise> <branch> unit <name>\n"
                     "       e2e_fixture_rows <folder> <enterprise> <branch> receipt <kind> "
                     "<number> <yyyymmdd> <payment form> <net> <vat>\n"
                     "       e2e_fixture_rows <folder> <enterprise> <branch> param <file> <name> "
                     "<value>\n"
                     "       e2e_fixture_rows <folder> <enterprise> <branch> substitute <goods> "
                     "<warehouse> <substitute> <warehouse> <type>\n"
                     "       e2e_fixture_rows <folder> <enterprise> <branch> vat <reference>\n"
                     "       e2e_fixture_rows <folder> <enterprise> <branch> settlement "
                     "<customer> <kind> <number> <amount>\n"
                     "       e2e_fixture_rows <folder> <enterprise> <branch> scale\n"
                     "       e2e_fixture_rows <folder> <enterprise> <branch> task <name> "
                     "<reference> <yyyymmdd|-> <state>\n"
                     "       e2e_fixture_rows <folder> <enterprise> <branch> warehouses "
                     "<operator> <list>\n");
        return 2;
    }
    try {
        term::install_virtual();
        suite::_kat_ini(argv[1]);
        if (!suite::set_enterprise_and_branch(argv[2], argv[3])) return 1;
        const int rc = what == "packaging"    ? packaging_row(argv + 5)
                       : what == "definition" ? definition(argv + 5)
                       : what == "receipt"    ? receipt(argv + 5)
                       : what == "param"      ? param(argv + 5)
                       : what == "substitute" ? substitute(argv + 5)
                       : what == "vat"        ? vat_entry(argv + 5)
                       : what == "scale"      ? scale_device()
                       : what == "task"       ? serial_task(argv + 5)
                       : what == "settlement" ? settlement(argv + 5)
                       : what == "warehouses" ? operator_warehouses(argv + 5)
                                              : unit_definition(argv + 5);
        db::areas().close_all();
        return rc;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "e2e_fixture_rows: %s\n", e.what());
        return 1;
    }
}
