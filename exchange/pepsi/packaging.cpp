// The Pepsi packaging of a document made from an order: every returnable packaging of the
// setting sp_psi_op (entries of 17 characters: the goods code in 13, the warehouse in 3, one
// not read) put on the edited document's packaging work table TYMOPAK, once per packaging and
// warehouse, at its sale price on the document's price basis and without a quantity. A failure
// takes away the lines this call added; the lines that were there before are never touched.
#include <string>
#include <vector>

#include "exchange/pepsi/pepsi.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"

namespace exchange::pepsi {

using platform::Value;
namespace db = platform::db;
namespace tk = platform::tk;
namespace suite = platform::suite;

namespace {

double round2(double x) {
    return platform::e_round(x, 2);
}

// The sale price of the packaging card STAN_MAG stands on, on the document's price basis.
double packaging_price(db::WorkArea& card, bool net_document) {
    const double cena1 = db::field_num(card, "cena1");
    const bool gross_card = db::field_value(card, "czy_brut").as_log();
    const Value symbol(db::field_text(card, "vat_symbol"));
    if (net_document && gross_card)
        return cena1 -
               round2(cena1 * suite::stbr(symbol, platform::memvar::log("sp_stawki")) / 100);
    if (!net_document && !gross_card)
        return cena1 + round2(cena1 * suite::getprocptu(symbol) / 100);
    return cena1;
}

}  // namespace

bool kop_op_psi(const Value& lOperZak, const Value& lNewNetto) {
    (void)lOperZak;  // the sale price serves purchase and sale documents alike
    const std::string setting = platform::memvar::text("sp_psi_op");
    if (setting.empty()) return true;
    const bool net = lNewNetto.is_log() ? lNewNetto.log() : true;
    db::WorkArea* goods = db::areas().find("stan_mag");
    db::WorkArea* pack = db::areas().find("tymopak");
    if (!goods || !pack) return false;
    db::KeepArea keep_goods(goods);
    db::KeepArea keep_pack(pack);
    goods->set_order(4);
    pack->set_order(1);
    std::vector<uint32_t> added;
    bool result = true;
    for (size_t k = 0; k + 17 <= setting.size(); k += 17) {
        const std::string code = setting.substr(k, 13);
        const int mag = std::atoi(setting.substr(k + 13, 3).c_str());
        const std::string mag3 = platform::padl(std::to_string(mag), 3);
        if (!goods->seek(Value(platform::text::_pl(suite::branch_key() + "11" + code + mag3)))) {
            tk::kom3(Value("Brak w magazynie: \"" + std::to_string(mag) + "\" towaru: \"" +
                           platform::alltrim(code) + "\"!"),
                     0, 0, 3);
            result = false;
        } else if (!pack->seek(Value(platform::text::_pl(" " + code + mag3)))) {
            db::AreaGuard g(pack->number());
            if (!db::_appe_blan()) {
                result = false;
            } else {
                added.push_back(pack->recno());
                db::put_field(*pack, "opakowanie", Value(code));
                db::put_field(*pack, "mag_opak", Value(mag));
                db::put_field(*pack, "cena_sp", Value(packaging_price(*goods, net)));
            }
        }
        if (!result) {
            tk::kom3(Value("Bl`a`d przy przepisywaniu opakowan` !"), 0, 0, 3);
            break;
        }
    }
    if (!result) {
        for (uint32_t r : added) {
            pack->go_to(r);
            pack->delete_record();
        }
    }
    return result;
}

}  // namespace exchange::pepsi
