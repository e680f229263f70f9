// The payment of an advance invoice, asked for in its save before anything is written: checked
// against the earlier advances of its chain, entered in the payment window, refused when not
// positive (except on a correction of an advance invoice), and turned into the document's
// totals by rescaling the VAT structure of the ordered goods to the payment.
#include "platform/core/memvar.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/amounts.h"
#include "platform/suite/posting/posting.h"
#include "platform/suite/vat_rates.h"
#include "platform/toolkit/messages.h"
#include "sales/sales.h"
#include "sales/services/services.h"
#include "tax/tax.h"

using namespace platform;

namespace sales {

// Takes rozr_wart as the proposed payment and hands back the accepted one, with its date in data_z
// and remarks in uw. All three stay as they came when f_zalicz is off (true) or fz_spr_str
// declines (false); a later false leaves them already overwritten, so they count only after true.
bool plat_zalicz(Value& rozr_wart, Value& data_z, Value& uw, const Value& wart_dok_v,
                 const Value& lEdycja) {
    // Taken before rozr_wart is overwritten below; a wart_dok_v that is not numeric falls back to
    // the incoming amount.
    double wart_dok = wart_dok_v.is_num() ? wart_dok_v.num() : rozr_wart.as_num();
    if (!memvar::log("f_zalicz")) return true;
    if (!fz_spr_str()) return false;
    double amount = rozr_wart.as_num();
    const double rek_num = memvar::num("rek_num");
    const bool edycja = memvar::log("czy_edycja");
    if (rek_num != 0) {
        if (db::WorkArea* n = db::areas().find("naglowek")) {
            const int selected = db::areas().current_area();
            Value saved;
            db::zap_obszar(saved, "NAGLOWEK", 3);
            db::areas().select_area(selected);
            n->go_to(static_cast<uint32_t>(rek_num));
            const Value odn = db::field_value(*n, "odnosnik");
            // An edited document passes its own reference as the exclusion and extent 2 instead of
            // 0, so its stored payment is not deducted from itself.
            const double earlier = f_zal_zapl(odn, Value(false), edycja ? odn : Value(),
                                              Value(edycja ? 2 : 0), Value(true));
            db::odtw_obszar(saved);
            // With lEdycja the amount is kept whole, while the document value is reduced either
            // way: 1000 and 1000 with 300 paid earlier give 700 and 700, or 1000 and 700 with
            // lEdycja.
            if (!lEdycja.as_log(false)) amount -= earlier;
            wart_dok -= earlier;
        }
    }
    const double zaokr = memvar::num("sp_zaokr");
    amount = suite::licz_zaokr(amount, zaokr);
    wart_dok = suite::licz_zaokr(wart_dok, zaokr);
    rozr_wart = Value(amount, 15, 2);
    data_z = memvar::value("_data_dok");
    uw = Value(std::string(40, ' '));
    // Tested after rounding, so a remainder that rounds to zero also skips the window and is
    // accepted with zero totals.
    if (amount == 0) {
        memvar::assign("global_wart", Value(0.0, 15, 2));
        memvar::assign("global_podat", Value(0.0, 15, 2));
        return true;
    }
    suite::PaymentForm f;
    f.kwota = amount;
    f.data = data_z.is_date() ? data_z.date() : Date{};
    f.uwagi = uw.str();
    f.forma = memvar::text("_forma_plat");
    if (!suite::daj_plat(f, wart_dok, false)) return false;
    rozr_wart = Value(f.kwota, 15, 2);
    data_z = Value(f.data);
    uw = Value(f.uwagi);
    if (f.kwota > 0 || memvar::num("_faktura") == 11) {
        // The rate sums are kept here because the rescaling to the payment works on the shared
        // table; both totals must be read from it before allnettovat_set puts the document's own
        // sums back.
        const Value sums = suite::allnettovat_get();
        tax::vat::Structure s;
        tax::vat::strstawkowa("TYMCZAS", "sp", Value(), "", s, memvar::value("sp_stawki"),
                              Value(memvar::log("_czy_vat")), Value(f.kwota));
        memvar::assign("global_wart",
                       Value(suite::getsetptu_get(Value("ALL"), 1).value_or(0), 15, 2));
        memvar::assign("global_podat",
                       Value(suite::getsetptu_get(Value("ALL"), 2).value_or(0), 15, 2));
        suite::allnettovat_set(sums);
        return true;
    }
    tk::kom3(Value::array({Value("Wartos`c` wpl`aty na poczet zaliczki"),
                           Value("jest mniejsza lub ro`wna ZERO!"),
                           Value("Skoryguj wartos`c` wpl`aty, wartos`c`"),
                           Value("dokumentu lub dokonaj zwrotu zaliczki.")}),
             0, 0, 5);
    return false;
}

}  // namespace sales
