// Converting the edited document between net and gross prices: every sale price of the work
// table converted on its own (rounded to the grosz), every line revalued under the new basis
// and the totals recomputed. The packaging lines of the document (its packaging work table, when
// it carries one) are converted with them, so that their value follows the new basis.
#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/vat_rates.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "sales/rules/rules.h"
#include "sales/sales.h"
#include "sales/services/internal.h"
#include "sales/services/services.h"

using namespace platform;
using namespace sales::services_detail;

namespace sales {

bool przel_netto_br(bool lNaNetto, const Value& lWyswietlac) {
    db::WorkArea& t = open_area("tymczas");
    const bool eof = t.eof();
    const uint32_t rec = t.recno();
    tk::WindowGuard note(tk::kom4(Value(std::string("przeliczanie cen ") +
                                        (lNaNetto ? "BRUTTO na NETTO." : "NETTO na BRUTTO."))));
    packaging::op_zm_ceny(!lNaNetto, lNaNetto);
    memvar::assign("_czy_vat", Value(lNaNetto));
    {
        db::AreaGuard g(t.number());
        for (t.go_top(); !t.eof(); t.skip()) {
            const double cena = db::field_num(t, "cena_sp");
            const Value symbol = db::field_value(t, "vat_symbol");
            // A packaging line made gross comes back to the gross price its card keeps (5.00
            // made 4.07 net is 5.00 again, not 5.01), as the balance its crates are kept at.
            const double nowa =
                lNaNetto ? cena - e_round(cena * gross_share(symbol) / 100, 2)
                : db::field_text(t, "grupa") == "o"
                    ? packaging::packaging_gross(db::field_text(t, "material"),
                                                 static_cast<int>(db::field_num(t, "magazyn")),
                                                 db::field_num(t, "cena"), cena, symbol)
                    : cena + e_round(cena * suite::getprocptu(symbol) / 100, 2);
            db::put_field(t, "cena_sp", Value(nowa, 13, 2));
            _oblicz(Value(6), Value(), Value(false));
        }
        t.table().flush_record();
    }
    daj_wart_vat(rodzaj_vat(), lWyswietlac.is_log() ? lWyswietlac : Value(true));
    if (eof)
        t.go_bottom(), t.skip();
    else
        t.go_to(rec);
    return true;
}

}  // namespace sales
