// What the brewery order and category scripts need that the demo folder lacks, put in place
// through the program's own layers:
//   e2e_brewery_fixture <configuration folder> <enterprise> <branch> header-fields
//     NAGLOWEK made again with the additional document fields F21..F24 (the brewery's order
//     number, the representative's first name, surname and id), its records copied;
//   e2e_brewery_fixture <configuration folder> <enterprise> <branch> settings <host> <login>
//       <password> <port> <exchange folder>
//     the brewery exchange's settings saved as its settings screen saves them: the FTP server,
//     warehouse 1, the orders made as "Zm " with F21..F24, the category data in the goods data
//     11..14;
//   e2e_brewery_fixture <configuration folder> <enterprise> <branch> goods-data
//     the branch's goods additional-data definitions 11 and 12 (texts), 13 and 14 (numbers).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "exchange/brewery/settings.h"
#include "goods/adddata/definitions.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/folders.h"
#include "platform/suite/schema.h"
#include "platform/suite/startup.h"
#include "platform/term/backend.h"
#include "tests/e2e/fixture_frame.h"

namespace {

using namespace platform;
namespace sfs = std::filesystem;

int header_fields() {
    if (!db::_open_set("NAGLOWEK", "E")) return 1;
    db::WorkArea& w = *db::areas().find("naglowek");
    const std::string folder = sfs::path(w.table().path()).parent_path().string();
    struct Row {
        std::vector<Value> values;
        bool deleted;
    };
    std::vector<Row> rows;
    const int fields = w.table().field_count();
    for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
        w.go_to(r);
        Row row{{}, w.table().deleted()};
        for (int i = 0; i < fields; ++i) row.values.push_back(w.get(i));
        rows.push_back(std::move(row));
    }
    db::areas().close_all();
    for (const auto& e : sfs::directory_iterator(folder))
        if (platform::upper_ascii(e.path().stem().string()) == "NAGLOWEK") sfs::remove(e.path());
    suite::TableSchema s = *suite::find_schema("NAGLOWEK");
    s.fields.push_back({"F21", 'C', 20, 0});
    s.fields.push_back({"F22", 'C', 20, 0});
    s.fields.push_back({"F23", 'C', 30, 0});
    s.fields.push_back({"F24", 'C', 10, 0});
    suite::create_table(folder, s, [&](db::WorkArea& n) {
        for (const Row& row : rows) {
            if (!n.append_blank(false)) throw std::runtime_error("append refused");
            for (int i = 0; i < fields; ++i) n.put(i, row.values[static_cast<size_t>(i)]);
            if (row.deleted) n.delete_record();
            n.table().flush_record();
        }
    });
    return 0;
}

int settings(char** a) {
    if (!exchange::brewery::kp_ini()) return 1;
    const std::map<std::string, Value> values = {
        {"kp_na_ftp", Value(true)},
        {"kp_ftp_adr", Value(std::string(a[0]))},
        {"kp_ftp_log", Value(std::string(a[1]))},
        {"kp_ftp_pas", Value(std::string(a[2]))},
        {"kp_ftp_port", Value(std::atof(a[3]))},
        {"kp_ftp_tim", Value(10000.0)},
        {"kp_ftp_ssl", Value(false)},
        {"kp_ft_pass", Value(true)},
        {"kp_fcat", Value(std::string(a[4]))},
        {"kp_oddzial", Value(suite::zaklad() + "|")},
        {"kz_magi", Value("  1|")},
        {"kz_dokzam", Value("Zm ")},
        {"kz_nr_zam", Value("  21")},
        {"kz_ph_imie", Value("  22")},
        {"kz_ph_naz", Value("  23")},
        {"kz_ph_id", Value("  24")},
        {"kz_id_kat", Value("  11")},
        {"kz_kateg", Value("  12")},
        {"kz_przel_s", Value("  13")},
        {"kz_przel_l", Value("  14")},
    };
    for (const auto& [name, v] : values) memvar::assign(name, v);
    return exchange::brewery::zap_param(false) ? 0 : 1;
}

int goods_data() {
    const std::string path =
        fs::map_path(goods::definition_file("MD", suite::przeds(), suite::zaklad()));
    sfs::create_directories(sfs::path(path).parent_path());
    const std::pair<int, int> defs[] = {{11, 2}, {12, 2}, {13, 1}, {14, 1}};
    memvar::declare_public("md_ilosc") = Value(4);
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        memvar::declare_public("md_hash" + n) = Value(defs[i].first);
        memvar::declare_public("md_t" + n) = Value(defs[i].second);
        memvar::declare_public("md_s" + n) = Value(20);
        memvar::declare_public("md_u" + n) = Value(defs[i].second == 1 ? 2 : 0);
        memvar::declare_public("md_n" + n) = Value("Kategoria KP " + n);
    }
    return save_memvars(path, "md_*") ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 4 ? argv[4] : "";
    if (!((what == "header-fields" && argc == 5) || (what == "settings" && argc == 10) ||
          (what == "goods-data" && argc == 5))) {
        std::fprintf(stderr,
                     "usage: e2e_brewery_fixture <folder> <enterprise> <branch> header-fields\n"
                     "       e2e_brewery_fixture <folder> <enterprise> <branch> settings <host> "
                     "<login> <password> <port> <exchange folder>\n"
                     "       e2e_brewery_fixture <folder> <enterprise> <branch> goods-data\n");
        return 2;
    }
    return zel_e2e::run_fixture("e2e_brewery_fixture", argv, [&] {
        memvar::declare_public("p_query") = Value(1);
        return what == "header-fields" ? header_fields()
               : what == "settings"    ? settings(argv + 5)
                                       : goods_data();
    });
}
