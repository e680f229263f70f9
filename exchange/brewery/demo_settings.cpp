// What a new demo data folder needs to try the brewery exchange: a goods group of the demo's
// drinks as the brewery's own goods, the goods' additional data the assortment file names (the
// converters to pieces and litres and the alcohol volume, filled in for the drinks), the
// document's additional data of the brewery's order number and of its sales representative's
// first name, surname and id (fields F71 to F74 in the document headers), and the exchange's
// settings sets (the demo's branch, its warehouse 1, that group and those data, the sales kinds
// of invoices and receipts, the customer order kind "Zm " for the brewery's orders; the files
// written into the exchange folder the sets propose). Written once, when the demo is made.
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
#include "platform/suite/datafolder.h"
#include "platform/suite/folders.h"
#include "platform/suite/schema.h"
#include "platform/suite/startup.h"
#include "platform/text/polish.h"

namespace exchange::brewery {

namespace {

using platform::Value;
namespace db = platform::db;
namespace memvar = platform::memvar;

constexpr const char* kDemoGroup = "    0";
// The document's additional datum of the order number. A document's datum is printed where its
// print format carries "#" and its number, and the print formats' codes up to 70 are the
// printout's own (01 the document's date, 03 and 04 the seller's address...): the data take
// numbers above 70, so that a document's window of additional data asks them only where its
// format prints them.
constexpr int kOrderDatum = 71;
// The document's additional data the brewery's orders fill: number, name, width, setting.
struct DocDatum {
    int number;
    const char* name;
    int width;
    const char* setting;
};
constexpr DocDatum kDocData[] = {{kOrderDatum, "Numer zamo`wienia KP", 30, "kz_nr_zam"},
                                 {72, "Imie` przedstawiciela KP", 20, "kz_ph_imie"},
                                 {73, "Nazwisko przedstawiciela KP", 30, "kz_ph_naz"},
                                 {74, "Id przedstawiciela KP", 20, "kz_ph_id"}};
constexpr const char* kSalesKinds[] = {"Fa ", "Sn "};  // the reported sales kinds
constexpr const char* kOrderKind = "Zm ";              // the customer order of a brewery order

// The drinks' additional data: one piece in a pack, a litre of juice and a litre and a half
// of water in it, no alcohol (an empty value has no row).
bool drinks_data(const std::vector<std::string>& drinks) {
    if (!db::_open_set("MATERDOD", "S")) return false;
    struct Close {
        ~Close() { db::_close_set("MATERDOD"); }
    } close;
    db::WorkArea& s = *db::areas().find("stan_mag");
    db::WorkArea& d = *db::areas().find("materdod");
    const std::string przeds = platform::suite::przeds(), zaklad = platform::suite::zaklad();
    std::vector<std::string> done;
    for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
        s.go_to(r);
        const std::string mat = db::field_text(s, "material");
        const std::string id = db::field_text(s, "id_mater");
        if (s.table().deleted() || db::field_text(s, "przeds") != przeds ||
            db::field_text(s, "zaklad") != zaklad || db::field_text(s, "filt") != "11" ||
            platform::alltrim(id).empty() ||
            std::find(drinks.begin(), drinks.end(), mat) == drinks.end() ||
            std::find(done.begin(), done.end(), id) != done.end())
            continue;
        done.push_back(id);
        const bool water = db::field_text(s, "nazwa_mat").rfind("Woda ", 0) == 0;
        const std::pair<int, double> values[] = {{1, 1.0}, {2, water ? 1.5 : 1.0}};
        db::AreaGuard g(d.number());
        for (const auto& [number, value] : values) {
            if (!db::_appe_blan()) return false;
            db::put_field(d, "zaklad", Value(zaklad));
            db::put_field(d, "id_mater", Value(id));
            db::put_field(d, "nr_pola", Value(platform::str(number, 4, 0)));
            db::put_field(d, "typ", Value("N"));
            db::put_field(d, "dlugosc", Value(10));
            db::put_field(d, "ulamek", Value(2));
            db::put_field(d, "wartosc", Value(platform::str(value, 10, 2)));
            d.table().flush_record();
            db::_db_unlock(1);
        }
    }
    return true;
}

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
    if (!drinks_data(drinks)) return false;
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
    const std::string path = platform::fs::map_path(
        goods::definition_file("MD", platform::suite::przeds(), platform::suite::zaklad()));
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

// The definitions of the document's additional data of the brewery's orders.
bool order_number_datum() {
    const std::string path =
        platform::fs::map_path(platform::suite::przeds_path(platform::suite::przeds()) +
                               platform::fmemorxpf("faktury.mem"));
    memvar::declare_public("fx_ilosc") = Value(static_cast<int>(std::size(kDocData)));
    for (size_t i = 0; i < std::size(kDocData); ++i) {
        const std::string n = std::to_string(i + 1);
        memvar::declare_public("fx_hash" + n) = Value(kDocData[i].number);
        memvar::declare_public("fx_n" + n) = Value(platform::text::_p(kDocData[i].name));
        memvar::declare_public("fx_t" + n) = Value(2);  // text
        memvar::declare_public("fx_u" + n) = Value(0);
        memvar::declare_public("fx_s" + n) = Value(kDocData[i].width);
    }
    const bool ok = platform::save_memvars(path, "fx_*");
    memvar::release_publics("fx_*");
    return ok;
}

// The demo's invoices and receipts get the customer's order number "ZAM/" + their reference.
bool order_numbers() {
    if (!db::_open_set("NAGLOWEK", "S")) return false;
    struct Close {
        ~Close() { db::_close_set("NAGLOWEK"); }
    } close;
    db::WorkArea& n = *db::areas().find("naglowek");
    const std::string field = "F" + std::to_string(kOrderDatum);
    if (!db::has_field(n, field)) return false;
    db::AreaGuard g(n.number());
    const std::string przeds = platform::suite::przeds(), zaklad = platform::suite::zaklad();
    for (uint32_t r = 1; r <= n.table().record_count(); ++r) {
        n.go_to(r);
        const std::string kind = db::field_text(n, "dokument");
        if (n.table().deleted() || db::field_text(n, "przeds") != przeds ||
            db::field_text(n, "zaklad") != zaklad ||
            (kind != kSalesKinds[0] && kind != kSalesKinds[1]))
            continue;
        if (!db::_rec_lock()) return false;
        db::put_field(n, field, Value("ZAM/" + platform::alltrim(db::field_text(n, "odnosnik"))));
        n.table().flush_record();
        db::_db_unlock(0);
    }
    return true;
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
        {"kz_doki", Value("^" + std::string(kSalesKinds[0]) + "^" + kSalesKinds[1])},
        {"kz_dokzam", Value(kOrderKind)},
    };
    for (const auto& [name, v] : values) memvar::assign(name, v);
    for (const DocDatum& d : kDocData)
        memvar::assign(d.setting, Value(platform::str(d.number, 4, 0)));
    return zap_param(false);
}

}  // namespace

bool demo_headers_field(std::string_view enterprise, std::string_view branch) {
    if (!platform::suite::set_enterprise_and_branch(enterprise, branch)) return false;
    const std::string folder = db::przeds_path();
    if (!platform::suite::table_exists(folder, "NAGLOWEK")) return false;
    {
        if (!db::_open_set("NAGLOWEK", "E")) return false;
        struct Close {
            ~Close() { db::_close_set("NAGLOWEK"); }
        } close;
        // Only the demo's new, empty headers table is made again.
        if (db::areas().find("naglowek")->table().record_count() != 0) return false;
    }
    const platform::suite::TableSchema* schema = platform::suite::find_schema("NAGLOWEK");
    if (!schema) return false;
    platform::suite::TableSchema headers = *schema;
    for (const DocDatum& d : kDocData)
        headers.fields.push_back({"F" + std::to_string(d.number), 'C', d.width, 0});
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        std::string stem = e.path().stem().string();
        for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (stem == "NAGLOWEK") std::filesystem::remove(e.path(), ec);
    }
    try {
        platform::suite::create_table(folder, headers);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

std::vector<std::string> write_demo_settings() {
    std::vector<std::string> problems;
    if (!drinks_group()) problems.push_back("grupa towarowa KP");
    if (!goods_data()) problems.push_back("dane dodatkowe towaro`w KP");
    if (!order_number_datum() || !order_numbers())
        problems.push_back("dane dodatkowe dokumento`w KP");
    if (!settings_sets()) problems.push_back("parametry wymiany z KP");
    return problems;
}

}  // namespace exchange::brewery
