// The customer's price of a goods card from the price lists of a data folder, as a sales line
// would get it: prints the price and N or B (net, gross).
// Usage: e2e_pricelist_price <configuration folder> <enterprise> <branch> <customer> <goods code>
#include <cstdio>
#include <string>

#include "goods/pricelists/pricelists.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/folders.h"
#include "platform/suite/startup.h"
#include "platform/term/backend.h"
#include "platform/text/polish.h"

int main(int argc, char** argv) {
    using namespace platform;
    if (argc != 6) {
        std::fprintf(stderr,
                     "usage: e2e_pricelist_price <folder> <enterprise> <branch> "
                     "<customer> <goods code>\n");
        return 2;
    }
    try {
        term::install_virtual();
        suite::_kat_ini(argv[1]);
        if (!suite::set_enterprise_and_branch(argv[2], argv[3])) return 1;
        db::set_deleted(true);
        if (!db::_open_set("CENNIK|CEN_TOW|CENKONTR|GRUPY|MATGRUPY|STAN_MAG", "SSSSSS")) return 1;
        const std::string kontrahent = padr(argv[4], 6);
        memvar::declare_public("sp_csp_cen") = Value(3);
        db::WorkArea& sm = *db::areas().find("stan_mag");
        sm.set_order(4);
        const std::string code = padr(argv[5], db::field_width(sm, "material"));
        if (!sm.seek(Value(text::_pl(suite::przeds() + suite::zaklad() + "11" + code)))) return 1;
        bool gross = false;
        const double price = goods::pricelists::c_sp_z_cen(kontrahent, db::field_num(sm, "magazyn"),
                                                           code, db::field_num(sm, "cena"), gross);
        std::printf("%s %s\n", alltrim(str(price, 13, 2)).c_str(), gross ? "B" : "N");
        db::areas().close_all();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "e2e_pricelist_price: %s\n", e.what());
        return 1;
    }
    return 0;
}
