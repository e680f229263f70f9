// What a new demo data folder needs to try the brewery exchange: a goods group of the demo's
// drinks as the brewery's own goods, the goods' additional data the assortment file names (the
// converters to pieces and litres and the alcohol volume), and the exchange's settings sets
// (the demo's branch, its warehouse 1, that group and those data; the files written into the
// exchange folder the sets propose). Written once, when the demo is made.
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "exchange/brewery/settings.h"
#include "goods/adddata/definitions.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/folders.h"

namespace exchange::brewery {

namespace {

using platform::Value;
namespace db = platform::db;
namespace memvar = platform::memvar;

constexpr const char* kDemoGroup = "    0";

// The group "Napoje" (the branch's first group number) with the demo's juices and waters.
bool drinks_group() {
    if (!db::_open_set("GRUPY|MATGRUPY|STAN_MAG", "SSS")) return false;
    struct Close {
        ~Close() { db::_close_set("GRUPY"); }
    } close;
    const std::string przeds = platform::suite::przeds(), zaklad = platform::suite::zaklad();
    db::WorkArea& s = *db::areas().find("stan_mag");
    std::vector<std::string> drinks;
    for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
        s.go_to(r);
        if (s.table().deleted() || db::field_text(s, "przeds") != przeds ||
            db::field_text(s, "zaklad") != zaklad || db::field_text(s, "filt") != "11")
            continue;
        const std::string name = db::field_text(s, "nazwa_mat");
        const std::string mat = db::field_text(s, "material");
        if ((name.rfind("Sok ", 0) == 0 || name.rfind("Woda ", 0) == 0) &&
            std::find(drinks.begin(), drinks.end(), mat) == drinks.end())
            drinks.push_back(mat);
    }
    if (drinks.empty()) return false;
    db::WorkArea& g = *db::areas().find("grupy");
    db::AreaGuard ga(g.number());
    if (!db::_appe_blan()) return false;
    db::put_field(g, "przeds", Value(przeds));
    db::put_field(g, "zaklad", Value(zaklad));
    db::put_field(g, "grupa", Value(kDemoGroup));
    db::put_field(g, "nazwa", Value("Napoje"));
    g.table().flush_record();
    db::_db_unlock(1);
    db::WorkArea& m = *db::areas().find("matgrupy");
    db::AreaGuard gm(m.number());
    for (const std::string& mat : drinks) {
        if (!db::_appe_blan()) return false;
        db::put_field(m, "przeds", Value(przeds));
        db::put_field(m, "zaklad", Value(zaklad));
        db::put_field(m, "grupa", Value(kDemoGroup));
        db::put_field(m, "material", Value(mat));
        m.table().flush_record();
        db::_db_unlock(1);
    }
    return true;
}

// The goods' additional data 1 to 3 (numbers): pieces and litres in a pack, alcohol volume.
bool goods_data() {
    const std::string path = platform::fs::map_path(goods::definition_file(
        "MD", platform::suite::przeds(), platform::suite::zaklad()));
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const char* names[] = {"Sztuki w opakowaniu", "Litry w opakowaniu", "Alkohol %"};
    memvar::declare_public("md_ilosc") = Value(3);
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        memvar::declare_public("md_hash" + n) = Value(i + 1);
        memvar::declare_public("md_n" + n) = Value(names[i]);
        memvar::declare_public("md_t" + n) = Value(1);
        memvar::declare_public("md_s" + n) = Value(10);
        memvar::declare_public("md_u" + n) = Value(2);
    }
    const bool ok = platform::save_memvars(path, "md_*");
    memvar::release_publics("md_*");
    return ok;
}

// The settings sets of the enterprise and its branch.
bool settings_sets() {
    if (!kp_ini()) return false;
    struct Release {
        ~Release() { kp_release(); }
    } release;
    const std::pair<const char*, Value> values[] = {
        {"kp_oddzial", Value(platform::suite::zaklad() + "|")},
        {"kz_magi", Value(platform::str(1, 3, 0) + "|")},
        {"kz_grkomp", Value("|" + std::string(kDemoGroup))},
        {"kz_przel_s", Value(platform::str(1, 4, 0))},
        {"kz_przel_l", Value(platform::str(2, 4, 0))},
        {"kz_obj_alk", Value(platform::str(3, 4, 0))},
    };
    for (const auto& [name, v] : values) memvar::assign(name, v);
    return zap_param(false);
}

}  // namespace

std::vector<std::string> write_demo_settings() {
    std::vector<std::string> problems;
    if (!drinks_group()) problems.push_back("grupa towarowa KP");
    if (!goods_data()) problems.push_back("dane dodatkowe towaro`w KP");
    if (!settings_sets()) problems.push_back("parametry wymiany z KP");
    return problems;
}

}  // namespace exchange::brewery
