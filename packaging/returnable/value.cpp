// The gross value of a stored document's returnable packaging (WART_OPAKOW): its packaging
// items valued at gross sale prices, negated for the correction kinds. Only reads.
#include <string>

#include "packaging/balances/knt_journal.h"
#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/vat_rates.h"

namespace packaging {

using platform::Value;
namespace db = platform::db;

namespace {

constexpr int kNaglowekByReference = 3;
constexpr int kPozycjeByReference = 1;
constexpr const char* kCorrectionKind = "4";

}  // namespace

double wart_opakow(const std::string& odn) {
    DeletedRowsHidden hidden;
    const std::string przeds = platform::memvar::text("p_przds");
    const std::string zaklad = platform::memvar::text("p_zkld");
    double total = 0;
    {
        db::SavedAreas saved;
        if (!saved.save("NAGLOWEK", kNaglowekByReference) ||
            !saved.save("POZYCJE", kPozycjeByReference))
            return 0;
        db::WorkArea& n = *db::areas().find("naglowek");
        db::WorkArea& p = *db::areas().find("pozycje");
        const std::string key = przeds + zaklad + odn;
        if (n.seek(Value(key)) && p.seek(Value(key))) {
            const bool gross = db::field_value(n, "od_brutta").as_log();
            for (; !p.eof() && db::field_text(p, "przeds") == przeds &&
                   db::field_text(p, "zaklad") == zaklad && db::field_text(p, "odnosnik") == odn &&
                   platform::val(db::field_text(p, "nr_poz")) == 0;
                 p.skip(1)) {
                if (platform::val(db::field_text(p, "nr_poz_gl")) != 0 ||
                    db::field_text(p, "grupa") != "o")
                    continue;
                double g = db::field_num(p, "cena_sp");
                if (!gross)
                    g += platform::e_round(
                        g * platform::suite::getprocptu(db::field_value(p, "vat_symbol")) / 100, 2);
                total += platform::e_round(db::field_num(p, "il_analit") * g, 2);
            }
        }
    }
    db::WorkArea* d = db::areas().find("dokument");
    if (total != 0 && d && !d->eof() && db::field_text(*d, "magazyn") == kCorrectionKind)
        total = -total;
    return total;
}

}  // namespace packaging
