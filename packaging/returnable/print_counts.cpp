// How many rows the printed packaging tables of a document have: the packaging items gathered
// per packaging and warehouse (and purchase price without price history), as the printed
// table gathers them, for "#op"
// (ILE_POPAK), and the document's balance rows gathered per packaging, warehouse and sale price
// for "#ro" (ILE_OPAK_R). The print engine prints a table only when its count is not 0.
#include <string>

#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"

namespace packaging {

using platform::Value;
namespace db = platform::db;

int ile_popak(const std::string& odn) {
    Value saved;
    if (!db::zap_obszar(saved, "POZYCJE", 1)) return 0;
    db::WorkArea& p = *db::areas().find("pozycje");
    const std::string branch = platform::suite::branch_key();
    const std::string ref = platform::padr(odn, 6);
    const std::string zero = platform::str(0, 5);
    const bool sp_ceny = platform::memvar::log("sp_ceny");
    auto of_document = [&] {
        return !p.eof() && db::field_text(p, "przeds") + db::field_text(p, "zaklad") == branch &&
               db::field_text(p, "odnosnik") == ref && db::field_text(p, "nr_poz") == zero;
    };
    int rows = 0;
    if (p.seek(Value(branch + ref + zero))) {
        while (of_document()) {
            // A line of the deposit document opens no row of the printed table either: a
            // document holding only such lines prints no table at all.
            if (platform::val(db::field_text(p, "nr_poz_gl")) != 0 ||
                db::field_text(p, "grupa") != "o" || db::field_value(p, "dok_kauc").as_log(false)) {
                p.skip(1);
                continue;
            }
            const std::string mat = db::field_text(p, "material");
            const double mag = db::field_num(p, "magazyn"), cena = db::field_num(p, "cena");
            ++rows;
            p.skip(1);
            while (of_document() && platform::val(db::field_text(p, "nr_poz_gl")) == 0 &&
                   db::field_text(p, "material") == mat && db::field_num(p, "magazyn") == mag &&
                   (!sp_ceny || db::field_num(p, "cena") == cena))
                p.skip(1);
        }
    }
    db::odtw_obszar(saved);
    return rows;
}

int ile_opak_r(const std::string& odn) {
    Value saved;
    if (!db::zap_obszar(saved, "KNT_OPAK", 3)) return 0;
    db::WorkArea& k = *db::areas().find("knt_opak");
    const std::string zaklad = platform::memvar::text("p_zkld");
    const std::string ref = platform::padr(odn, 6);
    int rows = 0;
    if (k.seek(Value(std::string(7, ' ') + platform::text::_pl(zaklad + ref)))) {
        std::string last;
        for (bool first = true; !k.eof() && db::field_text(k, "odnosnik") == ref &&
                                db::field_text(k, "zaklad") == zaklad &&
                                platform::alltrim(db::field_text(k, "transakcja")).empty();
             k.skip(1), first = false) {
            const std::string group = db::field_text(k, "opakowanie") +
                                      platform::str(db::field_num(k, "magazyn"), 3) +
                                      platform::str(db::field_num(k, "cena_sp"), 13, 2);
            if (first || group != last) ++rows;
            last = group;
        }
    }
    db::odtw_obszar(saved);
    return rows;
}

}  // namespace packaging
