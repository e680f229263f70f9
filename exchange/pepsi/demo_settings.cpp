// What a new demo data folder needs to try the Pepsi reports: the folder the Pepsi files arrive
// in (in the enterprise's Pepsi folder), the identifiers that begin the names of the sales
// report and the stocktaking file, the stocktaking pattern's identifier and a stocktaking
// pattern as Pepsi gives it, listing goods of the Pepsi warehouse. The Pepsi warehouse is
// warehouse 1 by default already. Written once, when the demo is made.
#include <string>
#include <vector>

#include "exchange/pepsi/pepsi.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/suite/current.h"
#include "platform/suite/params.h"

namespace exchange::pepsi {

namespace {

namespace db = platform::db;
namespace fs = platform::fs;
namespace suite = platform::suite;

constexpr const char* kPatternId = "WZ";
// The identifiers that begin the names of the sales report and of the stocktaking file.
constexpr const char* kSalesId = "SPRZD";
constexpr const char* kStocktakingId = "INWEN";
constexpr size_t kPatternGoods = 4;

// The goods codes of the first cards of the Pepsi warehouse, in record order.
std::vector<std::string> pepsi_goods() {
    std::vector<std::string> goods;
    if (!db::_open_set("STAN_MAG", "S")) return goods;
    struct Close {
        ~Close() { db::_close_set("STAN_MAG"); }
    } close;
    db::WorkArea& s = *db::areas().find("stan_mag");
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    const double mag = platform::memvar::num("sp_psi_mag", 1);
    for (uint32_t r = 1; r <= s.table().record_count() && goods.size() < kPatternGoods; ++r) {
        s.go_to(r);
        if (s.table().deleted() || db::field_text(s, "przeds") != przeds ||
            db::field_text(s, "zaklad") != zaklad || db::field_text(s, "filt") != "11" ||
            db::field_num(s, "magazyn") != mag)
            continue;
        const std::string mat = platform::alltrim(db::field_text(s, "material"));
        bool seen = false;
        for (const std::string& g : goods) seen = seen || g == mat;
        if (!seen) goods.push_back(mat);
    }
    return goods;
}

// The pattern: its two header lines (the second ends with the day of the count), then a line
// per product: the line number, the unit, the goods code and the product's name.
bool pattern(const std::string& folder) {
    const std::vector<std::string> goods = pepsi_goods();
    if (goods.empty()) return false;
    std::string text = "#!PEPSI\r\n#!STAN NA " + platform::dtos(platform::today()) + "\r\n";
    int n = 0;
    for (const std::string& g : goods)
        text += std::to_string(++n) + ";szt;" + g + ";" + g + "\r\n";
    return fs::writefile(folder + "\\" + kPatternId + "01.txt", text);
}

}  // namespace

std::vector<std::string> write_demo_settings() {
    std::vector<std::string> problems;
    const std::string folder = psi_katalog() + "\\PLIKI";
    for (const std::string& f : {psi_katalog(), folder})
        if (!fs::isdir(f)) fs::makedir(f);
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    if (!fs::isdir(folder) ||
        !suite::store_sp(przeds, zaklad, "sp_psi_ka1", platform::Value(folder)) ||
        !suite::store_sp(przeds, zaklad, "sp_psi_in3", platform::Value(kPatternId)) ||
        !suite::store_sp(przeds, zaklad, "sp_psi_in2", platform::Value(kSalesId)) ||
        !suite::store_sp(przeds, zaklad, "sp_psi_in4", platform::Value(kStocktakingId)))
        problems.push_back("parametry interfejsu Pepsi");
    else if (!pattern(folder))
        problems.push_back("wzorzec inwentaryzacji Pepsi");
    return problems;
}

}  // namespace exchange::pepsi
